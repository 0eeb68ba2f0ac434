// The status line on Windows: a console gets it through its Unicode output,
// a file or a pipe the bytes as they are.
#include <windows.h>

#include <cstdio>
#include <string>

#include "console/status_line.h"
#include "toolkit/detail/utf8.h"

namespace console {
namespace {

bool stderr_console() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace

bool console_is_own() {
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

bool status_is_terminal() { return stderr_console(); }

int status_columns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) == 0) return 80;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? columns : 80;
}

void write_status(const std::string& text) {
  if (stderr_console()) {
    std::wstring wide;
    toolkit::utf8::append_wtf8_as_utf16(text, &wide);
    DWORD written = 0;
    WriteConsoleW(GetStdHandle(STD_ERROR_HANDLE), wide.data(), static_cast<DWORD>(wide.size()),
                  &written, nullptr);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace console
