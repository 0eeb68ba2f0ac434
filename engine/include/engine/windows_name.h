// Names written as Windows can hold them: the characters Windows forbids in
// a name, which Linux allows, written as the private-use stand-ins WSL shows
// them under to Windows.
#ifndef ENGINE_WINDOWS_NAME_H_
#define ENGINE_WINDOWS_NAME_H_

#include <cstddef>
#include <string>

namespace engine {

// Appends name [name, name + size) to *out, each of \ : * ? " < > | in it
// written as U+F000 plus the character (U+F07C for |, U+F05C for \), every
// other byte as it is. Returns whether any character was so written.
// Example: append_windows_name("a|b", 3, &out) => true, out gains "a\uF07Cb"
bool append_windows_name(const char* name, std::size_t size, std::string* out);

}  // namespace engine

#endif  // ENGINE_WINDOWS_NAME_H_
