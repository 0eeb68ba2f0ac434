// Paths as the engine's Windows calls hand them to the system: WTF-8 turned
// into UTF-16, made full with the prefix that lifts the length limit.
#ifndef ENGINE_PLATFORM_WINDOWS_PATH_H_
#define ENGINE_PLATFORM_WINDOWS_PATH_H_

#include <windows.h>

#include <string>

#include "toolkit/detail/utf8.h"

namespace engine {

// The UTF-16 that WTF-8 `text` stands for. The names here come from the
// system or the lister's own texts, so a byte that is no character (shown as
// U+FFFD) means nothing worse than a name that is not found.
inline std::wstring from_wtf8(const std::string& text) {
  std::wstring wide;
  toolkit::utf8::append_wtf8_as_utf16(text, &wide);
  return wide;
}

// The full path of `path` with the prefix that lifts the length limit.
inline std::wstring full_path(const std::wstring& path) {
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  std::wstring full(needed, L'\0');
  const DWORD got = needed == 0 ? 0 : GetFullPathNameW(path.c_str(), needed, &full[0], nullptr);
  if (got == 0 || got >= needed) return path;
  full.resize(got);
  if (full.compare(0, 4, L"\\\\?\\") == 0) return full;
  if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace engine

#endif  // ENGINE_PLATFORM_WINDOWS_PATH_H_
