// The steps of a publisher run. Each carries a fixed location number, rising
// in run order, which the fatal error report prints as "LOC:" in hexadecimal:
// the numbers are documented for sysops, so they never change. The run
// keeps the step under way in RunState::location, set as the step begins; a
// routine that a step calls (calendar, field splitter, multitasker check)
// leaves it alone, so a fault there shows the calling step.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

namespace pithy {

enum class Step : int {
  kPassBegins = 0,   // a run, or a restarted pass, before its first step
  kOpenConsole = 1,  // also the usage check and the console made ready
  kDebugWord = 2,    // also the banner and the multitasker line
  kOpenConfig = 3,
  kConfigLength = 4,
  kConfigMissingLine = 5,
  kConfigMissingEnd = 6,
  kReadConfig = 8,
  kQuoteMode = 57,
  kAdvanceLastQuote = 58,
  kStoreLastQuote = 59,
  // Two steps share 60: everything from closing the start-up PITHYDAY.CFG to
  // opening the quote file (the random draw and the quote-number line too).
  kCloseConfig = 60,
  kOpenQuoteFile = 60,
  kBeginQuote = 62,
  kCountQuote = 63,
  kQuoteFileAtEnd = 65,
  kReopenConfig = 66,
  kResetLastQuote = 67,
  kWriteResetConfig = 68,
  kCloseResetConfig = 69,
  kRestart = 70,
  kReadQuoteLine = 72,
  kAppendQuoteLine = 73,
  kTrimQuote = 77,
  kShowQuoteLabel = 78,
  kShowQuote = 79,
  kEndQuoteLine = 80,
  kDateSwitch = 81,
  kDateLine = 82,
  kDayInfoSwitch = 84,
  kDayOfYearLine = 85,
  kDayOfCenturyText = 86,
  kChristmasPastTest = 87,
  kChristmasPast = 88,
  kChristmasAheadTest = 90,
  kChristmasAhead = 91,
  kChristmasTodayTest = 93,
  kChristmasToday = 94,
  kCreditStyle0 = 103,
  kCreditStyle1 = 104,
  kCreditStyle2 = 105,
  kOpenTargetList = 112,
  kTargetListEmptyTest = 113,
  kTargetListEmptyLine = 114,
  kTargetListEmptyEnd = 115,
  kTargetListAtEnd = 117,
  kReadTargetLine = 118,
  kShowTarget = 119,
  kCloseSource = 120,
  kOpenSource = 121,        // the one step the report's own lines test
  kCloseDestination = 122,  // the close that completes the target before
  kCreateDestination = 123,
  kSourceEmptyTest = 124,
  kSourceEmptyEnd = 125,
  kSearchMarker = 127,
  kReadSourceLine = 129,
  kFindMarker = 130,
  kMarkerFound = 131,
  kCopyLine = 133,
  kSourceAtEnd = 135,
  kMatchTest = 136,
  kWriteBlock = 137,
  kWriteCredit0 = 138,
  kWriteCredit1 = 142,
  kWriteCredit2 = 144,
  kRestAtEnd = 147,
  kReadRestLine = 148,
  kCopyRestLine = 149,
  kFinalClose = 152,
};

constexpr int LocationNumber(Step step) { return static_cast<int>(step); }

// The file a step works on, which the report's log line names when the fault
// names none.
enum class Subject { kNone, kConsole, kConfig, kQuoteFile, kTargetList, kSource, kDestination };

// What the report's log line says failed in a step. A step with no words
// here is shown by its location number.
struct StepText {
  Step step;
  std::string_view what;
  Subject subject;
};

// One row for each location number, in rising order.
inline constexpr StepText kStepTexts[] = {
    {Step::kPassBegins, "", Subject::kNone},
    {Step::kOpenConsole, "cannot use the console", Subject::kConsole},
    {Step::kDebugWord, "fault raised by the DEBUG word", Subject::kNone},
    {Step::kOpenConfig, "cannot open configuration file", Subject::kConfig},
    {Step::kConfigLength, "cannot read configuration file", Subject::kConfig},
    {Step::kConfigMissingLine, "", Subject::kNone},
    {Step::kConfigMissingEnd, "", Subject::kNone},
    {Step::kReadConfig, "cannot read configuration file", Subject::kConfig},
    {Step::kQuoteMode, "", Subject::kNone},
    {Step::kAdvanceLastQuote, "cannot advance the last quote number", Subject::kNone},
    {Step::kStoreLastQuote, "cannot write configuration file", Subject::kConfig},
    // kCloseConfig, too.
    {Step::kOpenQuoteFile, "cannot open quote file", Subject::kQuoteFile},
    {Step::kBeginQuote, "cannot read quote file", Subject::kQuoteFile},
    {Step::kCountQuote, "cannot read quote file", Subject::kQuoteFile},
    {Step::kQuoteFileAtEnd, "cannot read quote file", Subject::kQuoteFile},
    {Step::kReopenConfig, "cannot open configuration file", Subject::kConfig},
    {Step::kResetLastQuote, "cannot write configuration file", Subject::kConfig},
    {Step::kWriteResetConfig, "cannot write configuration file", Subject::kConfig},
    {Step::kCloseResetConfig, "cannot write configuration file", Subject::kConfig},
    {Step::kRestart, "cannot read quote file", Subject::kQuoteFile},
    {Step::kReadQuoteLine, "cannot read quote file", Subject::kQuoteFile},
    {Step::kAppendQuoteLine, "a quote is longer than 32767 bytes in quote file", Subject::kQuoteFile},
    // Preceded by "quote" and the number sought.
    {Step::kTrimQuote, "is empty in quote file", Subject::kQuoteFile},
    {Step::kShowQuoteLabel, "cannot read quote file", Subject::kQuoteFile},
    {Step::kShowQuote, "cannot read quote file", Subject::kQuoteFile},
    {Step::kEndQuoteLine, "cannot compose the quote block", Subject::kNone},
    {Step::kDateSwitch, "cannot compose the quote block", Subject::kNone},
    {Step::kDateLine, "cannot compose the quote block", Subject::kNone},
    {Step::kDayInfoSwitch, "cannot compose the quote block", Subject::kNone},
    {Step::kDayOfYearLine, "cannot compose the quote block", Subject::kNone},
    {Step::kDayOfCenturyText, "cannot compose the quote block", Subject::kNone},
    {Step::kChristmasPastTest, "cannot compose the quote block", Subject::kNone},
    {Step::kChristmasPast, "cannot compose the quote block", Subject::kNone},
    {Step::kChristmasAheadTest, "cannot compose the quote block", Subject::kNone},
    {Step::kChristmasAhead, "cannot compose the quote block", Subject::kNone},
    {Step::kChristmasTodayTest, "cannot compose the quote block", Subject::kNone},
    {Step::kChristmasToday, "cannot compose the quote block", Subject::kNone},
    {Step::kCreditStyle0, "cannot compose the quote block", Subject::kNone},
    {Step::kCreditStyle1, "cannot compose the quote block", Subject::kNone},
    {Step::kCreditStyle2, "cannot compose the quote block", Subject::kNone},
    {Step::kOpenTargetList, "cannot open target list", Subject::kTargetList},
    {Step::kTargetListEmptyTest, "cannot read target list", Subject::kTargetList},
    {Step::kTargetListEmptyLine, "", Subject::kNone},
    {Step::kTargetListEmptyEnd, "", Subject::kNone},
    {Step::kTargetListAtEnd, "cannot read target list", Subject::kTargetList},
    {Step::kReadTargetLine, "cannot read target list", Subject::kTargetList},
    {Step::kShowTarget, "", Subject::kNone},
    {Step::kCloseSource, "", Subject::kNone},
    {Step::kOpenSource, "cannot open source file", Subject::kSource},
    {Step::kCloseDestination, "cannot write destination file", Subject::kDestination},
    {Step::kCreateDestination, "cannot create destination file", Subject::kDestination},
    {Step::kSourceEmptyTest, "cannot read source file", Subject::kSource},
    {Step::kSourceEmptyEnd, "", Subject::kNone},
    {Step::kSearchMarker, "cannot read source file", Subject::kSource},
    {Step::kReadSourceLine, "cannot read source file", Subject::kSource},
    {Step::kFindMarker, "", Subject::kNone},
    {Step::kMarkerFound, "", Subject::kNone},
    {Step::kCopyLine, "cannot write destination file", Subject::kDestination},
    {Step::kSourceAtEnd, "cannot read source file", Subject::kSource},
    {Step::kMatchTest, "", Subject::kNone},
    {Step::kWriteBlock, "cannot write destination file", Subject::kDestination},
    {Step::kWriteCredit0, "cannot write destination file", Subject::kDestination},
    {Step::kWriteCredit1, "cannot write destination file", Subject::kDestination},
    {Step::kWriteCredit2, "cannot write destination file", Subject::kDestination},
    {Step::kRestAtEnd, "cannot read source file", Subject::kSource},
    {Step::kReadRestLine, "cannot read source file", Subject::kSource},
    {Step::kCopyRestLine, "cannot write destination file", Subject::kDestination},
    {Step::kFinalClose, "", Subject::kNone},
};

constexpr bool RisingOneRowEach() {
  for (std::size_t i = 1; i < std::size(kStepTexts); ++i) {
    if (LocationNumber(kStepTexts[i - 1].step) >= LocationNumber(kStepTexts[i].step)) return false;
  }
  return true;
}
static_assert(RisingOneRowEach(), "kStepTexts: one row for each location number, in rising order");

constexpr const StepText& TextOf(Step step) {
  for (const StepText& row : kStepTexts) {
    if (row.step == step) return row;
  }
  return kStepTexts[0];
}

}  // namespace pithy
