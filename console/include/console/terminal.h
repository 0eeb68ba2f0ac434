// The terminal or console a full-screen program draws on and reads keys from:
// /dev/tty in raw mode on Linux and the like, CONIN$ and CONOUT$ on Windows,
// whatever standard input and output are redirected to. While it is open the
// program has the whole window (the alternate screen). Every way out gives
// the terminal back as it was: closing it, exit, every signal whose default
// action ends the program (faults and a stack overflow included; the program
// still ends as the signal says), an exception that no thread catches,
// abort(), a closed console window. Ctrl+Z (SIGTSTP) gives it back while the
// program is stopped, and while it then runs in the background (bg); once the
// program is in the foreground again (fg) it takes the terminal back and
// next_event reports a resize, so that the program redraws at once.
#ifndef CONSOLE_TERMINAL_H_
#define CONSOLE_TERMINAL_H_

#include <cstddef>
#include <memory>
#include <string>

#include "console/keys.h"

namespace console {

struct terminal_size {
  int rows = 24;
  int columns = 80;
};

struct terminal_event {
  enum class kind { key, resize, timeout, closed };
  kind what = kind::timeout;
  console::key key;  // for kind::key
};

class terminal {
 public:
  // Opens the terminal, enters raw input and the alternate screen. Returns
  // null, leaving everything as it was, when there is no terminal or console
  // to draw on.
  static std::unique_ptr<terminal> open();

  // Gives the terminal back as it was when opened.
  ~terminal();
  terminal(const terminal&) = delete;
  terminal& operator=(const terminal&) = delete;

  // The window's size now, at least one row and one column.
  terminal_size size() const;

  // Sends a frame of UTF-8 text with VT sequences in one write. Returns false
  // when the terminal took not all of it. While the terminal is given back
  // (after Ctrl+Z) the frame is dropped and true returned: the resize that
  // next_event reports on taking it back asks for the whole view again.
  bool write(const std::string& frame);

  // Waits up to `timeout_ms` (negative: without end) for a key or a change
  // of the window's size (also reported after a stop with Ctrl+Z, once the
  // program is in the foreground again, when the whole screen must be drawn
  // again). A stop with Ctrl+Z happens in here; in the background after it
  // no key is read, and a timeout may come early, after 100 ms.
  terminal_event next_event(int timeout_ms);

  // Leaves raw mode and the alternate screen now, as the destructor would;
  // later calls do nothing.
  void restore();

  struct state;

 private:
  explicit terminal(std::unique_ptr<state> opened);
  std::unique_ptr<state> state_;
};

}  // namespace console

#endif  // CONSOLE_TERMINAL_H_
