// The console on Windows: CONIN$ and CONOUT$, whatever the standard handles
// are redirected to. Keys come as INPUT_RECORDs (UTF-16 text, resize events);
// frames go out as UTF-16, through the console's VT processing where it has
// it, else drawn with the console API on a screen buffer of their own. The
// console modes and screen found at the start are put back when the
// terminal closes, at exit, on abort(), on an exception that no thread
// catches, and when the console window is closed.
#include <windows.h>

#include <csignal>
#include <cstdlib>
#include <deque>
#include <exception>
#include <string>

#include "console/terminal.h"
#include "console_painter.h"
#include "toolkit/detail/utf8.h"

namespace console {
namespace {

// Not the alternate screen of VT terminals: not every console draws it right
// (wine's does not). The view takes the window and leaves it empty.
// Lines never wrap, so that a row that fills the last line does not scroll.
constexpr char enter_screen[] = "\x1b[?7l\x1b[0m\x1b[H\x1b[2J";
constexpr char leave_screen[] = "\x1b[0m\x1b[H\x1b[2J\x1b[?25h\x1b[?7h";

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif
#ifndef DISABLE_NEWLINE_AUTO_RETURN
#define DISABLE_NEWLINE_AUTO_RETURN 0x0008
#endif

// What giving the console back needs; set while open. Read by the handler
// of console events, which runs on a thread of its own.
struct saved_console {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  HANDLE own_buffer = INVALID_HANDLE_VALUE;  // without VT: the screen the frames go to
  DWORD input_mode = 0;
  DWORD output_mode = 0;
  bool vt = false;
  HANDLE interrupted = nullptr;  // set by Ctrl+C where the console sends it as a signal
  volatile LONG open = 0;
} opened;

std::wstring to_utf16(const std::string& text) {
  std::wstring wide;
  toolkit::utf8::append_wtf8_as_utf16(text, &wide);
  return wide;
}

void give_back() {
  if (InterlockedExchange(&opened.open, 0) == 0) return;
  if (opened.vt) {
    write_console(opened.output, to_utf16(leave_screen));
  } else {
    SetConsoleActiveScreenBuffer(opened.output);
  }
  SetConsoleMode(opened.output, opened.output_mode);
  SetConsoleMode(opened.input, opened.input_mode);
}

// Ctrl+C and Ctrl+Break become the interrupt key, where a console sends them
// as signals although processed input is off (wine's does); every other
// event (CTRL_CLOSE_EVENT for the window closed, logoff, shutdown) gives the
// console back and ends the program.
BOOL WINAPI on_console_event(DWORD event) {
  if ((event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) && opened.open != 0) {
    SetEvent(opened.interrupted);
    return TRUE;
  }
  give_back();
  return FALSE;  // the default handling ends the program
}

void give_back_at_exit() { give_back(); }

// abort(), which skips atexit: the console back, then the default action
// (the runtime reset the handler before calling it).
void on_abort(int number) {
  give_back();
  std::signal(number, SIG_DFL);
  std::raise(number);
}

std::terminate_handler previous_terminate = nullptr;

// An exception that no thread caught: the console back, then what would have
// happened without this handler.
[[noreturn]] void on_terminate() {
  give_back();
  if (previous_terminate != nullptr) previous_terminate();
  std::abort();
}

// Sets the handlers, once; they act only while a terminal is open.
void set_handlers() {
  static bool set = false;
  if (set) return;
  set = true;
  std::atexit(give_back_at_exit);
  std::signal(SIGABRT, on_abort);
  previous_terminate = std::set_terminate(on_terminate);
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

// How often a wait for keys looks at the window's size: a console reports a
// change of its screen buffer, but not one of the window alone.
constexpr DWORD window_poll_ms = 100;

// Wine's console takes VT sequences but redraws a frame that updates only
// some rows wrongly; there the console API draws.
bool runs_under_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace

struct terminal::state {
  std::deque<terminal_event> waiting;  // events read but not yet handed out
  console_key_decoder decoder;
  terminal_size window;  // the window's size when last told
  bool restored = false;
};

namespace {

// True when the window's size differs from the one last told, which it
// becomes.
bool window_changed(const terminal& screen, terminal_size* told) {
  const terminal_size now = screen.size();
  if (now.rows == told->rows && now.columns == told->columns) return false;
  *told = now;
  return true;
}

}  // namespace

std::unique_ptr<terminal> terminal::open() {
  HANDLE input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE output =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD input_mode = 0, output_mode = 0;
  if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE ||
      !GetConsoleMode(input, &input_mode) || !GetConsoleMode(output, &output_mode)) {
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
    if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
    return nullptr;
  }
  // The handlers, and what they give back, are in place before the modes change.
  set_handlers();
  opened.input = input;
  opened.output = output;
  opened.input_mode = input_mode;
  opened.output_mode = output_mode;
  // Keys as they are pressed, Ctrl+C among them; no echo, no quick edit.
  SetConsoleMode(input, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
  opened.vt = !runs_under_wine() && SetConsoleMode(output, output_mode | ENABLE_PROCESSED_OUTPUT |
                                                               ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                                                               DISABLE_NEWLINE_AUTO_RETURN) != 0;
  if (opened.vt) {
    write_console(output, to_utf16(enter_screen));
  } else {
    if (opened.own_buffer == INVALID_HANDLE_VALUE) {
      opened.own_buffer = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                    CONSOLE_TEXTMODE_BUFFER, nullptr);
    }
    // No wrap at the end of a line: a row that fills the last line must
    // not scroll the screen.
    SetConsoleMode(opened.own_buffer, ENABLE_PROCESSED_OUTPUT);
    SetConsoleActiveScreenBuffer(opened.own_buffer);
  }
  if (opened.interrupted == nullptr)
    opened.interrupted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  InterlockedExchange(&opened.open, 1);
  std::unique_ptr<terminal> screen(new terminal(std::make_unique<state>()));
  screen->state_->window = screen->size();
  return screen;
}

terminal::terminal(std::unique_ptr<state> opened) : state_(std::move(opened)) {}

terminal::~terminal() { restore(); }

void terminal::restore() {
  if (state_->restored) return;
  state_->restored = true;
  give_back();
}

terminal_size terminal::size() const {
  CONSOLE_SCREEN_BUFFER_INFO info;
  terminal_size size;
  HANDLE screen = opened.vt ? opened.output : opened.own_buffer;
  if (GetConsoleScreenBufferInfo(screen, &info)) {
    size.rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    size.columns = info.srWindow.Right - info.srWindow.Left + 1;
  }
  if (size.rows < 1) size.rows = 1;
  if (size.columns < 1) size.columns = 1;
  return size;
}

bool terminal::write(const std::string& frame) {
  const std::wstring wide = to_utf16(frame);
  if (opened.vt) return write_console(opened.output, wide);
  return console_painter(opened.own_buffer).paint(wide);
}

terminal_event terminal::next_event(int timeout_ms) {
  std::deque<terminal_event>& waiting = state_->waiting;
  const DWORD start = GetTickCount();
  const terminal_event resized{terminal_event::kind::resize, key{}};
  while (waiting.empty()) {
    if (window_changed(*this, &state_->window)) return resized;
    DWORD wait = window_poll_ms;
    if (timeout_ms >= 0) {
      const DWORD waited = GetTickCount() - start;
      const DWORD left =
          waited >= static_cast<DWORD>(timeout_ms) ? 0 : static_cast<DWORD>(timeout_ms) - waited;
      if (left < wait) wait = left;
    }
    const HANDLE watched[] = {opened.input, opened.interrupted};
    const DWORD ready = WaitForMultipleObjects(2, watched, FALSE, wait);
    if (ready == WAIT_TIMEOUT) {
      const bool expired =
          timeout_ms >= 0 && GetTickCount() - start >= static_cast<DWORD>(timeout_ms);
      if (expired) return window_changed(*this, &state_->window) ? resized : terminal_event{};
      continue;
    }
    if (ready == WAIT_OBJECT_0 + 1) {
      ResetEvent(opened.interrupted);
      return terminal_event{terminal_event::kind::key, key{key_kind::interrupt, std::string()}};
    }
    if (ready != WAIT_OBJECT_0) return terminal_event{terminal_event::kind::closed, key{}};
    INPUT_RECORD records[64];
    DWORD count = 0;
    if (!ReadConsoleInputW(opened.input, records, 64, &count)) {
      return terminal_event{terminal_event::kind::closed, key{}};
    }
    for (DWORD i = 0; i < count; ++i) {
      const INPUT_RECORD& record = records[i];
      if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        state_->window = size();
        waiting.push_back(resized);
        continue;
      }
      if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
      const KEY_EVENT_RECORD& pressed = record.Event.KeyEvent;
      const DWORD state = pressed.dwControlKeyState;
      console_key_event event;
      event.virtual_key = pressed.wVirtualKeyCode;
      event.unit = static_cast<char16_t>(pressed.uChar.UnicodeChar);
      // AltGr is Ctrl and Alt together: a character, not a control key.
      event.ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0 &&
                   (state & RIGHT_ALT_PRESSED) == 0;
      for (WORD repeat = 0; repeat < (pressed.wRepeatCount > 0 ? pressed.wRepeatCount : 1);
           ++repeat) {
        key decoded = state_->decoder.decode(event);
        if (decoded.kind != key_kind::none) {
          waiting.push_back(terminal_event{terminal_event::kind::key, std::move(decoded)});
        }
      }
    }
    if (waiting.empty() && timeout_ms >= 0) return terminal_event{};
  }
  terminal_event next = std::move(waiting.front());
  waiting.pop_front();
  return next;
}

}  // namespace console
