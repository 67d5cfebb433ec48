#include "quote/import.h"

#include <algorithm>

#include "common/text_conventions.h"
#include "quote/reflow.h"

namespace pithy {

namespace {

// Output is handed to the file in blocks of about this size.
constexpr std::size_t kOutputBlock = std::size_t{1} << 16;

bool Empty(std::string_view line) { return line.empty(); }

}  // namespace

Importer::Importer(const ImportOptions& options, platform::File& output)
    : options_(options), output_(output), cleaner_(conversion_) {}

CollectionResult Importer::Read(platform::File& collection) {
  const CollectionSurvey survey = SurveyCollection(collection);
  CollectionResult result;
  result.format = options_.format ? *options_.format : survey.Format();
  result.notText = survey.NotText(result.format);
  if (!result.notText.empty()) return result;
  const ImportCounts before = counts_;
  CollectionReader reader(collection, result.format);
  bool oversized = false;
  while (reader.Next(entry_, oversized)) Take(entry_, oversized);
  // Settled here, so that what this file gave is known.
  Settle();
  result.in = counts_.in - before.in;
  result.out = counts_.out - before.out;
  return result;
}

void Importer::Take(const QuoteLines& entry, bool oversized) {
  if (oversized) {
    // Read past, never whole: a quote all the same, and far too long.
    ++counts_.in;
    ++counts_.tooLong;
    return;
  }
  // One decision for the whole entry: a quote is written in one encoding.
  const bool utf8 = IsUtf8(entry.bytes());
  cleaned_.Clear();
  cleaner_.Reset();
  for (std::size_t i = 0; i < entry.size(); ++i) {
    cleaner_.Clean(entry[i], utf8, cleaned_.text());
    cleaned_.EndLine();
  }
  // Empty lines around a quote are layout of the collection, not of the
  // quote; inside it, a line of one blank keeps the quote in one piece.
  std::size_t first = 0;
  std::size_t last = cleaned_.size();
  while (first < last && Empty(cleaned_[first])) ++first;
  while (last > first && Empty(cleaned_[last - 1])) --last;
  if (first == last) return;
  ++counts_.in;
  if (const long replaced = cleaner_.replaced(); replaced > 0) {
    const std::string_view bytes = cleaned_.bytes();
    const auto shown = static_cast<std::size_t>(bytes.size() - std::count(bytes.begin(), bytes.end(), ' '));
    if (static_cast<std::size_t>(replaced) * 100 > options_.unconvertiblePercent * shown) {
      ++counts_.unconvertible;
      return;
    }
  }
  // The quote as the publisher holds it, CR LF after each line; the line
  // ends take part in the comparison, so "a", "b" is not the quote "ab".
  joined_.clear();
  const auto fits = [&](std::size_t lines, auto lineAt) {
    if (options_.maxLines > 0 && lines > options_.maxLines) {
      ++counts_.tooManyLines;
      return false;
    }
    for (std::size_t i = 0; i < lines; ++i) {
      const std::string_view line = lineAt(i);
      if (options_.maxWidth > 0 && line.size() > options_.maxWidth) {
        ++counts_.tooWide;
        return false;
      }
      joined_.append(line);
      joined_.append(kCRLF);
    }
    return true;
  };
  if (options_.wrap > 0) {
    quote_.Clear();
    for (std::size_t i = first; i < last; ++i) quote_.Add(Empty(cleaned_[i]) ? " " : cleaned_[i]);
    Reflow(quote_, options_.wrap, reflowed_);
    if (!fits(reflowed_.size(), [this](std::size_t i) { return reflowed_[i]; })) return;
  } else {
    const auto lineAt = [this, first](std::size_t i) {
      const std::string_view line = cleaned_[first + i];
      return Empty(line) ? std::string_view(" ") : line;
    };
    if (!fits(last - first, lineAt)) return;
  }
  if (joined_.size() > kMaxText) {
    ++counts_.tooLong;
    return;
  }
  // Whether a quote was written before is settled when the next quote is
  // ready: the look-up in a large set waits on memory, which by then is there.
  const std::uint64_t fingerprint = Fingerprint(joined_);
  Settle();
  std::swap(held_, joined_);
  heldFingerprint_ = fingerprint;
  heldTransliterated_ = cleaner_.transliterated();
  heldReplaced_ = cleaner_.replaced();
  holding_ = true;
  written_.Prefetch(fingerprint);
}

void Importer::Settle() {
  if (!holding_) return;
  holding_ = false;
  if (!written_.Insert(heldFingerprint_)) {
    ++counts_.duplicates;
    return;
  }
  if (options_.limit > 0 && counts_.out >= options_.limit) {
    ++counts_.pastLimit;
    return;
  }
  ++counts_.out;
  counts_.transliterated += heldTransliterated_;
  counts_.replaced += heldReplaced_;
  pending_.append(held_);
  pending_.append(kCRLF);
  if (pending_.size() >= kOutputBlock) Write();
}

void Importer::Flush() {
  Settle();
  Write();
}

void Importer::Write() {
  if (pending_.empty()) return;
  output_.Write(pending_.data(), pending_.size());
  pending_.clear();
}

}  // namespace pithy

namespace pithy {

namespace {

std::string Counted(long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string ImportSummary(const ImportCounts& counts, const ImportOptions& options) {
  std::string text = "pithyquote: " + Counted(counts.in, "quote", "quotes") + " in, " +
                     std::to_string(counts.out) + " out\n";
  std::string left;
  const auto add = [&left](long n, const std::string& what) {
    if (n == 0) return;
    left += (left.empty() ? "" : ", ") + std::to_string(n) + " " + what;
  };
  add(counts.duplicates, counts.duplicates == 1 ? "duplicate" : "duplicates");
  add(counts.unconvertible, "with characters that code page 437 lacks");
  add(counts.tooManyLines, "with more than " + std::to_string(options.maxLines) + " lines");
  add(counts.tooWide, std::string("with a line wider than ") + std::to_string(options.maxWidth) + " columns");
  add(counts.tooLong, "longer than " + std::to_string(kMaxText) + " bytes");
  add(counts.pastLimit, "past the limit of " + std::to_string(options.limit));
  if (!left.empty()) text += "pithyquote: left out: " + left + "\n";
  if (counts.transliterated > 0) {
    text += "pithyquote: " + Counted(counts.transliterated, "character", "characters") + " transliterated\n";
  }
  if (counts.replaced > 0) {
    text += "pithyquote: warning: " + Counted(counts.replaced, "character", "characters") +
            " with no likeness in code page 437 written as \"?\"\n";
  }
  if (counts.out > kRandomModeQuotes) {
    text += "pithyquote: warning: random mode draws from the first " + std::to_string(kRandomModeQuotes) +
            " quotes only: " + std::to_string(counts.out - kRandomModeQuotes) + " are never drawn (--limit " +
            std::to_string(kRandomModeQuotes) + " writes no more)\n";
  }
  if (counts.skippedFiles > 0) {
    text += "pithyquote: " + Counted(counts.skippedFiles, "file", "files") + " passed over\n";
  }
  return text;
}

}  // namespace pithy
