// The status line of a long run: where it goes (standard error), whether it
// may be redrawn there, and whether the console window is the program's own.
// One implementation per platform (src/platform/).
#ifndef CONSOLE_STATUS_LINE_H_
#define CONSOLE_STATUS_LINE_H_

#include <string>

namespace console {

// Whether standard error is a terminal or console, where a progress line
// may be redrawn.
bool status_is_terminal();

// The columns of the terminal or console standard error shows; 80 when it
// cannot be told.
int status_columns();

// Writes UTF-8 `text` to standard error (through the console's Unicode
// output on a Windows console, so that every name reads right).
void write_status(const std::string& text);

// Whether the program runs in a console window made for it alone (Windows:
// started by a double click), which closes as soon as the program ends.
bool console_is_own();

}  // namespace console

#endif  // CONSOLE_STATUS_LINE_H_
