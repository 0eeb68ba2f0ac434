// Lines written to standard output, made safe for a terminal or console
// that shows them.
#ifndef CONSOLE_STANDARD_OUTPUT_H_
#define CONSOLE_STANDARD_OUTPUT_H_

#include <cstddef>

namespace console {

// Writes the lines [data, data + size) to standard output as they are. When
// standard output is a terminal or console, it gets them as terminal_lines
// makes them (terminal_text.h; `utf8`: the lines are Unicode), so that no
// name acts on it; when `utf8` is set and it is a Windows console, the text
// is shown through the console's Unicode output, so that names outside the
// console's code page read right. A redirected standard output always gets
// the bytes. Returns false when a write failed. Flushes std::cout and stdout
// first.
bool write_standard_output(const char* data, std::size_t size, bool utf8);

}  // namespace console

#endif  // CONSOLE_STANDARD_OUTPUT_H_
