// Our own window system where Windows has none: registered classes, windows
// kept in Z order under their parents, and a queue of posted messages for
// every thread.
#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "toolkit/detail/win32_substitute.h"

namespace {

struct message_queue {
  std::deque<MSG> posted;
  bool quit_asked = false;  // by PostQuitMessage; served after the posted messages
  int exit_code = 0;
};

struct window_record {
  std::string class_name;
  WNDPROC procedure = nullptr;
  std::string text;
  HWND parent = nullptr;                 // null for a top-level window
  std::vector<HWND> children;            // top of the Z order first
  std::shared_ptr<message_queue> queue;  // of the thread that created the window
};

// All state sits behind one lock, which is never held while a window procedure
// runs: procedures may call any of these functions again.
struct window_registry {
  std::mutex lock;
  std::map<std::string, WNDPROC> classes;
  std::map<HWND, window_record> windows;
  std::vector<HWND> top_level;  // top of the Z order first
  std::uintptr_t last_handle = 0x10000;
};

window_registry& window_system() {
  static window_registry instance;
  return instance;
}

// The calling thread's queue; a thread that ends drops its own share.
const std::shared_ptr<message_queue>& own_queue() {
  thread_local const std::shared_ptr<message_queue> queue = std::make_shared<message_queue>();
  return queue;
}

window_record* find_window(window_registry& system, HWND handle) {
  auto found = system.windows.find(handle);
  return found == system.windows.end() ? nullptr : &found->second;
}

// The windows of the same level as `window`, top of the Z order first.
std::vector<HWND>& level_of(window_registry& system, const window_record& window) {
  return window.parent == nullptr ? system.top_level : system.windows.at(window.parent).children;
}

// Erases `handle` and its descendants; the caller unlinks it from its level.
void forget(window_registry& system, HWND handle) {
  for (HWND child : system.windows.at(handle).children) forget(system, child);
  system.windows.erase(handle);
}

// Copies at most capacity - 1 characters of `text` and a terminator; returns
// the number of characters copied. Writes nothing when capacity is 0.
std::size_t copy_truncated(const std::string& text, char* buffer, std::size_t capacity) {
  if (capacity == 0) return 0;
  const std::size_t count = std::min(text.size(), capacity - 1);
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return count;
}

WNDPROC procedure_of(HWND handle) {
  window_registry& system = window_system();
  std::lock_guard<std::mutex> hold(system.lock);
  const window_record* window = find_window(system, handle);
  return window == nullptr ? nullptr : window->procedure;
}

}  // namespace

ATOM RegisterClassA(const WNDCLASSA* window_class) {
  if (window_class == nullptr || window_class->lpszClassName == nullptr ||
      window_class->lpfnWndProc == nullptr) {
    return 0;
  }
  window_registry& system = window_system();
  std::lock_guard<std::mutex> hold(system.lock);
  if (!system.classes.emplace(window_class->lpszClassName, window_class->lpfnWndProc).second) {
    return 0;
  }
  return static_cast<ATOM>(0xC000 + system.classes.size());
}

HWND CreateWindowExA(DWORD /*ex_style*/, LPCSTR class_name, LPCSTR window_name, DWORD style,
                     int /*x*/, int /*y*/, int /*width*/, int /*height*/, HWND parent,
                     HMENU /*menu*/, HINSTANCE /*instance*/, LPVOID /*param*/) {
  if (class_name == nullptr) return nullptr;
  window_registry& system = window_system();
  std::lock_guard<std::mutex> hold(system.lock);
  const auto window_class = system.classes.find(class_name);
  if (window_class == system.classes.end()) return nullptr;
  const bool is_child = (style & WS_CHILD) != 0;
  if (is_child && find_window(system, parent) == nullptr) return nullptr;

  const HWND handle = reinterpret_cast<HWND>(++system.last_handle);
  window_record& window = system.windows[handle];
  window.class_name = window_class->first;
  window.procedure = window_class->second;
  window.text = window_name == nullptr ? "" : window_name;
  window.parent = is_child ? parent : nullptr;
  window.queue = own_queue();
  level_of(system, window).push_back(handle);  // below its existing siblings
  return handle;
}

BOOL DestroyWindow(HWND handle) {
  window_registry& system = window_system();
  std::lock_guard<std::mutex> hold(system.lock);
  const window_record* window = find_window(system, handle);
  if (window == nullptr) return 0;
  std::vector<HWND>& level = level_of(system, *window);
  level.erase(std::find(level.begin(), level.end(), handle));
  forget(system, handle);
  return 1;
}

LRESULT DefWindowProcA(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_GETTEXT && message != WM_SETTEXT) return 0;
  window_registry& system = window_system();
  std::lock_guard<std::mutex> hold(system.lock);
  window_record* window = find_window(system, handle);
  if (window == nullptr) return 0;
  if (message == WM_SETTEXT) {
    const char* text = reinterpret_cast<const char*>(lparam);
    window->text = text == nullptr ? "" : text;
    return 1;
  }
  if (lparam == 0) return 0;
  return static_cast<LRESULT>(
      copy_truncated(window->text, reinterpret_cast<char*>(lparam), wparam));
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
  if (procedure_of(window) == nullptr) return 0;
  return static_cast<BOOL>(SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

BOOL BringWindowToTop(HWND handle) {
  window_registry& system = window_system();
  std::lock_guard<std::mutex> hold(system.lock);
  const window_record* window = find_window(system, handle);
  if (window == nullptr) return 0;
  std::vector<HWND>& level = level_of(system, *window);
  const auto at = std::find(level.begin(), level.end(), handle);
  std::rotate(level.begin(), at, at + 1);
  return 1;
}

HWND GetWindow(HWND handle, UINT command) {
  window_registry& system = window_system();
  std::lock_guard<std::mutex> hold(system.lock);
  const window_record* window = find_window(system, handle);
  if (window == nullptr) return nullptr;
  if (command == GW_CHILD) return window->children.empty() ? nullptr : window->children.front();
  const std::vector<HWND>& level = level_of(system, *window);
  if (command == GW_HWNDFIRST) return level.front();
  if (command == GW_HWNDNEXT) {
    const auto below = std::find(level.begin(), level.end(), handle) + 1;
    return below == level.end() ? nullptr : *below;
  }
  return nullptr;
}

int GetClassNameA(HWND handle, LPSTR buffer, int max_count) {
  if (max_count < 1) return 0;
  window_registry& system = window_system();
  std::lock_guard<std::mutex> hold(system.lock);
  const window_record* window = find_window(system, handle);
  if (window == nullptr) return 0;
  return static_cast<int>(
      copy_truncated(window->class_name, buffer, static_cast<std::size_t>(max_count)));
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  const WNDPROC procedure = procedure_of(window);
  return procedure == nullptr ? 0 : procedure(window, message, wparam, lparam);
}

BOOL PostMessageA(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
  window_registry& system = window_system();
  std::lock_guard<std::mutex> hold(system.lock);
  message_queue* queue = own_queue().get();
  if (handle != nullptr) {
    const window_record* window = find_window(system, handle);
    if (window == nullptr) return 0;
    queue = window->queue.get();
  }
  queue->posted.push_back(MSG{handle, message, wparam, lparam, 0, POINT{0, 0}});
  return 1;
}

void PostQuitMessage(int exit_code) {
  window_registry& system = window_system();
  std::lock_guard<std::mutex> hold(system.lock);
  message_queue& queue = *own_queue();
  queue.quit_asked = true;
  queue.exit_code = exit_code;
}

BOOL PeekMessageA(MSG* message, HWND /*window*/, UINT /*first*/, UINT /*last*/, UINT remove) {
  window_registry& system = window_system();
  std::lock_guard<std::mutex> hold(system.lock);
  message_queue& queue = *own_queue();
  const bool take = (remove & PM_REMOVE) != 0;
  if (!queue.posted.empty()) {
    *message = queue.posted.front();
    if (take) queue.posted.pop_front();
    return 1;
  }
  if (queue.quit_asked) {
    *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.exit_code), 0, 0, POINT{0, 0}};
    if (take) queue.quit_asked = false;
    return 1;
  }
  return 0;
}

BOOL TranslateMessage(const MSG* message) {
  if (message->message != WM_KEYDOWN) return 0;
  // Virtual keys A-Z and 0-9 carry the codes of their upper-case characters.
  const WPARAM key = message->wParam;
  WPARAM typed = 0;
  if (key >= 'A' && key <= 'Z') {
    typed = key - 'A' + 'a';
  } else if (key >= '0' && key <= '9') {
    typed = key;
  } else {
    return 0;
  }
  PostMessageA(message->hwnd, WM_CHAR, typed, message->lParam);
  return 1;
}

LRESULT DispatchMessageA(const MSG* message) {
  const WNDPROC procedure = procedure_of(message->hwnd);
  return procedure == nullptr
             ? 0
             : procedure(message->hwnd, message->message, message->wParam, message->lParam);
}
