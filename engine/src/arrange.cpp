#include "engine/arrange.h"

#include <cstring>

#include "engine/block_copy.h"
#include "toolkit/detail/byte_mask.h"
#include "toolkit/detail/byte_scan.h"
#include "toolkit/lines.h"

namespace engine {
namespace {

// Writes the arranged form of one line: [line, text_end) is its usable text
// and `backslash` the last backslash in it (null when there is none). A line
// whose last backslash is missing or at position 0 has no entry. `break_end`
// is as for engine::copy_line. Always inlined: the chunk loop calls it for
// every line.
__attribute__((always_inline)) inline char* put_line(char* out, const char* line,
                                                     const char* text_end, const char* backslash,
                                                     bool has_break, const char* break_end,
                                                     const char* block_end) {
  if (backslash == nullptr || backslash == line) {
    return has_break ? copy_line_end(out) : out;
  }
  out =
      copy_piece(out, backslash + 1, static_cast<std::size_t>(text_end - backslash - 1), block_end);
  *out++ = '|';
  return has_break ? copy_line(out, line, text_end, break_end, block_end)
                   : copy_piece(out, line, static_cast<std::size_t>(text_end - line), block_end);
}

// The plain way, line by line, for any bytes at all: a NUL ends a line's text.
char* arrange_lines(const char* begin, const char* end, char* out) {
  toolkit::line_view line;
  while (toolkit::next_line(&begin, end, &line)) {
    const void* nul =
        std::memchr(line.begin, '\0', static_cast<std::size_t>(line.end - line.begin));
    const char* text_end = nul != nullptr ? static_cast<const char*>(nul) : line.end;
    const char* break_end = (line.has_break && nul == nullptr) ? begin : nullptr;
    out = put_line(out, line.begin, text_end, toolkit::find_last_byte(line.begin, text_end, '\\'),
                   line.has_break, break_end, end);
  }
  return out;
}

// How far the chunks took a block: the start of the first line not yet
// arranged, and the end of the output.
struct progress {
  const char* line;
  char* out;
};

// Sixty-four bytes at a time, the line feeds and backslashes are found
// together, so each line costs a few bit operations and two copies. Stops
// before a chunk that holds a NUL, and before the last part of the block
// that is shorter than a chunk. `Chunk` is chunk64 or its AVX2 form.
template <typename Chunk>
__attribute__((always_inline)) inline progress arrange_chunks(const char* begin, const char* end,
                                                              char* out) {
  const char* line = begin;         // start of the current line
  const char* backslash = nullptr;  // its last backslash so far
  for (const char* at = begin; end - at >= 64; at += 64) {
    const Chunk chunk(at);
    if (chunk.where('\0') != 0) break;
    std::uint64_t feeds = chunk.where('\n');
    std::uint64_t backslashes = chunk.where('\\');
    for (; feeds != 0; feeds &= feeds - 1) {
      const int feed_bit = toolkit::lowest_bit(feeds);
      const std::uint64_t before_feed = backslashes & ((std::uint64_t{1} << feed_bit) - 1);
      if (before_feed != 0) backslash = at + toolkit::highest_bit(before_feed);
      backslashes &= ~before_feed;
      const char* feed = at + feed_bit;
      const char* text_end = (feed > line && feed[-1] == '\r') ? feed - 1 : feed;
      out =
          put_line(out, line, text_end, backslash, /*has_break=*/true, /*break_end=*/feed + 1, end);
      line = feed + 1;
      backslash = nullptr;
    }
    if (backslashes != 0) backslash = at + toolkit::highest_bit(backslashes);
  }
  return {line, out};
}

progress arrange_chunks_sse2(const char* begin, const char* end, char* out) {
  return arrange_chunks<toolkit::chunk64>(begin, end, out);
}

#ifdef TOOLKIT_HAVE_AVX2
TOOLKIT_TARGET_AVX2 progress arrange_chunks_avx2(const char* begin, const char* end, char* out) {
  return arrange_chunks<toolkit::chunk64_avx2>(begin, end, out);
}
#endif

}  // namespace

char* arrange_block(const char* begin, const char* end, char* out) {
#ifdef TOOLKIT_HAVE_AVX2
  const progress done = toolkit::cpu_has_avx2() ? arrange_chunks_avx2(begin, end, out)
                                                : arrange_chunks_sse2(begin, end, out);
#else
  const progress done = arrange_chunks_sse2(begin, end, out);
#endif
  return arrange_lines(done.line, end, done.out);
}

}  // namespace engine
