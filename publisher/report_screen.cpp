#include "publisher/report_screen.h"

#include <cstdio>
#include <memory>

#include "console/console.h"
#include "console/cp437.h"
#include "platform/terminal.h"
#include "publisher/diagnostics.h"

namespace pithy {

namespace {

constexpr int kScreenFd = 2;
constexpr int kKeyboardFd = 0;

// The keyboard of standard input when it is a terminal; none otherwise.
std::unique_ptr<platform::KeyboardInput> OpenKeyboard() {
  if (!platform::IsTerminal(kKeyboardFd)) return nullptr;
  return std::make_unique<platform::PosixKeyboardInput>(kKeyboardFd);
}

// A keyboard that hangs up gives no key: that counts as any other key.
Text KeyOrNothing(auto&& wait) {
  try {
    return wait();
  } catch (const Fault&) {
    return {};
  }
}

// Standard error is a terminal: the report is drawn as a screen.
class TerminalReportScreen final : public ReportScreen {
 public:
  TerminalReportScreen()
      : output_(kScreenFd),
        keyboard_(OpenKeyboard()),
        console_(&output_, keyboard_.get(), platform::TerminalIsUtf8()) {}
  ~TerminalReportScreen() override { console_.Finish(); }

  void Clear() override { console_.ClearScreen(); }
  void Line(const Text& text) override {
    console_.Write({text});
    console_.Present();
  }
  void PlainLine(const Text& text) override {
    // The cursor stays where the report's last line left it: the line
    // follows the report.
    try {
      console_.Finish();
      StandardError().Line(text);
    } catch (const Fault&) {
      // A terminal that has gone shows nothing more.
    }
  }
  Text WaitKey() override {
    if (!console_.HasKeyboard()) return {};
    return KeyOrNothing([this] { return console_.WaitKey(); });
  }
  bool IsTerminal() const override { return true; }
  bool KeyCanCome() const override { return keyboard_ != nullptr; }

 private:
  platform::PosixTerminalOutput output_;
  std::unique_ptr<platform::KeyboardInput> keyboard_;
  Console console_;
};

// Standard error is a log or a pipe: the report is plain lines.
class PlainReportScreen final : public ReportScreen {
 public:
  explicit PlainReportScreen(bool utf8) : utf8_(utf8) {}
  void Clear() override {}
  void Line(const Text& text) override {
    const Text line = (utf8_ ? Cp437ToUtf8(text) : text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
  void PlainLine(const Text& text) override { StandardError().Line(text); }
  Text WaitKey() override {
    auto input = OpenKeyboard();
    if (!input) return {};
    Keyboard keyboard(input.get(), platform::TerminalIsUtf8());
    return KeyOrNothing([&keyboard] { return keyboard.WaitKey(); });
  }
  bool IsTerminal() const override { return false; }
  bool KeyCanCome() const override { return platform::IsTerminal(kKeyboardFd); }

 private:
  bool utf8_;
};

}  // namespace

std::unique_ptr<ReportScreen> OpenReportScreen(bool utf8Locale) {
  if (platform::IsTerminal(kScreenFd)) return std::make_unique<TerminalReportScreen>();
  return std::make_unique<PlainReportScreen>(utf8Locale);
}

}  // namespace pithy
