// The walk over the lines of a block, window by window through a line index:
// the one walk that the searcher's block search and the finder's indexing of
// its list share.
#ifndef ENGINE_LINE_WALK_H_
#define ENGINE_LINE_WALK_H_

#include <cstddef>

#include "engine/arranged_line.h"
#include "engine/line_index.h"

namespace engine {

// A search that scans a block for a query's candidates first switches to the
// walk of a whole window after this many candidates on consecutive lines:
// there nearly every line holds one, and the scan only adds work.
constexpr int dense_hits = 4;

// Walks the lines that start in the window of [line, block_end) that `index`
// covers once built with `first`, and returns where the next line starts
// (the start of a line). Each line that ends with a line feed inside the
// window goes to `at_line(line, feed, parts)`, taken apart through the
// index. A line that the index cannot take apart goes to
// `at_line_alone(line)`, which returns where the next line starts: a line of
// a window that holds a NUL (the index takes none), a line longer than a
// window, and the block's last line without a line feed. A line that only
// runs past the window's end is left to the next window.
// Example: walk_window("a|b\nc|d\n", end, ...) calls at_line for "a|b" and "c|d"
template <typename AtLine, typename AtLineAlone>
__attribute__((always_inline)) inline const char* walk_window(
    const char* line, const char* block_end, line_index& index, line_index::first_byte first,
    AtLine&& at_line, AtLineAlone&& at_line_alone) {
  if (!index.build(line, block_end, first)) {
    const std::size_t left = static_cast<std::size_t>(block_end - line);
    const char* window_end =
        line + (left < line_index::window_size ? left : line_index::window_size);
    while (line < window_end) line = at_line_alone(line);
    return line;
  }
  const char* const window_start = line;
  const char* const window_end = index.end();
  const auto next_separator = [&index](const char* from, const char* limit) {
    return index.next_separator(from, limit);
  };
  while (line < window_end) {
    const char* feed = index.next_feed(line, window_end);
    if (feed == nullptr) {
      if (window_end == block_end || line == window_start) line = at_line_alone(line);
      break;
    }
    at_line(line, feed, split_arranged_line(line, feed, /*at_line_feed=*/true, next_separator));
    line = feed + 1;
  }
  return line;
}

}  // namespace engine

#endif  // ENGINE_LINE_WALK_H_
