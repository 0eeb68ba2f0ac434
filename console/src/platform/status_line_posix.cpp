// The status line on POSIX systems: standard error as it is.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

#include "console/status_line.h"

namespace console {

bool console_is_own() { return false; }

bool status_is_terminal() { return isatty(STDERR_FILENO) == 1; }

int status_columns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

void write_status(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace console
