#include "quote/command_line.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "platform/fault.h"
#include "quote/check.h"
#include "quote/import.h"

#ifndef PITHY_VERSION
#error "PITHY_VERSION comes from the project's version"
#endif

namespace pithy {

namespace {

constexpr const char* kHelp =
    "Usage: pithyquote import [OPTION]... FILE... > QUOTES.TXT\n"
    "       pithyquote check FILE...\n"
    "       pithyquote count FILE\n"
    "Builds, checks and counts the quote files of pithyday.\n"
    "\n"
    "  import  reads collections of quotes and writes one quote file in the board's\n"
    "          format: code page 437, CR LF line ends, an empty line after every quote\n"
    "    --from FORMAT  fortune: quotes between lines of \"%\"; lines: one quote per\n"
    "                   line; quotes: a quote file, CR LF or LF. Without it, fortune\n"
    "                   when the first line that separates quotes is \"%\", else quotes\n"
    "    --max-lines N  leave out quotes of more than N lines\n"
    "    --max-width N  leave out quotes with a line wider than N columns\n"
    "    --wrap N       break lines wider than N columns at blanks\n"
    "  check   tells, with line numbers, what pithyday would trip on, and the\n"
    "          number of complete quotes\n"
    "  count   prints the quote count as pithyset's reindexing stores it\n"
    "\n"
    "  -h, --help     this text\n"
    "      --version  the name and version\n"
    "\n"
    "Exit status: 0 done; 1 check found something that would fail; 2 a usage\n"
    "error, or a file that could not be read or written.\n";

struct UsageError {
  std::string what;
};

void Put(platform::File& out, std::string_view text) { out.Write(text.data(), text.size()); }

std::size_t Number(std::string_view option, std::string_view value) {
  std::size_t n = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (error != std::errc() || end != value.data() + value.size() || n == 0 || n > 1000000) {
    throw UsageError{"option " + std::string(option) + " needs a number from 1 to 1000000, not '" +
                     std::string(value) + "'"};
  }
  return n;
}

CollectionFormat Format(std::string_view value) {
  if (value == "fortune") return CollectionFormat::kFortune;
  if (value == "lines") return CollectionFormat::kLines;
  if (value == "quotes") return CollectionFormat::kQuotes;
  throw UsageError{"--from takes fortune, lines or quotes, not '" + std::string(value) + "'"};
}

// The options and files of import.
std::vector<std::string> ImportArguments(const std::vector<std::string>& args, ImportOptions& options) {
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
      files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = arg;
    std::optional<std::string> value;
    if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    if (name != "--from" && name != "--max-lines" && name != "--max-width" && name != "--wrap") {
      throw UsageError{"unknown option '" + arg + "'"};
    }
    if (!value) {
      if (i + 1 == args.size()) throw UsageError{"option " + name + " needs a value"};
      value = args[++i];
    }
    if (name == "--from") options.format = Format(*value);
    if (name == "--max-lines") options.maxLines = Number(name, *value);
    if (name == "--max-width") options.maxWidth = Number(name, *value);
    if (name == "--wrap") options.wrap = Number(name, *value);
  }
  if (files.empty()) throw UsageError{"import needs at least one FILE"};
  return files;
}

// A fault as one diagnostic line: what failed, the file, and why.
std::string FaultMessage(const Fault& fault, const char* what) {
  if (!fault.description().empty()) return "pithyquote: " + fault.description();
  const std::string file = fault.detail() == "CON" ? "standard output" : fault.detail();
  return std::string("pithyquote: ") + (fault.detail() == "CON" ? "cannot write" : what) +
         (file.empty() ? "" : ": " + file) + ": " + FaultDescription(fault.code());
}

int Import(const std::vector<std::string>& args, platform::FileSystem& fs, platform::File& out,
           std::ostream& err) {
  ImportOptions options;
  const std::vector<std::string> files = ImportArguments(args, options);
  // Every file is opened once before anything is written, so that a
  // mistyped name costs nothing but the message.
  for (const std::string& name : files) {
    fs.Open(name, platform::Access::kInput);
    // The shell has emptied it already; appended to, it would be read
    // without end.
    if (out.SameFileAs(name)) {
      err << "pithyquote: " << name << " is standard output too: write the quotes to another file\n";
      return kQuoteExitError;
    }
  }
  Importer importer(options, out);
  for (const std::string& name : files) {
    auto file = fs.Open(name, platform::Access::kInput);
    importer.Read(*file);
  }
  importer.Flush();
  err << ImportSummary(importer.counts(), options);
  return kQuoteExitDone;
}

int Check(const std::vector<std::string>& args, platform::FileSystem& fs, platform::File& out) {
  if (args.size() < 2) throw UsageError{"check needs a FILE"};
  bool sound = true;
  for (std::size_t i = 1; i < args.size(); ++i) {
    auto file = fs.Open(args[i], platform::Access::kInput);
    std::string report;
    sound = CheckQuoteFile(*file, args[i], report) && sound;
    Put(out, report);
  }
  return sound ? kQuoteExitDone : kQuoteExitFound;
}

int Count(const std::vector<std::string>& args, platform::FileSystem& fs, platform::File& out,
          std::ostream& err) {
  if (args.size() != 2) throw UsageError{"count needs exactly one FILE"};
  auto file = fs.Open(args[1], platform::Access::kInput);
  const QuoteCountResult count = CountQuoteFile(*file);
  Put(out, std::to_string(count.stored) + "\n");
  if (count.counted != count.stored) {
    err << "pithyquote: warning: " << args[1] << " holds " << count.counted << " quotes; reindexing stores "
        << count.stored << ", and random mode chooses among the first " << count.stored << "\n";
  }
  return kQuoteExitDone;
}

}  // namespace

int RunQuoteTool(const std::vector<std::string>& args, platform::FileSystem& fs, platform::File& out,
                 std::ostream& err) {
  try {
    if (args.empty()) throw UsageError{"no command given"};
    const std::string& command = args[0];
    if (command == "-h" || command == "--help") {
      Put(out, kHelp);
      return kQuoteExitDone;
    }
    if (command == "--version") {
      Put(out, "pithyquote " PITHY_VERSION "\n");
      return kQuoteExitDone;
    }
    try {
      if (command == "import") return Import(args, fs, out, err);
      if (command == "check") return Check(args, fs, out);
      if (command == "count") return Count(args, fs, out, err);
    } catch (const Fault& fault) {
      err << FaultMessage(fault, "cannot read") << "\n";
      return kQuoteExitError;
    }
    throw UsageError{"unknown command '" + command + "'"};
  } catch (const UsageError& usage) {
    err << "pithyquote: " << usage.what << "\nTry 'pithyquote --help'.\n";
    return kQuoteExitError;
  }
}

}  // namespace pithy
