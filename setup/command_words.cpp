#include "setup/command_words.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <new>
#include <string_view>

#include "common/channels.h"
#include "common/config_record.h"
#include "platform/terminal.h"
#include "setup/compatibility_test.h"
#include "setup/config_fields.h"
#include "setup/reindex.h"
#include "setup/utility.h"

#ifndef PITHY_VERSION
#error "PITHY_VERSION comes from the project's version"
#endif

namespace pithy {

namespace {

constexpr char kUsage[] = "usage: pithyset [show | set NAME=VALUE... | reindex | check | --help | --version]";

constexpr char kHelp[] =
    "Usage: pithyset\n"
    "       pithyset show\n"
    "       pithyset set NAME=VALUE...\n"
    "       pithyset reindex\n"
    "       pithyset check\n"
    "Sets up PITHYDAY.CFG, in the current directory, for pithyday.\n"
    "\n"
    "Without a word: the full-screen utility, on an 80x25 terminal.\n"
    "  show     prints every field of PITHYDAY.CFG as a NAME = VALUE line\n"
    "  set      changes fields, refusing what the setup screen would not take;\n"
    "           a missing PITHYDAY.CFG gets the default record first. NAME is one of\n"
    "             QuotePath        the quote file, at most 40 bytes\n"
    "             QuoteMode        R (random) or S (sequential)\n"
    "             LastQuote        the quote last published; 0 starts again\n"
    "             IncludeDate      one character: Y or y for yes\n"
    "             IncludeCalendar  one character\n"
    "             IncludeDayInfo   one character: Y or y for yes\n"
    "  reindex  counts the quotes of the quote file and stores the count\n"
    "  check    runs the system test: probe file, command interpreter, lock lights\n"
    "\n"
    "  -h, --help     this text\n"
    "      --version  the name and version\n"
    "\n"
    "Exit status: 0 done; 1 a value refused, PITHYDAY.CFG missing or of another\n"
    "length, a check failed, or no terminal for the full-screen utility; 2 a usage\n"
    "error, or a file that could not be read or written.\n";

constexpr char kCheckWord[] = "check";

// Where set builds the new file before it takes the old one's place.
constexpr int kReplacementChannel = 2;

// A command line that names no word, or gives a word what it does not take.
struct UsageError {
  Text what;
};

void NoArguments(const std::vector<std::string>& words) {
  if (words.size() > 1) throw UsageError{words.front() + " takes no arguments"};
}

Text SettableNames() {
  Text names;
  for (const ConfigField& field : ConfigFields()) {
    if (!Settable(field)) continue;
    if (!names.empty()) names += ", ";
    names += field.name;
  }
  return names;
}

int Show(const std::vector<std::string>& words, WordServices& services, std::ostream& out,
         std::ostream& err) {
  NoArguments(words);
  // A plain reader: a publisher at work does not keep it out.
  std::unique_ptr<platform::File> file;
  try {
    file = services.files.Open(kConfigFileName, platform::Access::kInput, platform::Sharing::kShared,
                               platform::Accepts::kRegularFile);
  } catch (const Fault& fault) {
    if (fault.code() != kFileNotFound) throw;
    err << "pithyset: PITHYDAY.CFG: no such file here; pithyset set or the setup screen creates it\n";
    return kWordRefused;
  }
  const std::uint64_t length = file->Size();
  // pithyday uses no field of a file of another length, so none is shown.
  if (length != static_cast<std::uint64_t>(kRecordLength)) {
    err << "pithyset: PITHYDAY.CFG: " << length << " bytes, not the one record of " << kRecordLength
        << " that pithyday reads\n";
    return kWordRefused;
  }
  ConfigRecord record;
  if (file->ReadAt(record.bytes.data(), record.bytes.size(), 0) != record.bytes.size()) {
    throw Fault(kInputPastEnd, kConfigFileName);
  }
  for (const ConfigField& field : ConfigFields()) {
    out << field.name << " = " << ShownName(FieldValueText(record, field), services.utf8Reader) << '\n';
    if (HoldsControlBytes(record, field)) {
      err << "pithyset: warning: " << field.name
          << " holds control characters, shown as ^@ to ^_ and ^?; set cannot store them\n";
    }
  }
  return kWordDone;
}

// A word that changes the board holds the board's lock while it does, as a
// publisher holds it for its run: neither meets PITHYDAY.CFG held by the
// other. False, after one line, when another program still holds the board
// once the wait is over; a board that cannot be read goes without the lock.
bool HoldBoard(const std::string& word, WordServices& services, std::ostream& err,
               std::unique_ptr<platform::FileLock>& lock) {
  platform::ExclusiveLock taken = services.files.LockExclusive(kBoardDirectory, services.lockWait);
  if (taken.state == platform::ExclusiveLock::State::kBusy) {
    err << "pithyset: " << word << ": another pithyday or pithyset was still at work in this directory after "
        << std::chrono::duration_cast<std::chrono::seconds>(services.lockWait).count()
        << " seconds (PITHYDAY_LOCK_WAIT): nothing was changed\n";
    return false;
  }
  if (taken.state == platform::ExclusiveLock::State::kNoAccess) {
    err << "pithyset: warning: " << kBoardUnlockedWarning << '\n';
  }
  lock = std::move(taken.lock);
  return true;
}

int Set(const std::vector<std::string>& words, WordServices& services, std::ostream& err) {
  if (words.size() < 2) throw UsageError{"set needs at least one NAME=VALUE"};
  // Every value is judged before the file is touched: one refusal and
  // nothing is written.
  std::vector<std::pair<const ConfigField*, FieldValue>> changes;
  bool refused = false;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string_view word = words[i];
    const std::size_t equals = word.find('=');
    const std::string_view name = word.substr(0, equals);
    const ConfigField* field = FindConfigField(name);
    if (field == nullptr) {
      err << "pithyset: " << ShownName(name, services.utf8Reader)
          << ": no such field; the fields that can be set are " << SettableNames() << '\n';
      refused = true;
      continue;
    }
    FieldValue value;
    if (equals == std::string_view::npos) {
      value.refusal = "NAME=VALUE wanted";
    } else {
      value = JudgeFieldValue(*field, word.substr(equals + 1));
    }
    if (!value.refusal.empty()) {
      err << "pithyset: " << field->name << ": " << ShownName(value.refusal, services.utf8Reader) << '\n';
      refused = true;
      continue;
    }
    changes.emplace_back(field, std::move(value));
  }
  if (refused) return kWordRefused;

  std::unique_ptr<platform::FileLock> lock;
  if (!HoldBoard(words.front(), services, err, lock)) return kWordRefused;
  Channels channels(services.files);
  // Opened as the setup screen opens it, which creates a missing file and
  // fails (kPermissionDenied) while a program without the board's lock
  // holds it. It stays open until the new file is in place.
  OpenConfig(channels, kConfigChannel);
  ConfigRecord record;
  const std::uint64_t length = channels.Length(kConfigChannel);
  if (length == static_cast<std::uint64_t>(kRecordLength)) {
    ReadConfig(channels, kConfigChannel, record);
  } else {
    if (length != 0) {
      err << "pithyset: warning: PITHYDAY.CFG was " << length
          << " bytes long, not one record: the default record takes its place\n";
    }
    record.SetDefaults();
  }
  for (const auto& [field, value] : changes) StoreFieldValue(record, *field, value);
  // A temporary file beside the old one, flushed, then renamed over it: a
  // crash leaves the old record or the new one, never a part of either.
  channels.Open(kReplacementChannel, kConfigFileName, kModeOutput, platform::Sharing::kShared, 0,
                Replacement::kAtClose);
  channels.Write(kReplacementChannel, std::string_view(record.bytes.data(), record.bytes.size()));
  channels.Close(kReplacementChannel);
  channels.Close(kConfigChannel);
  // A script run in the wrong directory must not make a configuration there
  // unnoticed.
  if (length == 0) {
    err << "pithyset: new PITHYDAY.CFG in " << ShownName(services.files.CurrentDirectory())
        << ", from the default record\n";
  }
  return kWordDone;
}

int ReindexWord(const std::vector<std::string>& words, WordServices& services, std::ostream& out,
                std::ostream& err) {
  NoArguments(words);
  std::unique_ptr<platform::FileLock> lock;
  if (!HoldBoard(words.front(), services, err, lock)) return kWordRefused;
  Channels channels(services.files);
  ConfigRecord record;
  const std::optional<long> count = CountAndStoreQuotes(channels, record, [](long) {});
  if (!count) {
    err << "pithyset: " << kNoRecordNotice << '\n';
    return kWordRefused;
  }
  // The count as stored, which show prints as QuoteCount.
  out << record.QuoteCount() << '\n';
  if (*count > record.QuoteCount()) {
    Text notice;
    for (const char* line : kTooManyQuotesNotice) {
      if (!notice.empty()) notice += ' ';
      notice += line;
    }
    out << notice << '\n';
  }
  return kWordDone;
}

int Check(const std::vector<std::string>& words, WordServices& services, std::ostream& out) {
  NoArguments(words);
  bool passed = true;
  const auto report = [&](std::string_view check, const Text& failure) {
    out << check << ": " << (failure.empty() ? "pass" : "fail: " + failure) << '\n';
    // Each result shows as soon as it is known: the light stage takes a while.
    out.flush();
    passed = passed && failure.empty();
  };

  Text failure;
  try {
    Channels channels(services.files);
    ProbeFileStage(channels);
  } catch (const Fault& fault) {
    failure = FaultLine(fault);
  }
  report("probe file ZZYZY.HAT", failure);

  const platform::CommandStatus run = InterpreterStage(services.interpreter);
  failure.clear();
  if (!run.started) {
    failure = "cannot be started: " + FaultDescription(FaultCodeOfErrno(run.error));
  } else if (run.exitStatus > 0) {
    failure.append("\"").append(kInterpreterCommand).append("\" ended with status ");
    failure += std::to_string(run.exitStatus);
  }
  report("command interpreter", failure);

  // No screen, so no key polls: on Linux a flags write sets the lights itself.
  platform::KeyboardFlags& flags = *services.flags;
  LockLightStage(flags, services.clock, [] {});
  report("keyboard lock lights",
         (flags.Read() & platform::kLockFlags) != 0 ? "the lock lights did not go off" : "");
  return passed ? kWordDone : kWordRefused;
}

int RunWord(const std::vector<std::string>& words, WordServices& services, std::ostream& out,
            std::ostream& err) {
  const std::string& word = words.front();
  if (word == "-h" || word == "--help") {
    out << kHelp;
    return kWordDone;
  }
  if (word == "--version") {
    out << "pithyset " PITHY_VERSION "\n";
    return kWordDone;
  }
  // Run as root, a board that another user can write is refused before any
  // word reads or writes in it.
  if (word == "show" || word == "set" || word == "reindex" || word == kCheckWord) {
    services.files.RequireTrustedDirectory(".");
  }
  if (word == "show") return Show(words, services, out, err);
  if (word == "set") return Set(words, services, err);
  if (word == "reindex") return ReindexWord(words, services, out, err);
  if (word == kCheckWord) return Check(words, services, out);
  throw UsageError{"unknown word '" + word + "'"};
}

}  // namespace

int RunCommandWords(const std::vector<std::string>& words, WordServices& services, std::ostream& out,
                    std::ostream& err) {
  const std::string& word = words.front();
  int status = kWordDone;
  try {
    status = RunWord(words, services, out, err);
  } catch (const UsageError& usage) {
    err << "pithyset: " << ShownName(usage.what, services.utf8Reader) << "; " << kUsage << '\n';
    return kWordFault;
  } catch (const UntrustedDirectory& refusal) {
    err << "pithyset: " << ShownName(refusal.description(), services.utf8Reader) << '\n';
    return kWordRefused;
  } catch (const Fault& fault) {
    // What was written stays written; a replacement not yet in place is
    // thrown away with its channel. The fault names a file, which may be
    // the quote file's path as the record holds it.
    const Text what = (fault.description().empty() && !fault.detail().empty() ? fault.detail() + ": " : "") +
                      (fault.description().empty() ? FaultDescription(fault.code()) : fault.description());
    err << "pithyset: " << word << ": " << ShownName(what, services.utf8Reader) << '\n';
    return kWordFault;
  } catch (const std::bad_alloc&) {
    err << "pithyset: " << word << ": " << FaultDescription(kOutOfMemory) << '\n';
    return kWordFault;
  }
  // A script must not take a cut-off answer for a whole one.
  if (!out.flush()) {
    err << "pithyset: " << word << ": cannot write to standard output\n";
    return kWordFault;
  }
  return status;
}

std::optional<int> RunCommandWord(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  const std::vector<std::string> words(argv + 1, argv + argc);
  // Only the system test reaches for the keyboard's lights.
  const std::unique_ptr<platform::KeyboardFlags> flags =
      words.front() == kCheckWord ? platform::SystemKeyboardFlags() : nullptr;
  platform::PosixCommandInterpreter interpreter;
  WordServices services{platform::BoardFileSystem(),
                        flags.get(),
                        interpreter,
                        platform::SystemClock(),
                        platform::TerminalIsUtf8(),
                        LockWaitSetting(std::getenv("PITHYDAY_LOCK_WAIT"))};
  return RunCommandWords(words, services, std::cout, std::cerr);
}

}  // namespace pithy
