// Linux names written with WSL's stand-ins for the characters Windows
// forbids in a name.
#include "engine/windows_name.h"

#include <algorithm>

#include "toolkit/detail/utf8.h"

namespace engine {
namespace {

constexpr char forbidden[] = "\\:*?\"<>|";
constexpr char32_t stand_in_base = 0xF000;

}  // namespace

bool append_windows_name(const char* name, std::size_t size, std::string* out) {
  bool rewritten = false;
  const char* end = name + size;
  for (const char* at = name; at < end;) {
    const char* next = std::find_first_of(at, end, forbidden, forbidden + sizeof forbidden - 1);
    out->append(at, next);
    if (next == end) break;
    toolkit::utf8::append(stand_in_base + static_cast<unsigned char>(*next), out);
    rewritten = true;
    at = next + 1;
  }
  return rewritten;
}

}  // namespace engine
