// Standard output where the console takes the bytes as they are, but for
// what would act on a terminal.
#include <unistd.h>

#include <iostream>
#include <string>

#include "console/standard_output.h"
#include "console/terminal_text.h"

namespace console {

bool write_standard_output(const char* data, std::size_t size, bool utf8) {
  std::cout.flush();
  if (size == 0) return true;
  const std::string_view lines(data, size);
  if (isatty(STDOUT_FILENO) == 1 && !terminal_lines_unchanged(lines, utf8)) {
    const std::string shown = terminal_lines(lines, utf8);
    return std::fwrite(shown.data(), 1, shown.size(), stdout) == shown.size();
  }
  return std::fwrite(data, 1, size, stdout) == size;
}

}  // namespace console
