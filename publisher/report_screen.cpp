#include "publisher/report_screen.h"

#include <cstdio>

#include "platform/terminal.h"

namespace pithy {

namespace {

constexpr int kScreenFd = 2;
constexpr int kKeyboardFd = 0;

Text WaitForKey() {
  if (!platform::IsTerminal(kKeyboardFd)) return {};
  platform::PosixKeyboardInput keyboard(kKeyboardFd);
  char byte = 0;
  while (!keyboard.AtEnd()) {
    if (keyboard.Read(&byte, 1, -1) == 1) return Text(1, byte);
  }
  return {};
}

class PlainReportScreen final : public ReportScreen {
 public:
  void Clear() override {}
  void Line(const Text& text) override {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
  }
  Text WaitKey() override { return WaitForKey(); }
};

}  // namespace

std::unique_ptr<ReportScreen> OpenReportScreen() { return std::make_unique<PlainReportScreen>(); }

}  // namespace pithy
