/*
 * Runs the setup screen. SetupScreen opens the config channel and either reads the record or
 * writes the default one at once. It then redraws the fields with DrawSetupScreen and edits the
 * record in memory by the chosen number until 9. Choices 1, 4, 5 and 6 let LineEntry write
 * straight into the record's bytes; 2 and 3 go through setters. Only a "Y" to the save question
 * writes the record back before the channel is closed.
 */
#include "setup/setup_screen.h"

#include <optional>

#include "console/cp437.h"
#include "console/line_entry.h"
#include "setup/config_fields.h"

namespace pithy {

namespace {

// Gives a view of width bytes at offset at in the record's own storage, so an entry made through
// it edits the record in place; at plus width must stay inside record.bytes.
FixedField FieldAt(ConfigRecord& record, std::size_t at, std::size_t width) {
  return FixedField{record.bytes.data() + at, width};
}

constexpr int kWarningRow = 13;

void DrawSetupScreen(Utility& utility) {
  Console& console = utility.console;
  const ConfigRecord& record = utility.record;
  OpenScreen(console);
  console.Write({"Setup Paths"});
  const struct {
    int row;
    const char* label;
    char flag;
  } switches[] = {
      {6, "2) Use R)andom or S)equential quotes ", record.QuoteMode()},
      {8, "4) Include date in quote             ", record.IncludeDate()},
      {9, "5) Include Calendar in quote         ", record.IncludeCalendar()},
      {10, "6) Include Day information in quote  ", record.IncludeDayInfo()},
  };
  console.MoveCursor(5, 1);
  console.Write({"1) Path and filename for quote file: "}, kContinue);
  // The path holds what the file system is given: on a UTF-8 terminal its
  // characters are UTF-8, each shown in one cell.
  const Text path = record.QuotePath();
  console.Write({console.Utf8() ? Cp437Cells(path) : path});
  for (const auto& s : switches) {
    console.MoveCursor(s.row, 1);
    console.Write({s.label}, kContinue);
    console.Write({Text(1, s.flag)});
    // Row 7 shows the last-quote number rather than a flag, so it is drawn when the loop reaches
    // the row-6 switch.
    if (s.row == 6) {
      console.MoveCursor(7, 1);
      console.Write({"3) Last quote(do not change)       :"}, kContinue);
      // Written as a number, so zero shows as ": 0" and -5 as ":-5".
      console.Write({static_cast<long>(record.LastQuote())});
    }
  }
  console.MoveCursor(11, 1);
  console.Write({"9) Save and/or exit"});
  // Taken as it is, and saved if the sysop says so: the file may come later.
  // Until it does, the publisher and reindexing have nothing to read.
  if (!utility.channels.Exists(path)) {
    console.MoveCursor(kWarningRow, 1);
    console.Write({kNoQuoteFileWarning});
  }
}

// The question of a choice stands below the fields, its answer on the row
// after it.
constexpr int kQuestionRow = 16;

void AskBelowTheFields(Console& console, const char* question) {
  console.MoveCursor(kQuestionRow, 1);
  console.Write({question});
  console.MoveCursor(kQuestionRow + 1, 1);
}

void EditMode(Utility& utility) {
  // Any entry that ModeOfEntry turns down, a blank one included, asks again; only an R or S mode
  // leaves.
  for (;;) {
    AskBelowTheFields(utility.console, "Please enter R for random or S for sequential:");
    Text entry;
    LineEntry(utility.console, "", true, entry);
    if (const std::optional<char> mode = ModeOfEntry(entry)) {
      utility.record.SetQuoteMode(Text(1, *mode));
      return;
    }
  }
}

void EditLastQuote(Utility& utility) {
  Console& console = utility.console;
  AskBelowTheFields(console, "Please new last quote pointer(PLEASE, leave alone)");
  console.Write({"The only reason you need to change it is an 'input past end error'"});
  console.Write({"in PITHYDAY, or you just rebuilt the quick index file. In either case"});
  console.Write({"set this value to 0!"});
  console.MoveCursor(20, 1);
  std::int32_t lastQuote = 0;
  // A negative number is taken and stored as it is.
  LineEntry(console, "", true, lastQuote);
  utility.record.SetLastQuote(lastQuote);
}

}  // namespace

void SetupScreen(Utility& utility) {
  Console& console = utility.console;
  Channels& channels = utility.channels;
  ConfigRecord& record = utility.record;

  OpenConfig(channels, kConfigChannel);
  // A file of the wrong length, such as 158 or 160 bytes, is not read.
  if (ConfigLengthOk(channels, kConfigChannel)) {
    ReadConfig(channels, kConfigChannel, record);
  } else {
    // From here on the file holds a usable record whatever the sysop does.
    record.SetDefaults();
    WriteConfig(channels, kConfigChannel, record);
  }

  for (;;) {
    DrawSetupScreen(utility);
    console.MoveCursor(15, 1);
    // A float, so "9.0" equals 9 and leaves, while "1.5", "0", "7" or "abc" match no choice and
    // only redraw the screen.
    float choice = 0;
    LineEntry(console, "Please enter choice:", false, choice);
    if (choice == 1) {
      AskBelowTheFields(console, "Please enter selected file and directory:");
      // Edits the 40-byte path at kQuotePathAt in place; keys past the width are refused.
      LineEntry(console, "", true,
                FileNameField{record.bytes.data() + ConfigRecord::kQuotePathAt, kQuotePathWidth});
    } else if (choice == 2) {
      EditMode(utility);
    } else if (choice == 3) {
      EditLastQuote(utility);
    } else if (choice == 4) {
      AskBelowTheFields(console, "Include date?");
      LineEntry(console, "", true, FieldAt(record, ConfigRecord::kIncludeDateAt, 1));
    } else if (choice == 5) {
      AskBelowTheFields(console, "Include calendar?");
      LineEntry(console, "", true, FieldAt(record, ConfigRecord::kIncludeCalendarAt, 1));
    } else if (choice == 6) {
      AskBelowTheFields(console, "Include date information?");
      LineEntry(console, "", true, FieldAt(record, ConfigRecord::kIncludeDayInfoAt, 1));
    } else if (choice == 9) {
      break;
    }
  }

  console.MoveCursor(20, 1);
  LineEntry(console, "Save setup?", false, utility.menuAnswer);
  // After UpperCase only "Y" saves: "yes" or "N" leave the file as it was, though the edits stay
  // in the record in memory.
  if (UpperCase(utility.menuAnswer) == "Y") WriteConfig(channels, kConfigChannel, record);
  channels.Close(kConfigChannel);
}

}  // namespace pithy
