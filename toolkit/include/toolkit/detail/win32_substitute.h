// A small window system with the Windows names, for platforms without one.
//
// It holds what the window helpers (toolkit/window.h) and their users' tests
// rely on, with the behaviour of the Windows window functions of the same
// names:
//  - Window classes: a name and a window procedure.
//  - Windows: top-level windows and child windows (WS_CHILD) with a class and
//    a window text. The children of a window are kept in Z order; a new window
//    goes below its existing siblings, BringWindowToTop moves one to the top.
//    DestroyWindow destroys a window together with all its descendants.
//  - Messages: SendMessageA calls the window procedure at once, on the calling
//    thread. Each thread has its own queue of posted messages; WM_QUIT from
//    PostQuitMessage comes up only once no posted message is left.
//
// Not provided: painting, input devices, sizes and positions, owner windows,
// the messages Windows sends on creation and destruction, waiting for
// messages, and sending to another thread (a sent message is handled on the
// sender's thread). Handles are never reused, so a destroyed window's handle
// stays invalid.
//
// It defines no macro but its include guard: the calling-convention markers
// WINAPI and CALLBACK mean nothing here, so code that also builds on Windows
// and writes `LRESULT CALLBACK procedure(...)` defines CALLBACK as empty
// itself where _WIN32 is not defined.
#ifndef TOOLKIT_DETAIL_WIN32_SUBSTITUTE_H_
#define TOOLKIT_DETAIL_WIN32_SUBSTITUTE_H_

#include <cstdint>

using BOOL = int;
using UINT = unsigned int;
using ATOM = unsigned short;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;

struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
struct HMENU__;
using HMENU = HMENU__*;

// Message numbers.
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_APP = 0x8000;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_CHILD = 0x40000000;

// PeekMessageA: take the message out of the queue.
constexpr UINT PM_REMOVE = 0x0001;

// GetWindow: which window to answer.
constexpr UINT GW_HWNDFIRST = 0;  // the topmost window of the same level
constexpr UINT GW_HWNDNEXT = 2;   // the window below, at the same level
constexpr UINT GW_CHILD = 5;      // the child at the top of the Z order

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Only the members this window system uses; Windows' record has more.
struct WNDCLASSA {
  WNDPROC lpfnWndProc;
  LPCSTR lpszClassName;
};

struct POINT {
  LONG x;
  LONG y;
};

// A queued message. `time` and `pt` are left 0.
struct MSG {
  HWND hwnd;  // null for a message to the thread itself
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

extern "C" {

// Registers a class under lpszClassName (compared exactly) with the window
// procedure lpfnWndProc. Returns a non-zero atom, or 0 when a member is null or
// the name is taken.
ATOM RegisterClassA(const WNDCLASSA* window_class);

// Creates a window of a registered class with `window_name` (null: empty) as
// its text. With WS_CHILD in `style` it becomes the child of `parent`, which
// must be a window; otherwise it is a top-level window and `parent` is
// ignored. It goes below its existing siblings. Returns null when the class is
// unknown or a child has no valid parent. Position, size, menu, instance and
// `param` are accepted and ignored; no message is sent.
HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param);

// Destroys `window` and all its descendants, whose handles become invalid,
// and returns 1; 0 when `window` is no window.
BOOL DestroyWindow(HWND window);

// The default answers: WM_GETTEXT copies at most wparam - 1 characters of the
// window text and a terminator to the buffer at lparam and returns the number
// of characters copied (0, writing nothing, when wparam is 0); WM_SETTEXT
// takes the text at lparam (null: empty) and returns 1. Every other message
// gives 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Sends WM_SETTEXT with `text` to the window and returns the answer; 0 when
// `window` is no window.
BOOL SetWindowTextA(HWND window, LPCSTR text);

// Moves `window` to the top of the Z order of its siblings and returns 1; 0
// when it is no window.
BOOL BringWindowToTop(HWND window);

// The window in relation `command` (GW_CHILD, GW_HWNDFIRST, GW_HWNDNEXT) to
// `window`; null when there is none, when `window` is no window or the
// command is another one.
HWND GetWindow(HWND window, UINT command);

// Copies at most max_count - 1 characters of the window's class name and a
// terminator into `buffer`; returns the number copied. 0, writing nothing,
// when `window` is no window or max_count < 1.
int GetClassNameA(HWND window, LPSTR buffer, int max_count);

// Calls the window procedure with the message at once, on the calling thread,
// and returns its result; 0 when `window` is no window.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Appends the message to the queue of the thread that created `window`, or to
// the calling thread's queue when `window` is null. 0 when `window` is
// neither null nor a window.
BOOL PostMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Asks for a WM_QUIT message with `exit_code` as its wParam on the calling
// thread's queue; it comes up once no posted message is left before it.
void PostQuitMessage(int exit_code);

// Copies the calling thread's next message into `message`, taking it out of
// the queue when `remove` holds PM_REMOVE, and returns 1. Returns 0 at once,
// leaving `message` alone, when nothing is pending. Only the form without filters is
// supported: `window` null, `first` and `last` 0; other values are ignored.
BOOL PeekMessageA(MSG* message, HWND window, UINT first, UINT last, UINT remove);

// For a WM_KEYDOWN of the keys A to Z or 0 to 9, posts WM_CHAR with the
// character they type without a shift key (a to z, 0 to 9) to the same window
// and returns 1; 0 for every other message.
BOOL TranslateMessage(const MSG* message);

// Calls the procedure of message->hwnd with the message and returns its
// result; 0 for a message to the thread itself or to no window.
LRESULT DispatchMessageA(const MSG* message);

}  // extern "C"

#endif  // TOOLKIT_DETAIL_WIN32_SUBSTITUTE_H_
