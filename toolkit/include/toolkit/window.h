// Window helpers: work off the calling thread's message queue and look among a
// window's direct children for one whose class name or window text contains a
// given text.
//
// On Windows they use user32 itself. Elsewhere the toolkit brings a small
// window system of its own with the same names (toolkit/win32_substitute.h),
// so code written against these helpers compiles unchanged on both.
//
// Texts are zero-terminated 8-bit texts in the system code page. The finders
// fetch at most 500 characters, the terminator included, so only the first 499
// characters of a class name or window text take part in the comparison. A
// window whose class name or text cannot be fetched compares as the empty
// text. Nothing is allocated and no state carries over between calls.
//
// Example:
//   HWND ok = toolkit::find_child_by_text(dialog, "OK");   // the "OK" button
//   while (toolkit::dispatch_pending_messages() == 0) { /* do other work */ }

#ifndef TOOLKIT_WINDOW_H_
#define TOOLKIT_WINDOW_H_

#ifdef _WIN32
#include <windows.h>
#else
#include "toolkit/detail/win32_substitute.h"
#endif

namespace toolkit {

// Takes every pending message of the calling thread (of its windows and of the
// thread itself) out of the queue, translates key messages into character
// messages and hands each to its window procedure, until the queue is empty or
// a WM_QUIT message comes up. Messages posted while it runs are worked off in
// the same call. Never waits for a message.
// Returns 0 when the queue ran empty, or the non-zero result of PeekMessageA
// when it stopped at WM_QUIT: the quit message is taken out of the queue but
// neither translated nor dispatched, and whatever follows it stays pending.
int dispatch_pending_messages();

// The first direct child of `parent`, from the top of the Z order down, whose
// class name contains `text` (letter case significant); null when none does,
// when `parent` has no child or is no window. Grandchildren are not examined.
// The empty text matches the topmost child. `text` is not null.
// Example: find_child_by_class(dialog, "Edit") => the topmost edit field
HWND find_child_by_class(HWND parent, const char* text);

// As find_child_by_class, comparing each child's window text, which the child
// itself answers to WM_GETTEXT; the call waits for each child's thread to
// answer in turn.
// Example: find_child_by_text(dialog, "Cancel") => the "Cancel" button
HWND find_child_by_text(HWND parent, const char* text);

}  // namespace toolkit

#endif  // TOOLKIT_WINDOW_H_
