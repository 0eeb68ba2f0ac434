// Copying the short pieces of a block that make an output line (a name, a
// path) into an output buffer, sixteen bytes at a time instead of a call to
// memcpy for each, and the buffer the programs' engines collect their
// output in.
#ifndef ENGINE_BLOCK_COPY_H_
#define ENGINE_BLOCK_COPY_H_

#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/output.h"
#include "toolkit/detail/byte_mask.h"

namespace engine {

// The room an output buffer keeps past what it is said to hold, for the
// copies' moves past the end of a piece.
inline constexpr std::size_t copy_slack = 64;

// Copies [from, from + size), a piece of a block that ends at `block_end`,
// to `out` and returns out + size. Where the block goes on far enough, it
// moves sixteen bytes at a time: it may read up to 63 bytes past the piece
// (never past the block) and write as far past its copy, into the slack.
inline char* copy_piece(char* out, const char* from, std::size_t size, const char* block_end) {
#ifdef TOOLKIT_HAVE_SSE2
  // Most names and paths are short: a fixed 64 bytes, without a loop whose
  // end the processor would have to guess.
  if (size <= 64 && block_end - from >= 64) {
    for (int i = 0; i < 64; i += 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
    }
    return out + size;
  }
  if (static_cast<std::size_t>(block_end - from) >= size + 15) {
    for (std::size_t i = 0; i < size; i += 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
    }
    return out + size;
  }
#endif
  std::memcpy(out, from, size);
  return out + size;
}

// Writes the platform's line end at `out` and returns the end of it.
inline char* copy_line_end(char* out) {
  std::memcpy(out, line_end, line_end_size);
  return out + line_end_size;
}

// Copies the text [from, text_end) of a line of the block that ends at
// `block_end`, then the platform's line end. `break_end` is the end of the
// line's own break when that break directly follows the text (null when it
// does not, as after a NUL): when the break already is the platform's line
// end, text and break leave in one copy.
inline char* copy_line(char* out, const char* from, const char* text_end, const char* break_end,
                       const char* block_end) {
  if (break_end != nullptr && static_cast<std::size_t>(break_end - text_end) == line_end_size) {
    return copy_piece(out, from, static_cast<std::size_t>(break_end - from), block_end);
  }
  return copy_line_end(copy_piece(out, from, static_cast<std::size_t>(text_end - from), block_end));
}

// What an engine has written and not yet handed on, in one buffer that grows
// only as far as the largest block's output needs.
class output_buffer {
 public:
  // Where the next at most `size` bytes go; the copies' slack lies behind.
  char* room_for(std::size_t size) {
    const std::size_t needed = size_ + size + copy_slack;
    if (bytes_.size() < needed) bytes_.resize(needed);
    return bytes_.data() + size_;
  }

  // Keeps what was written from room_for's answer up to `end`.
  void keep_until(const char* end) { size_ = static_cast<std::size_t>(end - bytes_.data()); }

  const char* data() const { return bytes_.data(); }
  std::size_t size() const { return size_; }
  void clear() { size_ = 0; }

 private:
  std::vector<char> bytes_;
  std::size_t size_ = 0;
};

}  // namespace engine

#endif  // ENGINE_BLOCK_COPY_H_
