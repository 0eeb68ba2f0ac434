// Window helpers over the platform's window functions.
#include "toolkit/window.h"

#include <cstring>

namespace toolkit {
namespace {

// Characters fetched of a class name or window text, the terminator included.
constexpr int fetch_limit = 500;

using name_fetcher = void (*)(HWND window, char* buffer);

void fetch_class_name(HWND window, char* buffer) { GetClassNameA(window, buffer, fetch_limit); }

void fetch_window_text(HWND window, char* buffer) {
  SendMessageA(window, WM_GETTEXT, fetch_limit, reinterpret_cast<LPARAM>(buffer));
}

// The child at the top of the parent's Z order; null when there is none.
HWND topmost_child(HWND parent) {
  const HWND child = GetWindow(parent, GW_CHILD);
  return child == nullptr ? nullptr : GetWindow(child, GW_HWNDFIRST);
}

HWND find_child(HWND parent, const char* text, name_fetcher fetch) {
  char name[fetch_limit];
  for (HWND child = topmost_child(parent); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    // A window that leaves the buffer alone compares as the empty text, and
    // one that fills it without a terminator is cut at the limit.
    name[0] = '\0';
    fetch(child, name);
    name[fetch_limit - 1] = '\0';
    if (std::strstr(name, text) != nullptr) return child;
  }
  return nullptr;
}

}  // namespace

int dispatch_pending_messages() {
  MSG message;
  for (;;) {
    const BOOL taken = PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
    if (!taken) return 0;
    if (message.message == WM_QUIT) return taken;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

HWND find_child_by_class(HWND parent, const char* text) {
  return find_child(parent, text, fetch_class_name);
}

HWND find_child_by_text(HWND parent, const char* text) {
  return find_child(parent, text, fetch_window_text);
}

}  // namespace toolkit
