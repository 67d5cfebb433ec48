/*
 * Runs the quote tool's commands import, check and count from an argument vector, writing results
 * to out and diagnostics to err, and turns every outcome into an exit status. RunQuoteTool
 * dispatches on the first word. Each command parses its own options through ParseArguments, whose
 * callback fills a request or an options struct, and then opens files through the given
 * FileSystem. A Fault thrown while a command runs becomes one diagnostic line. A UsageError from
 * anywhere adds a pointer to --help. Both give kQuoteExitError. File names in messages mostly pass
 * through Shown first.
 */
#include "quote/command_line.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <optional>
#include <string_view>

#include "common/config_record.h"
#include "common/text_conventions.h"
#include "platform/fault.h"
#include "quote/check.h"
#include "quote/import.h"
#include "quote/screen_fit.h"

#ifndef PITHY_VERSION
#error "PITHY_VERSION comes from the project's version"
#endif

namespace pithy {

namespace {

// Written only when -h or --help is the first word; after a command word both are unknown options
// and end in a usage error.
constexpr const char* kHelp =
    "Usage: pithyquote import [OPTION]... FILE... > QUOTES.TXT\n"
    "       pithyquote check [OPTION]... [FILE]...\n"
    "       pithyquote count FILE\n"
    "Builds, checks and counts the quote files of pithyday.\n"
    "\n"
    "  import  reads collections of quotes and writes one quote file in the board's\n"
    "          format: code page 437, CR LF line ends, an empty line after every quote\n"
    "    --from FORMAT  fortune: quotes between lines of \"%\"; lines: one quote per\n"
    "                   line; quotes: a quote file, CR LF or LF. Without it, fortune\n"
    "                   when some line of the file is \"%\" alone or starts with \"%%\",\n"
    "                   else quotes\n"
    "    -r, --recursive  read the files in a directory, by name, and in the\n"
    "                   directories in it; hidden files, .dat files and links are\n"
    "                   left out\n"
    "    --max-lines N  leave out quotes of more than N lines\n"
    "    --max-width N  leave out quotes with a line wider than N columns\n"
    "    --wrap N       break lines wider than N columns at blanks\n"
    "    --fit ROWSxCOLUMNS  leave out quotes that do not fit the screen with\n"
    "                   the lines the publisher adds and those of --fit-source\n"
    "    --block-lines N  the lines the publisher adds after a quote (default 6)\n"
    "    --fit-source FILE  a source screen, whose lines around the marker count\n"
    "    --marker TEXT  the marker of --fit-source\n"
    "    --max-unconvertible PERCENT  leave out quotes in which more than\n"
    "                   PERCENT % of the characters have no likeness in code\n"
    "                   page 437 (default 0: any such character)\n"
    "    --keep-unconvertible  keep them all, with \"?\" for those characters\n"
    "    --limit N      write at most N quotes\n"
    "  check   tells, with line numbers, what pithyday would trip on, and the\n"
    "          number of complete quotes\n"
    "    --max-lines N, --max-width N  also tell quotes longer or wider\n"
    "    --config FILE  compare the quote count stored in FILE (default:\n"
    "                   PITHYDAY.CFG, when there is one) with the quote file it\n"
    "                   names; without a FILE to check, check that quote file\n"
    "  count   prints the quote count as pithyset's reindexing stores it\n"
    "\n"
    "  -h, --help     this text\n"
    "      --version  the name and version\n"
    "\n"
    "Exit status: 0 done; 1 import passed over a file that is not a collection,\n"
    "or check found something to mend; 2 a usage error, or a file that could\n"
    "not be read or written.\n";

// Thrown for anything wrong in the arguments; RunQuoteTool catches it outermost, prints what with
// a hint to --help, and returns kQuoteExitError. It is not derived from std::exception, so only a
// catch of UsageError receives it.
struct UsageError {
  std::string what;
};

// Writes the bytes as they are; no line end is added.
void Put(platform::File& out, std::string_view text) { out.Write(text.data(), text.size()); }

// Names and words as the reader of the diagnostics and the check is shown
// them: control bytes as "?", and for a UTF-8 reader the C1 controls too.
class Shown {
 public:
  explicit Shown(bool utf8Reader) : utf8Reader_(utf8Reader) {}
  Text operator()(std::string_view name) const { return ShownName(name, utf8Reader_); }

 private:
  bool utf8Reader_;
};

std::size_t Number(std::string_view option, std::string_view value, std::size_t least, std::size_t most) {
  std::size_t n = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (error != std::errc() || end != value.data() + value.size() || n < least || n > most) {
    throw UsageError{"option " + std::string(option) + " needs a number from " + std::to_string(least) +
                     " to " + std::to_string(most) + ", not '" + std::string(value) + "'"};
  }
  return n;
}
std::size_t Number(std::string_view option, std::string_view value) {
  // The default range for counts and widths is 1 to 1000000.
  return Number(option, value, 1, 1000000);
}

CollectionFormat Format(std::string_view value) {
  // The match is exact and case-sensitive, so "Fortune" is refused.
  if (value == "fortune") return CollectionFormat::kFortune;
  if (value == "lines") return CollectionFormat::kLines;
  if (value == "quotes") return CollectionFormat::kQuotes;
  throw UsageError{"--from takes fortune, lines or quotes, not '" + std::string(value) + "'"};
}

// The options a command knows: whether each takes a value.
struct OptionSpec {
  // Compared whole with the argument, or with its part before "=".
  const char* name;
  bool value;
};

// Options come anywhere among the files; a value follows as the next word or
// after "="; "--" ends the options. Gives the files.
std::vector<std::string> ParseArguments(
    const std::vector<std::string>& args, std::initializer_list<OptionSpec> known,
    const std::function<void(const std::string&, const std::string&)>& take) {
  std::vector<std::string> files;
  bool optionsEnded = false;
  // args[0] is the command word, so scanning starts at 1.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is a file name, and after "--" every word is a file name even if it starts with
    // "-".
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
    // Only the first "=" splits, so --marker=a=b gives the value "a=b". An option that takes no
    // value is still looked up by its part before "=", so --recursive=x is found and then refused
    // as taking no value.
    if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    const auto spec =
        std::find_if(known.begin(), known.end(), [&](const OptionSpec& s) { return name == s.name; });
    // The message quotes the whole argument, value included.
    if (spec == known.end()) throw UsageError{"unknown option '" + arg + "'"};
    if (!spec->value) {
      if (value) throw UsageError{"option " + name + " takes no value"};
      take(name, "");
      continue;
    }
    // A value taken from the next word is used whatever it looks like, so "--marker --x" sets the
    // marker to "--x"; with no next word the option is an error.
    if (!value) {
      if (i + 1 == args.size()) throw UsageError{"option " + name + " needs a value"};
      value = args[++i];
    }
    // take sees options in the order given and sees a repeated option again; the callbacks in this
    // file assign, so the last one stands.
    take(name, *value);
  }
  return files;
}

// What import was given beyond ImportOptions: --fit and its companions stay as text until ApplyFit
// checks them once all arguments are read.
struct ImportRequest {
  ImportOptions options;
  bool recursive = false;
  std::optional<std::string> fit;
  std::optional<std::size_t> blockLines;
  std::optional<std::string> fitSource;
  std::optional<std::string> marker;
  std::vector<std::string> files;
};

ImportRequest ImportArguments(const std::vector<std::string>& args) {
  ImportRequest request;
  ImportOptions& options = request.options;
  request.files = ParseArguments(args,
                                 {{"--from", true},
                                  {"--max-lines", true},
                                  {"--max-width", true},
                                  {"--wrap", true},
                                  {"--fit", true},
                                  {"--block-lines", true},
                                  {"--fit-source", true},
                                  {"--marker", true},
                                  {"--max-unconvertible", true},
                                  {"--keep-unconvertible", false},
                                  {"--limit", true},
                                  {"-r", false},
                                  {"--recursive", false}},
                                 [&](const std::string& name, const std::string& value) {
                                   if (name == "--from") options.format = Format(value);
                                   if (name == "--max-lines") options.maxLines = Number(name, value);
                                   if (name == "--max-width") options.maxWidth = Number(name, value);
                                   if (name == "--wrap") options.wrap = Number(name, value);
                                   if (name == "--fit") request.fit = value;
                                   if (name == "--block-lines")
                                     request.blockLines = Number(name, value, 0, 1000);
                                   if (name == "--fit-source") request.fitSource = value;
                                   if (name == "--marker") request.marker = value;
                                   if (name == "--max-unconvertible")
                                     options.unconvertiblePercent = Number(name, value, 0, 100);
                                   // Sets the same field as --max-unconvertible 100, so whichever
                                   // of the two comes later wins.
                                   if (name == "--keep-unconvertible") options.unconvertiblePercent = 100;
                                   // Number caps the limit at 1000000, so the cast to long cannot
                                   // overflow.
                                   if (name == "--limit")
                                     options.limit = static_cast<long>(Number(name, value));
                                   if (name == "-r" || name == "--recursive") request.recursive = true;
                                 });
  // These checks need every option, so they come after parsing. For example, "--fit 25x80 --marker
  // X" fails with "--marker needs --fit-source".
  if (request.files.empty()) throw UsageError{"import needs at least one FILE"};
  if (!request.fit && (request.blockLines || request.fitSource)) {
    // When both --block-lines and --fit-source lack --fit, the message names --block-lines.
    throw UsageError{std::string(request.blockLines ? "--block-lines" : "--fit-source") + " needs --fit"};
  }
  if (request.fitSource.has_value() != request.marker.has_value()) {
    throw UsageError{request.marker ? "--marker needs --fit-source" : "--fit-source needs --marker"};
  }
  return request;
}

// A fault as one diagnostic line: what failed, the file, and why.
std::string FaultMessage(const Fault& fault, const char* what, const Shown& shown) {
  // A description set by the thrower, as with Fault::Described, is printed by itself.
  if (!fault.description().empty()) return "pithyquote: " + fault.description();
  // A detail of CON stands for standard output, and then the verb becomes "cannot write" whatever
  // what says, giving "pithyquote: cannot write: standard output: " and the code's description. An
  // empty detail leaves out the file part.
  const std::string file = fault.detail() == "CON" ? "standard output" : shown(fault.detail());
  return std::string("pithyquote: ") + (fault.detail() == "CON" ? "cannot write" : what) +
         (file.empty() ? "" : ": " + file) + ": " + FaultDescription(fault.code());
}

// Makes the limits of --fit part of the options, and tells them.
void ApplyFit(ImportRequest& request, platform::FileSystem& fs, std::ostream& err, const Shown& shown) {
  ScreenFit fit;
  // ParseScreenSize fills rows and columns, or its false return ends the import as a usage error.
  if (!ParseScreenSize(*request.fit, fit.rows, fit.columns)) {
    throw UsageError{"--fit takes ROWSxCOLUMNS, such as 25x80, not '" + *request.fit + "'"};
  }
  // Without --block-lines, blockLines keeps ScreenFit's own value.
  if (request.blockLines) fit.blockLines = *request.blockLines;
  std::string around;
  if (request.fitSource) {
    auto source = fs.Open(*request.fitSource, platform::Access::kInput);
    // The source screen is read to find the marker and count the lines above and below it; opening
    // it may throw a Fault, which reaches RunQuoteTool as "cannot read".
    fit.place = FindMarker(*source, *request.marker);
    if (!fit.place.found) {
      throw UsageError{"no line of " + shown(*request.fitSource) + " holds the marker '" +
                       shown(*request.marker) + "'"};
    }
    around = ", " + std::to_string(fit.place.above) + " above the marker and " +
             std::to_string(fit.place.below) + " below it";
  }
  const std::string lines = std::to_string(fit.blockLines) + " lines after the quote" + around;
  // With no line left for a quote, import stops before reading any input.
  if (fit.QuoteLines() == 0) {
    throw UsageError{"--fit " + *request.fit + " leaves no line for a quote: " + lines};
  }
  ImportOptions& options = request.options;
  // The tighter limit wins. A maxLines of 0 can only be the default, because Number asks at least
  // 1 for --max-lines. For example, with --fit 25x80, --max-width 60 stays 60 and --max-width 100
  // becomes 80.
  if (options.maxLines == 0 || options.maxLines > fit.QuoteLines()) options.maxLines = fit.QuoteLines();
  if (options.maxWidth == 0 || options.maxWidth > fit.columns) options.maxWidth = fit.columns;
  err << "pithyquote: --fit " << *request.fit << ": quotes of at most " << options.maxLines << " lines of "
      << options.maxWidth << " columns (" << lines << ")\n";
}

// The inputs of an import: the files named, and with -r the files in the
// directories named. Inputs that cannot be collections are told and
// counted in passedOver.
void CollectInputs(platform::FileSystem& fs, const std::string& name, bool recursive, bool named,
                   std::vector<std::string>& inputs, long& passedOver, std::ostream& err,
                   const Shown& shown) {
  // Tells why the name is skipped and counts it, so the exit status and the summary include it.
  const auto passOver = [&](const std::string& why) {
    err << "pithyquote: " << shown(name) << ": passed over: " << why << "\n";
    ++passedOver;
  };
  // named is true for names from the command line and false for entries found in a directory.
  switch (fs.KindOf(name, named)) {
    case platform::FileKind::kMissing:
    case platform::FileKind::kRegular:
      // A missing file is found missing when it is opened.
      inputs.push_back(name);
      return;
    case platform::FileKind::kLink:
      // Links inside a directory are left out: they lead to files read
      // under their own names (fortune's .u8 names), or anywhere at all.
      return;
    // Anything neither regular, missing, a link nor a directory is reported and counted.
    case platform::FileKind::kOther:
      passOver("not a regular file");
      return;
    case platform::FileKind::kDirectory:
      break;
  }
  // A directory named without -r is reported and counted rather than read.
  if (!recursive) {
    passOver("a directory (-r reads the files in it)");
    return;
  }
  std::vector<std::string> names = fs.ListDirectory(name);
  // Sorting makes the import order follow the names, whatever order the listing gives.
  std::sort(names.begin(), names.end());
  // A trailing "/" is not doubled: "dir/" and "dir" both give "dir/a".
  const std::string prefix = name.ends_with('/') ? name : name + "/";
  for (const std::string& entry : names) {
    // Hidden entries and .dat files are left out silently and are not counted as passed over.
    if (entry.starts_with(".") || entry.ends_with(".dat")) continue;
    CollectInputs(fs, prefix + entry, recursive, false, inputs, passedOver, err, shown);
  }
}

int Import(const std::vector<std::string>& args, platform::FileSystem& fs, platform::File& out,
           std::ostream& err, const Shown& shown) {
  // Arguments are checked before any input is touched, though ApplyFit still reads the
  // --fit-source file before the inputs are collected.
  ImportRequest request = ImportArguments(args);
  if (request.fit) ApplyFit(request, fs, err, shown);
  std::vector<std::string> inputs;
  long passedOver = 0;
  for (const std::string& name : request.files) {
    CollectInputs(fs, name, request.recursive, true, inputs, passedOver, err, shown);
  }
  // Every file is opened once before anything is written, so that a
  // mistyped name costs nothing but the message.
  for (const std::string& name : inputs) {
    // The handle is dropped at once; a Fault from a missing or unreadable name leaves Import
    // before the importer exists and becomes a "cannot read" message.
    fs.Open(name, platform::Access::kInput);
    // The shell has emptied it already; appended to, it would be read
    // without end.
    if (out.SameFileAs(name)) {
      err << "pithyquote: " << shown(name) << " is standard output too: write the quotes to another file\n";
      return kQuoteExitError;
    }
  }
  // The importer writes quotes to out as each file is read.
  Importer importer(request.options, out);
  for (const std::string& name : inputs) {
    auto file = fs.Open(name, platform::Access::kInput);
    const CollectionResult result = importer.Read(*file);
    // A file whose content is not text is reported and counted with the inputs skipped earlier,
    // and it adds nothing to the one-line tally of files read.
    if (!result.notText.empty()) {
      err << "pithyquote: " << shown(name) << ": passed over: " << result.notText << "\n";
      ++passedOver;
      continue;
    }
    err << "pithyquote: " << shown(name) << ": " << result.in << (result.in == 1 ? " quote" : " quotes")
        << " in, " << result.out << " out, read as " << FormatName(result.format) << "\n";
  }
  // Counts are taken only after Flush, once all files are read.
  importer.Flush();
  ImportCounts counts = importer.counts();
  // skippedFiles covers both kinds of passing over, those found while collecting inputs and those
  // found not to be text.
  counts.skippedFiles = passedOver;
  err << ImportSummary(counts, request.options);
  // Any file passed over gives kQuoteExitFound even when quotes were written.
  return passedOver > 0 ? kQuoteExitFound : kQuoteExitDone;
}

// The configuration that check compares with: the one named, or the board's
// in the current directory.
struct CheckConfig {
  std::string name;
  bool named = false;
  ConfigRecord record;
  std::string quotePath;  // as the publisher in the configuration's directory opens it
};

std::optional<CheckConfig> ReadCheckConfig(platform::FileSystem& fs, const std::optional<std::string>& named,
                                           const Shown& shown) {
  CheckConfig config;
  config.named = named.has_value();
  config.name = named ? *named : kConfigFileName;
  // Without --config, a default configuration that is missing or not a regular file means no
  // comparison, not an error.
  if (!named && fs.KindOf(config.name) != platform::FileKind::kRegular) return std::nullopt;
  auto file = fs.Open(config.name, platform::Access::kInput);
  // The record is used only when the file is exactly kRecordLength bytes and the read returns all
  // of them.
  if (file->Size() != static_cast<std::uint64_t>(kRecordLength) ||
      file->ReadAt(config.record.bytes.data(), kRecordLength, 0) != static_cast<std::size_t>(kRecordLength)) {
    // One that happens to lie about is not asked for: the check goes on without it.
    if (!named) return std::nullopt;
    // A configuration named with --config that fails the size check ends the command with a
    // described Fault, which FaultMessage prints by itself.
    throw Fault::Described(kBadFileMode, shown(config.name) + " is not a configuration of " +
                                             std::to_string(kRecordLength) + " bytes");
  }
  // The stored path is trimmed of trailing blanks before it is compared with file names.
  config.quotePath = TrimTrailingBlanks(config.record.QuotePath());
  const std::size_t slash = config.name.rfind('/');
  // A relative path is taken from the configuration's directory. For example, --config
  // board/PITHYDAY.CFG storing QUOTES.TXT gives board/QUOTES.TXT. An absolute path, or a
  // configuration named without a "/", keeps the path as stored.
  if (!config.quotePath.empty() && config.quotePath[0] != '/' && slash != std::string::npos) {
    config.quotePath = config.name.substr(0, slash + 1) + config.quotePath;
  }
  return config;
}

// The stored quote count against what reindexing would store now. Gives
// false when reindexing is due.
bool CompareQuoteCount(platform::FileSystem& fs, const std::string& name, const CheckConfig& config,
                       const CheckResult& checked, std::string& report, const Shown& shown) {
  // The file is opened again for counting; stored is what reindexing would write now.
  auto file = fs.Open(name, platform::Access::kInput);
  const long reindexed = CountQuoteFile(*file).stored;
  const long stored = config.record.QuoteCount();
  const std::string said =
      shown(name) + ": QuoteCount in " + shown(config.name) + " is " + std::to_string(stored);
  if (stored == reindexed) {
    report += said + ", as reindexing stores it\n";
    return true;
  }
  std::string complete =
      std::to_string(checked.complete) + (checked.complete == 1 ? " complete quote" : " complete quotes");
  // When the check stopped early, the count of complete quotes is only a lower bound, and the
  // message says "at least".
  if (checked.stopped) complete = "at least " + complete;
  report += said + ", but the file has " + complete + " and reindexing would store " +
            std::to_string(reindexed) + ": reindexing is due (pithyset reindex)\n";
  return false;
}

int Check(const std::vector<std::string>& args, platform::FileSystem& fs, platform::File& out,
          const Shown& shown) {
  CheckOptions options;
  std::optional<std::string> configName;
  std::vector<std::string> files =
      ParseArguments(args, {{"--max-lines", true}, {"--max-width", true}, {"--config", true}},
                     [&](const std::string& name, const std::string& value) {
                       if (name == "--max-lines") options.maxLines = Number(name, value);
                       if (name == "--max-width") options.maxWidth = Number(name, value);
                       if (name == "--config") configName = value;
                     });
  // The configuration is read before files are considered, so a check with no FILE can fall back
  // to its quote path.
  const std::optional<CheckConfig> config = ReadCheckConfig(fs, configName, shown);
  if (files.empty()) {
    // With no FILE given, and no configuration or one with an empty quote path, there is nothing
    // to check.
    if (!config || config->quotePath.empty()) throw UsageError{"check needs a FILE"};
    files.push_back(config->quotePath);
  }
  bool sound = true;
  bool compared = false;
  for (const std::string& name : files) {
    auto file = fs.Open(name, platform::Access::kInput);
    std::string report;
    const CheckResult checked = CheckQuoteFile(*file, shown(name), report, options);
    // Every file is checked even after an unsound one, because checked.sound is computed before
    // the && is evaluated.
    sound = checked.sound && sound;
    // A file matches the configuration's quote file by the same path string or by SameFileAs, so
    // another spelling of the same file still counts.
    if (config && !config->quotePath.empty() &&
        (name == config->quotePath || file->SameFileAs(config->quotePath))) {
      // The comparison call comes first in the &&, so it runs and appends to the report even when
      // an earlier file was unsound.
      sound = CompareQuoteCount(fs, name, *config, checked, report, shown) && sound;
      compared = true;
    }
    // Each file's report is written whole after its comparison is appended.
    Put(out, report);
  }
  // Only a configuration named with --config complains that its quote file was not among those
  // checked; the default one stays silent.
  if (config && config->named && !compared) {
    Put(out, shown(config->name) + ": its quote file " + shown(config->quotePath) +
                 " was not checked: QuoteCount not compared\n");
  }
  return sound ? kQuoteExitDone : kQuoteExitFound;
}

int Count(const std::vector<std::string>& args, platform::FileSystem& fs, platform::File& out,
          std::ostream& err, const Shown& shown) {
  // args[0] is "count", so exactly one more word must be the file.
  if (args.size() != 2) throw UsageError{"count needs exactly one FILE"};
  auto file = fs.Open(args[1], platform::Access::kInput);
  const QuoteCountResult count = CountQuoteFile(*file);
  // The stored count goes to out by itself, so it can be read by a script.
  Put(out, std::to_string(count.stored) + "\n");
  // When the quotes counted differ from what reindexing stores, the count printed still follows
  // reindexing and err gets a warning.
  if (count.counted != count.stored) {
    err << "pithyquote: warning: " << shown(args[1]) << " holds " << count.counted
        << " quotes; reindexing stores " << count.stored << ", and random mode chooses among the first "
        << count.stored << "\n";
  }
  return kQuoteExitDone;
}

}  // namespace

int RunQuoteTool(const std::vector<std::string>& args, platform::FileSystem& fs, platform::File& out,
                 std::ostream& err, bool utf8Reader) {
  const Shown shown(utf8Reader);
  // The outer try catches usage errors from anywhere; the inner one catches Faults only while a
  // command runs.
  try {
    if (args.empty()) throw UsageError{"no command given"};
    const std::string& command = args[0];
    // Help and version are recognized only as the first word.
    if (command == "-h" || command == "--help") {
      Put(out, kHelp);
      return kQuoteExitDone;
    }
    if (command == "--version") {
      // PITHY_VERSION is joined to the literals at compile time; without it the build stops at the
      // #error.
      Put(out, "pithyquote " PITHY_VERSION "\n");
      return kQuoteExitDone;
    }
    try {
      if (command == "import") return Import(args, fs, out, err, shown);
      if (command == "check") return Check(args, fs, out, shown);
      if (command == "count") return Count(args, fs, out, err, shown);
    } catch (const Fault& fault) {
      err << FaultMessage(fault, "cannot read", shown) << "\n";
      return kQuoteExitError;
    }
    // Reached only when no command matched; the word is shown through Shown because it comes from
    // the user.
    throw UsageError{"unknown command '" + shown(command) + "'"};
  } catch (const UsageError& usage) {
    err << "pithyquote: " << usage.what << "\nTry 'pithyquote --help'.\n";
    return kQuoteExitError;
  }
}

}  // namespace pithy
