// The arranger's work on a list: every source line becomes one line of the
// arranged list, "NAME|PATH" for a line with a backslash after its first
// character and an empty line otherwise.
#ifndef ENGINE_ARRANGE_H_
#define ENGINE_ARRANGE_H_

#include <cstddef>

namespace engine {

// Writes the arranged lines of the block [begin, end) (whole lines; the last
// may lack its line break) to `out`, each ended by the platform's line end
// where its source line has a break, and returns the end of what it wrote.
// `out` has room for arrange_engine::output_room(end - begin) bytes and
// engine::copy_slack more. A NUL ends a line's usable text. The block's
// bytes are left as they are.
// Example: "C:\\a\\b.txt\r\nx\n" => "b.txt|C:\\a\\b.txt\n\n" (LF line ends)
char* arrange_block(const char* begin, const char* end, char* out);

// The arranger as an engine for engine::drive_engine.
struct arrange_engine {
  // The arranged form of a block takes at most twice its bytes: a line of
  // n bytes and its break become at most 2n + 1 bytes and a break.
  static std::size_t output_room(std::size_t block_size) { return 2 * block_size; }

  char* operator()(const char* begin, const char* end, char* out) const {
    return arrange_block(begin, end, out);
  }
};

}  // namespace engine

#endif  // ENGINE_ARRANGE_H_
