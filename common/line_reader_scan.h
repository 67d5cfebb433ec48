// The scan behind LineReader::SkipBlocks: shared by the portable build of it
// and by one compiled for AVX2, which the reader picks when the processor has
// it. Everything here has internal linkage, so the two builds never mix.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/line_reader.h"

namespace pithy {
namespace {

struct Masks {
  std::uint64_t cr;
  std::uint64_t lf;
  std::uint64_t end;  // bytes 26
};

// Where the CRs, LFs and bytes 26 of 64 bytes are, a bit for each. Quote
// files are mostly short lines: finding their ends with vector compares,
// rather than a call per line, is what lets the search keep up with the disk.
struct PortableFinder {
  static Masks Find(const char* bytes) {
#if defined(__x86_64__)
    Masks masks{0, 0, 0};
    for (unsigned i = 0; i < 4; ++i) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i));
      masks.cr |= static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(kCR))))
                  << (16 * i);
      masks.lf |= static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(kLF))))
                  << (16 * i);
      masks.end |= static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(kEndOfData))))
                   << (16 * i);
    }
    return masks;
#else
    Masks masks{0, 0, 0};
    for (unsigned i = 0; i < 64; ++i) {
      masks.cr |= static_cast<std::uint64_t>(bytes[i] == kCR) << i;
      masks.lf |= static_cast<std::uint64_t>(bytes[i] == kLF) << i;
      masks.end |= static_cast<std::uint64_t>(bytes[i] == kEndOfData) << i;
    }
    return masks;
#endif
  }
};

#if defined(__AVX2__)
struct Avx2Finder {
  static Masks Find(const char* bytes) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
    const __m256i cr = _mm256_set1_epi8(kCR);
    const __m256i lf = _mm256_set1_epi8(kLF);
    const __m256i end = _mm256_set1_epi8(kEndOfData);
    auto bits = [](__m256i v, __m256i c) {
      return static_cast<std::uint64_t>(
          static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, c))));
    };
    return {bits(low, cr) | (bits(high, cr) << 32), bits(low, lf) | (bits(high, lf) << 32),
            bits(low, end) | (bits(high, end) << 32)};
  }
};
#endif

// The bits from..to-1 of a 64-bit mask.
inline std::uint64_t Range(unsigned from, unsigned to) {
  const std::uint64_t below = to >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << to) - 1;
  const std::uint64_t under = from >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << from) - 1;
  return below & ~under;
}

// The bits set in x. The masks the scan counts mostly hold none or one:
// those are told apart without a popcount, which is a library call on
// processors that lack the instruction.
inline unsigned CountBits(std::uint64_t x) {
#if !defined(__POPCNT__)
  if ((x & (x - 1)) == 0) return x != 0 ? 1u : 0u;
#endif
  return static_cast<unsigned>(std::popcount(x));
}

}  // namespace

// The scan of one buffer for SkipBlocks, with what it carries from one buffer
// to the next.
struct LineReader::BlockScan {
  std::int64_t count;
  std::size_t limit;
  Blocks result;
  // Carried from one buffer to the next. A block may be longer than memory
  // can hold (a file with no empty line): its bytes are counted in 64 bits
  // wherever a size has fewer.
  std::uint64_t heldRegion = 0;  // bytes of the block under way
  std::uint64_t heldLone = 0;    // its CRs without an LF after them
  bool heldPendingCR = false;    // the byte before the next ones is a CR of the block
  bool done = false;

  // The scan in the reader's convention.
  template <typename Finder>
  void Scan(LineReader& reader) {
    if (reader.convention_ == LineConvention::kDos) {
      ScanAs<Finder, LineConvention::kDos>(reader);
    } else {
      ScanAs<Finder, LineConvention::kUnix>(reader);
    }
  }

  // A CR ends an empty line exactly when the line end before it is directly
  // before it: a CR, or a CR and the LF that went with it. (At the start of
  // the data a CR is an empty line too.) A block's lines joined with CR LF
  // take as many bytes as the block does in the file, plus one for each CR
  // that stood without its LF; a last line without a line end gets its CR LF.
  //
  // A Linux file is the same scan with its LF in the place of the CR and no
  // byte that may follow it: every line end then stands "without its LF" and
  // gains the one byte that CR LF takes more.
  template <typename Finder, LineConvention kConvention>
  void ScanAs(LineReader& reader) {
    constexpr bool kDos = kConvention == LineConvention::kDos;
    constexpr char kEnd = kDos ? kCR : kLF;
    // Kept in locals while scanning: the buffer is bytes, and the compiler
    // must otherwise assume that every store through it may change them.
    std::uint64_t region = heldRegion;
    std::uint64_t lone = heldLone;
    bool pendingCR = heldPendingCR;
    std::int64_t closed = result.closed;
    const auto keep = [&] {
      heldRegion = region;
      heldLone = lone;
      heldPendingCR = pendingCR;
      result.closed = closed;
    };
    const char* base = reader.buffer_.get();
    std::size_t end = reader.end_;
    const bool atStart = !reader.started_ && reader.begin_ == 0;
    std::uint64_t prevCR = !atStart && reader.ByteBefore(1) == kEnd;
    std::uint64_t prevLF = kDos && !atStart && reader.ByteBefore(1) == kLF;
    std::uint64_t prev2CR =
        !atStart && (reader.begin_ >= 2 || reader.started_) && reader.ByteBefore(2) == kEnd;
    unsigned skip = 0;  // bits of the next 64 already taken: an LF after an empty line
    // The CRs of n (at most 64) bytes that end empty lines, and those whose
    // next byte, within the n, is not an LF; the last byte's CR is settled
    // with the next step.
    struct Ends {
      std::uint64_t empty;
      std::uint64_t lone;
    };
    const auto ends = [&](const Masks& m, unsigned n) __attribute__((always_inline)) {
      const std::uint64_t cr1 = (m.cr << 1) | prevCR;
      const std::uint64_t lf1 = (m.lf << 1) | prevLF;
      const std::uint64_t cr2 = (m.cr << 2) | (prevCR << 1) | prev2CR;
      return Ends{m.cr & (cr1 | (lf1 & cr2)), m.cr & ~(m.lf >> 1) & (Range(0, n) >> 1)};
    };
    // What the next step needs of the last bytes of these n.
    const auto carry = [&](const Masks& m, unsigned n, bool closedAtLast) __attribute__((always_inline)) {
      pendingCR = ((m.cr >> (n - 1)) & 1u) != 0 && !closedAtLast;
      prev2CR = n >= 2 ? (m.cr >> (n - 2)) & 1u : prevCR;
      prevCR = (m.cr >> (n - 1)) & 1u;
      prevLF = (m.lf >> (n - 1)) & 1u;
    };
    // One step over n (at most 64) bytes from at; true when the scan is done.
    const auto step = [&](std::size_t at, Masks m, unsigned n) __attribute__((always_inline)) {
      if constexpr (!kDos) m = {m.lf, 0, 0};
      if (pendingCR && (m.lf & 1u) == 0) ++lone;
      auto [empty, loneInside] = ends(m, n);
      if (atStart && at == 0) empty |= m.cr & 1u;
      unsigned from = skip;
      bool closedAtLast = false;
      for (; empty != 0; empty &= empty - 1) {
        const auto b = static_cast<unsigned>(__builtin_ctzll(empty));
        region += b - from;
        if (const std::uint64_t bits = loneInside & Range(from, b))
          lone += static_cast<unsigned>(std::popcount(bits));
        if (region + lone > limit) {
          reader.begin_ = at + b;
          result.overLimit = true;
          return true;
        }
        ++closed;
        region = lone = 0;
        std::size_t next = at + b + 1;
        if constexpr (kDos) {
          if (next < end) {
            if (base[next] == kLF) ++next;
          } else {
            reader.skipLF_ = true;  // the LF, if any, comes with the next read
          }
        }
        from = static_cast<unsigned>(next - at);
        closedAtLast = b == n - 1;
        if (closed == count) {
          reader.begin_ = next;
          return true;
        }
      }
      if (from < n) {
        region += n - from;
        if (const std::uint64_t bits = loneInside & Range(from, n))
          lone += static_cast<unsigned>(std::popcount(bits));
      }
      skip = from > n ? from - n : 0;
      carry(m, n, closedAtLast);
      return false;
    };
    // The step over 64 bytes without a byte 26 when nothing in them needs
    // the step above: no block reaches the count, the first block ending in
    // them stays within the limit, and the last one ends before their last
    // byte. The blocks between two empty lines of the same 64 bytes are
    // shorter than 64 bytes, with fewer lone CRs than that, so with a limit
    // of at least 128 they need no check. Most steps of a quote file are
    // these. False, with nothing changed, when the step above must take them.
    const bool quickAllowed = limit >= 128;
    const auto quick = [&](Masks m) __attribute__((always_inline)) {
      if constexpr (!kDos) m = {m.lf, 0, 0};
      const auto [empty, loneInside] = ends(m, 64);
      const unsigned pendingLone = pendingCR && (m.lf & 1u) == 0 ? 1u : 0u;
      if (empty == 0) {
        region += 64 - skip;
        lone += pendingLone + CountBits(loneInside);
      } else {
        const auto last = static_cast<unsigned>(63 - __builtin_clzll(empty));
        const auto blocks = CountBits(empty);
        if (last == 63 || closed + blocks >= count) return false;
        const auto first = static_cast<unsigned>(__builtin_ctzll(empty));
        const std::uint64_t firstLone = lone + pendingLone + CountBits(loneInside & Range(0, first));
        if (region + first - skip + firstLone > limit) return false;
        closed += blocks;
        // After the last empty line, and the LF that goes with it.
        const unsigned from = last + 1 + static_cast<unsigned>((m.lf >> (last + 1)) & 1u);
        region = 64 - from;
        lone = CountBits(loneInside & Range(from, 64));
      }
      skip = 0;
      carry(m, 64, false);
      return true;
    };
    // The data ends at a byte 26 that the buffer's filling left for the scan
    // to find: the bytes before it are the last ones.
    const auto endAtByte26 = [&](std::size_t at, Masks& m, unsigned& n) {
      n = static_cast<unsigned>(__builtin_ctzll(m.end));
      m.cr &= Range(0, n);
      m.lf &= Range(0, n);
      end = at + n;
      reader.end_ = end;
      reader.afterData_ = end;
      reader.dataEnded_ = true;
      reader.unsettled_ = false;
    };
    std::size_t at = reader.begin_;
    for (; at + 64 <= end; at += 64) {
      Masks m = Finder::Find(base + at);
      bool stop;
      if (m.end == 0) [[likely]] {
        if (quickAllowed && !(atStart && at == 0) && quick(m)) continue;
        stop = step(at, m, 64);
      } else {
        unsigned n;
        endAtByte26(at, m, n);
        stop = n > 0 && step(at, m, n);
      }
      if (stop) {
        done = true;
        keep();
        return;
      }
    }
    if (at < end) {
      char padded[64] = {};
      std::memcpy(padded, base + at, end - at);
      Masks m = Finder::Find(padded);
      auto n = static_cast<unsigned>(end - at);
      if (m.end != 0) endAtByte26(at, m, n);
      if (n > 0 && step(at, m, n)) {
        done = true;
        keep();
        return;
      }
    }
    reader.begin_ = end;
    keep();
  }
};

// The AVX2 build of the scan (line_reader_avx2.cpp).
void ScanAvx2(LineReader::BlockScan& scan, LineReader& reader);

}  // namespace pithy
