// Drawing VT text on a Windows console without VT processing (wine's): the
// few sequences the finder's view writes become console API calls.
#ifndef CONSOLE_PAINTER_H_
#define CONSOLE_PAINTER_H_

#include <windows.h>

#include <string>

namespace console {

// Writes all of `text` to the console `output` with WriteConsoleW. Returns
// false when the console took not all of it.
bool write_console(HANDLE output, const std::wstring& text);

// Paints frames on one console screen buffer.
// Example: console_painter(buffer).paint(L"\x1b[2;1H\x1b[7mplan.txt\x1b[0m")
//          writes "plan.txt" reversed at the start of the second row.
class console_painter {
 public:
  explicit console_painter(HANDLE output) : output_(output) {}

  // Writes `text`: its characters as they are, its CSI sequences for the
  // cursor position (H), clearing the screen (J) and the line (K), colours
  // (m: 0 plain, 1 bright, 2 dim, 7 reverse, 33 yellow) and showing the
  // cursor (?25h, ?25l) as console calls; other sequences are skipped.
  // Returns false when the console took not all of the text.
  bool paint(const std::wstring& text);

 private:
  bool put(const std::wstring& text, std::size_t from, std::size_t to);
  void apply(const std::wstring& parameters, wchar_t command);
  WORD attributes_of(const std::wstring& parameters) const;

  HANDLE output_;
  WORD plain_ = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
};

}  // namespace console

#endif  // CONSOLE_PAINTER_H_
