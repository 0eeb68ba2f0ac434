// The settings of the terminal or console a program runs in, as text, for
// tests to compare before and after a program that takes it.
#ifndef TESTS_E2E_TERMINAL_MODES_H_
#define TESTS_E2E_TERMINAL_MODES_H_

#include <string>

// The termios settings of /dev/tty, or the input and output modes of the
// Windows console (CONIN$, CONOUT$), in hexadecimal; "none" without one.
// Example: terminal_modes() => "input 1f7 output 3" (Windows)
std::string terminal_modes();

#endif  // TESTS_E2E_TERMINAL_MODES_H_
