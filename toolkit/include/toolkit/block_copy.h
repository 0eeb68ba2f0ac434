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
// copies' last sixteen-byte move.
inline constexpr std::size_t copy_slack = 16;

// Copies [from, from + size), a piece of a block that ends at `block_end`,
// to `out` and returns out + size. When 15 bytes of the block follow the
// piece, it moves sixteen bytes at a time: it may read up to 15 bytes past
// the piece (never past the block) and write up to 15 bytes past its copy,
// into the slack.
inline char* copy_piece(char* out, const char* from, std::size_t size, const char* block_end) {
#ifdef TOOLKIT_HAVE_SSE2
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
