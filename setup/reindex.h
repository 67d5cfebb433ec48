// Menu option 3: counting the quote file's quotes into QuoteCount.
#pragma once

#include <cstdint>
#include <optional>

#include "common/quote_count.h"
#include "setup/utility.h"

namespace pithy {

void Reindex(Utility& utility);

// The count itself, shared by the menu and `pithyset reindex`.

// Where the quote file is open while it is counted.
constexpr int kReindexQuoteChannel = 2;

// Why nothing was counted, and what a count past QuoteCount's reach means.
inline constexpr char kNoRecordNotice[] =
    "PITHYDAY.CFG is missing or shorter than one record: nothing was counted.";
inline constexpr const char* kTooManyQuotesNotice[] = {
    "The quote file holds more than 32767 quotes: random mode will choose",
    "among the first 32767 of them.",
};

// Reads the record of PITHYDAY.CFG and opens the quote file it names. False,
// with nothing opened or created, when PITHYDAY.CFG is missing or shorter
// than one record: it names no quote file.
bool OpenForReindex(Channels& channels, ConfigRecord& record);
// Stores the count in QuoteCount, writes the record back and closes both
// files. Gives what was stored.
std::int16_t StoreQuoteCount(Channels& channels, ConfigRecord& record, long count);

// Counts the quotes of the quote file that PITHYDAY.CFG names and stores the
// count; progress hears the count so far before each block. Nothing when
// PITHYDAY.CFG holds no whole record.
template <typename Progress>
std::optional<long> CountAndStoreQuotes(Channels& channels, ConfigRecord& record, Progress&& progress) {
  if (!OpenForReindex(channels, record)) return std::nullopt;
  const long count = CountQuoteBlocks(channels, kReindexQuoteChannel, progress);
  StoreQuoteCount(channels, record, count);
  return count;
}

}  // namespace pithy
