// Standard output on Windows: the bytes go straight to the handle in one
// write, and Unicode text reaches a real console through its wide-character
// output; a console gets no character that would act on it.
#include <windows.h>

#include <iostream>
#include <string>
#include <vector>

#include "console/standard_output.h"
#include "console/terminal_text.h"
#include "toolkit/detail/utf8.h"

namespace console {
namespace {

// Bytes per write to a real console, which older systems refuse in larger
// pieces; a UTF-8 sequence is never cut. Files and pipes take any piece.
constexpr std::size_t console_chunk = 16384;
constexpr std::size_t file_chunk = std::size_t{1} << 30;

bool write_all(HANDLE out, const char* data, std::size_t size, std::size_t chunk) {
  while (size > 0) {
    const DWORD wanted = static_cast<DWORD>(size > chunk ? chunk : size);
    DWORD written = 0;
    if (!WriteFile(out, data, wanted, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

// The length of the longest prefix of [data, data + size) that ends on a
// whole UTF-8 sequence, when size exceeds `limit`: at most `limit` bytes.
std::size_t whole_sequences(const char* data, std::size_t size, std::size_t limit) {
  if (size <= limit) return size;
  std::size_t cut = limit;
  // Step back over at most three continuation bytes to the start of a sequence.
  for (int i = 0; i < 3 && toolkit::utf8::is_continuation(data[cut]); ++i) --cut;
  return cut;
}

bool write_console_utf8(HANDLE console, const char* data, std::size_t size) {
  std::wstring wide;
  while (size > 0) {
    const std::size_t take = whole_sequences(data, size, console_chunk);
    // A byte that is no character shows as U+FFFD.
    wide.clear();
    toolkit::utf8::append_wtf8_as_utf16(std::string_view(data, take), &wide);
    const int count = static_cast<int>(wide.size());
    for (int done = 0; done < count;) {
      DWORD written = 0;
      if (!WriteConsoleW(console, wide.data() + done, static_cast<DWORD>(count - done), &written,
                         nullptr) ||
          written == 0) {
        return false;
      }
      done += static_cast<int>(written);
    }
    data += take;
    size -= take;
  }
  return true;
}

}  // namespace

bool write_standard_output(const char* data, std::size_t size, bool utf8) {
  std::cout.flush();
  std::fflush(stdout);
  if (size == 0) return true;
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  if (GetConsoleMode(out, &mode) == 0) return write_all(out, data, size, file_chunk);
  const std::string_view lines(data, size);
  std::string shown;
  if (!terminal_lines_unchanged(lines, utf8)) {
    shown = terminal_lines(lines, utf8);
    data = shown.data();
    size = shown.size();
  }
  if (utf8) return write_console_utf8(out, data, size);
  return write_all(out, data, size, console_chunk);
}

}  // namespace console
