// The input and output modes of the console.
#include <windows.h>

#include <cstdio>

#include "terminal_modes.h"

namespace {

// Opens a console device by name and reads its mode, closing the handle whether or not that
// worked; terminal_modes() needs both devices to answer, even with standard streams redirected.
bool console_mode(const wchar_t* name, DWORD* mode) {
  HANDLE handle =
      CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool read = GetConsoleMode(handle, mode) != 0;
  CloseHandle(handle);
  return read;
}

}  // namespace

std::string terminal_modes() {
  DWORD input = 0, output = 0;
  if (!console_mode(L"CONIN$", &input) || !console_mode(L"CONOUT$", &output)) return "none";
  // Two 32-bit modes take at most 8 digits each, 30 characters with the labels.
  char text[64];
  std::snprintf(text, sizeof text, "input %lx output %lx", static_cast<unsigned long>(input),
                static_cast<unsigned long>(output));
  return text;
}
