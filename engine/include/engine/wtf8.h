// WTF-8 paths handed to Windows: the UTF-16 they stand for. Windows only
// (defined in src/platform/folder_reader_windows.cpp).
#ifndef ENGINE_WTF8_H_
#define ENGINE_WTF8_H_

#include <string>

namespace engine {

// The UTF-16 form of WTF-8 `text` (UTF-8 that may also carry a surrogate
// without its partner, as the lister writes such names); a byte that starts
// no character becomes U+FFFD.
// Example: from_wtf8("C:\\\xC3\x9C") => L"C:\\\u00DC"
std::wstring from_wtf8(const std::string& text);

}  // namespace engine

#endif  // ENGINE_WTF8_H_
