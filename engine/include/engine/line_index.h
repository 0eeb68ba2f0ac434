// Where the line feeds, the separators "|" and the possible starts of the
// query stand in a window of a block, one bit per byte, found 64 bytes at a
// time. Walking lines through it costs a few bit operations per line instead
// of a pass over each line for each of those bytes.
#ifndef ENGINE_LINE_INDEX_H_
#define ENGINE_LINE_INDEX_H_

#include <cstddef>
#include <cstdint>

#include "toolkit/detail/byte_mask.h"

namespace engine {

class line_index {
 public:
  static constexpr std::size_t window_size = 16384;

  // The first byte of the query in the form the index looks for: a byte b
  // is a possible start when (b | fold) == want. Without one (the empty
  // query) no starts are indexed.
  struct first_byte {
    bool wanted;
    char fold, want;
  };

  // Indexes [begin, min(begin + window_size, end)). Returns false, and
  // indexes nothing, when that window holds a NUL.
  bool build(const char* begin, const char* end, first_byte first) {
    begin_ = begin;
    end_ = (end - begin) > static_cast<std::ptrdiff_t>(window_size) ? begin + window_size : end;
    const std::size_t size = static_cast<std::size_t>(end_ - begin_);
    const std::size_t whole_chunks = size / 64;
#ifdef TOOLKIT_HAVE_AVX2
    const bool clean = toolkit::cpu_has_avx2() ? index_chunks_avx2(whole_chunks, first)
                                               : index_chunks_sse2(whole_chunks, first);
#else
    const bool clean = index_chunks_sse2(whole_chunks, first);
#endif
    if (!clean) return false;
    std::size_t word = whole_chunks;
    if (64 * word < size) {
      std::uint64_t feeds = 0, separators = 0, starts = 0;
      for (std::size_t i = 0; 64 * word + i < size; ++i) {
        const char ch = begin_[64 * word + i];
        if (ch == '\0') return false;
        feeds |= static_cast<std::uint64_t>(ch == '\n') << i;
        separators |= static_cast<std::uint64_t>(ch == '|') << i;
        starts |= static_cast<std::uint64_t>(first.wanted &&
                                             static_cast<char>(ch | first.fold) == first.want)
                  << i;
      }
      feeds_[word] = feeds;
      separators_[word] = separators;
      starts_[word] = starts;
      ++word;
    }
    words_ = word;
    starts_[word] = 0;
    return true;
  }

  // The end of the indexed window.
  const char* end() const { return end_; }

  // The first line feed, separator or possible query start at or after
  // `from` (inside the window) and before `limit`; null when there is none.
  const char* next_feed(const char* from, const char* limit) const {
    return next(feeds_, from, limit);
  }
  const char* next_separator(const char* from, const char* limit) const {
    return next(separators_, from, limit);
  }
  const char* next_start(const char* from, const char* limit) const {
    return next(starts_, from, limit);
  }

  // True when a possible query start lies in [from, limit), inside the
  // window. Without a branch that depends on the bytes for up to 64 bytes:
  // whether a name holds the query is as good as random.
  bool any_start(const char* from, const char* limit) const {
    const std::size_t length = static_cast<std::size_t>(limit - from);
    if (length == 0) return false;
    if (length > 64) return next_start(from, limit) != nullptr;
    const std::size_t offset = static_cast<std::size_t>(from - begin_);
    const std::size_t word = offset / 64, shift = offset % 64;
    // The 64 bits from `from` on; the word after the window is always 0.
    const std::uint64_t bits = starts_[word] >> shift | (starts_[word + 1] << 1) << (63 - shift);
    return (bits & (~std::uint64_t{0} >> (64 - length))) != 0;
  }

 private:
  static constexpr std::size_t max_words = window_size / 64;

  // Indexes the first `count` whole chunks of the window; false at a NUL.
  // `Chunk` is chunk64 or its AVX2 form.
  template <typename Chunk>
  __attribute__((always_inline)) bool index_chunks(std::size_t count, first_byte first) {
    for (std::size_t word = 0; word < count; ++word) {
      const Chunk chunk(begin_ + 64 * word);
      if (chunk.where('\0') != 0) return false;
      feeds_[word] = chunk.where('\n');
      separators_[word] = chunk.where('|');
      starts_[word] = first.wanted ? chunk.where_folded(first.fold, first.want) : 0;
    }
    return true;
  }

  bool index_chunks_sse2(std::size_t count, first_byte first) {
    return index_chunks<toolkit::chunk64>(count, first);
  }

#ifdef TOOLKIT_HAVE_AVX2
  TOOLKIT_TARGET_AVX2 bool index_chunks_avx2(std::size_t count, first_byte first) {
    return index_chunks<toolkit::chunk64_avx2>(count, first);
  }
#endif

  const char* next(const std::uint64_t* bits, const char* from, const char* limit) const {
    if (from >= limit || from >= end_) return nullptr;
    std::size_t offset = static_cast<std::size_t>(from - begin_);
    std::size_t word = offset / 64;
    std::uint64_t mask = bits[word] & (~std::uint64_t{0} << (offset % 64));
    while (mask == 0) {
      if (++word == words_ || begin_ + 64 * word >= limit) return nullptr;
      mask = bits[word];
    }
    const char* found = begin_ + 64 * word + toolkit::lowest_bit(mask);
    return found < limit ? found : nullptr;
  }

  const char* begin_ = nullptr;
  const char* end_ = nullptr;
  std::size_t words_ = 0;
  std::uint64_t feeds_[max_words];
  std::uint64_t separators_[max_words];
  std::uint64_t starts_[max_words + 1];  // and a last word of 0
};

}  // namespace engine

#endif  // ENGINE_LINE_INDEX_H_
