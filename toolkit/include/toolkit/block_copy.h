// Copying the short pieces of a block that make an output line (a name, a
// path) into an output buffer, sixteen bytes at a time instead of a call to
// memcpy for each.
#ifndef TOOLKIT_BLOCK_COPY_H_
#define TOOLKIT_BLOCK_COPY_H_

#include <cstddef>
#include <cstring>

#include "toolkit/byte_mask.h"

namespace toolkit {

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

}  // namespace toolkit

#endif  // TOOLKIT_BLOCK_COPY_H_
