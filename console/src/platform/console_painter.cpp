// Drawing VT text on a Windows console with console API calls.
#include "console_painter.h"

#include <cstdlib>
#include <cwchar>

namespace console {

// Turns VT text into console API calls. paint scans a frame once, sends plain runs through put to
// write_console, and hands complete CSI sequences to apply, which asks attributes_of for colours.
// Text and sequences take effect in their order in the frame. Only a failed text write reaches the
// caller; failures inside apply go unreported.
bool write_console(HANDLE output, const std::wstring& text) {
  const wchar_t* at = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(left < 32768 ? left : 32768);
    // Zero units written counts as failure, since the loop would otherwise never end.
    if (!WriteConsoleW(output, at, chunk, &written, nullptr) || written == 0) return false;
    at += written;
    left -= written;
  }
  return true;
}

bool console_painter::paint(const std::wstring& text) {
  std::size_t run_start = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] != L'\x1b' || at + 1 >= text.size() || text[at + 1] != L'[') {
      ++at;
      continue;
    }
    // The waiting run goes out first, so that it gets the position and colours from before this
    // sequence.
    if (!put(text, run_start, at)) return false;
    std::size_t end = at + 2;
    while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7e)) ++end;
    // A sequence cut off by the end of the text is dropped, not kept for the next call.
    if (end == text.size()) return true;
    apply(text.substr(at + 2, end - at - 2), text[end]);
    at = end + 1;
    run_start = at;
  }
  return put(text, run_start, text.size());
}

bool console_painter::put(const std::wstring& text, std::size_t from, std::size_t to) {
  if (from >= to) return true;
  return write_console(output_, text.substr(from, to - from));
}

void console_painter::apply(const std::wstring& parameters, wchar_t command) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(output_, &info)) return;
  const SHORT top = info.srWindow.Top;
  switch (command) {
    case L'H': {
      // swscanf leaves what it cannot read untouched, so a bare H means row 1, column 1.
      int row = 1, column = 1;
      swscanf(parameters.c_str(), L"%d;%d", &row, &column);
      // VT counts from 1 within the window, the API from 0 within the buffer: with the window's
      // top at 100, row 2 is 101.
      SetConsoleCursorPosition(output_, COORD{static_cast<SHORT>(info.srWindow.Left + column - 1),
                                              static_cast<SHORT>(top + row - 1)});
      break;
    }
    case L'J': {
      DWORD done = 0;
      const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
      FillConsoleOutputCharacterW(output_, L' ', cells, COORD{0, 0}, &done);
      // Blanks alone would keep the old colours in their cells.
      FillConsoleOutputAttribute(output_, plain_, cells, COORD{0, 0}, &done);
      break;
    }
    case L'K': {
      DWORD done = 0;
      const COORD line_start{0, info.dwCursorPosition.Y};
      FillConsoleOutputCharacterW(output_, L' ', static_cast<DWORD>(info.dwSize.X), line_start,
                                  &done);
      FillConsoleOutputAttribute(output_, plain_, static_cast<DWORD>(info.dwSize.X), line_start,
                                 &done);
      break;
    }
    case L'm':
      SetConsoleTextAttribute(output_, attributes_of(parameters));
      break;
    case L'h':
    case L'l': {
      CONSOLE_CURSOR_INFO cursor;
      // The current settings are read first so that the cursor keeps its size.
      if (parameters == L"?25" && GetConsoleCursorInfo(output_, &cursor)) {
        cursor.bVisible = command == L'h';
        SetConsoleCursorInfo(output_, &cursor);
      }
      break;
    }
    default:
      break;
  }
}

// The console attributes of the SGR parameters the view uses: 0 plain,
// 1 bright, 2 dim, 7 reverse, 33 yellow.
WORD console_painter::attributes_of(const std::wstring& parameters) const {
  // Starts from plain, not from the colours now set, so 0 needs no case.
  WORD foreground = plain_;
  bool reverse = false;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = parameters.find(L';', at);
    // Without a further ';' the count is huge and substr stops at the end.
    const int value = _wtoi(parameters.substr(at, end - at).c_str());
    if (value == 1) foreground |= FOREGROUND_INTENSITY;
    if (value == 2) foreground = FOREGROUND_INTENSITY;
    if (value == 7) reverse = true;
    if (value == 33)
      foreground = (foreground & FOREGROUND_INTENSITY) | FOREGROUND_RED | FOREGROUND_GREEN;
    if (end == std::wstring::npos) break;
    at = end + 1;
  }
  // Plain 0x07 becomes 0x70, black on light grey.
  return reverse ? static_cast<WORD>(foreground << 4) : foreground;
}

}  // namespace console
