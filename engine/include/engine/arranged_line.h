// How a line of the arranged list is taken apart: the one rule every program
// that reads the arranged list follows.
//
// Separators "|" at the start of a line are skipped; the name part runs from
// there to the next "|"; the path part is everything after that one "|", up
// to the line's end. A CR right before the line feed belongs to the line
// break, and a NUL ends the line's text: what follows it on that line plays
// no part. A line whose name part reaches its end has no path part.
#ifndef ENGINE_ARRANGED_LINE_H_
#define ENGINE_ARRANGED_LINE_H_

#include <cstring>

#include "toolkit/detail/byte_scan.h"

namespace engine {

// The parts of one line of the arranged list, as pointers into it.
struct arranged_line {
  const char* name;
  const char* name_end;
  const char* path;      // null when the line has no path part
  const char* path_end;  // the path part without the line break

  // True when the line has a path part that is not empty: only such a
  // line is ever written out.
  bool has_path() const { return path != path_end; }
};

// Takes apart the text [line, text_end) of one line. `text_end` is where its
// text stops: its line feed (then `at_line_feed` is true, and a CR before it
// is dropped), a NUL, or the end of the list. `next_separator(from, limit)`
// finds the first "|" in [from, limit), null when there is none: a scan of
// the caller's own, such as a line index that already knows.
// Example: split_arranged_line("||b.txt|C:\\b.txt\r", end, true, ...) =>
//          name "b.txt", path "C:\\b.txt"
template <typename NextSeparator>
arranged_line split_arranged_line(const char* line, const char* text_end, bool at_line_feed,
                                  NextSeparator next_separator) {
  const char* name = line;
  while (name < text_end && *name == '|') ++name;
  const char* name_end = next_separator(name, text_end);
  if (name_end == nullptr) return {name, text_end, nullptr, nullptr};
  const char* path = name_end + 1;
  const char* path_end = text_end;
  if (at_line_feed && path_end > path && path_end[-1] == '\r') --path_end;
  return {name, name_end, path, path_end};
}

// The same, finding the separator with memchr.
inline arranged_line split_arranged_line(const char* line, const char* text_end,
                                         bool at_line_feed) {
  return split_arranged_line(line, text_end, at_line_feed, [](const char* from, const char* limit) {
    return static_cast<const char*>(std::memchr(from, '|', static_cast<std::size_t>(limit - from)));
  });
}

// One line of a block of the arranged list, found from its start.
struct block_line {
  arranged_line parts;
  bool at_line_feed;  // its text ends at its line feed (not at a NUL or the block's end)
  const char* next;   // where the next line starts: past the line feed, or the block's end
};

// Finds the line that starts at `line` in [line, block_end) and takes it
// apart: for a line whose end is not known yet.
// Example: take_line_apart("a|C:\\a\0x\nb|", end) => name "a", path "C:\\a",
//          at_line_feed false, next at "b|"
inline block_line take_line_apart(const char* line, const char* block_end) {
  const char* text_end = toolkit::find_first_of(line, block_end, '\n', '\0');
  const bool at_line_feed = text_end != block_end && *text_end == '\n';
  const char* feed = at_line_feed
                         ? text_end
                         : static_cast<const char*>(std::memchr(
                               text_end, '\n', static_cast<std::size_t>(block_end - text_end)));
  return {split_arranged_line(line, text_end, at_line_feed), at_line_feed,
          feed != nullptr ? feed + 1 : block_end};
}

}  // namespace engine

#endif  // ENGINE_ARRANGED_LINE_H_
