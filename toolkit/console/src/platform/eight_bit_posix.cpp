// An 8-bit path on Linux and the like: no code page is known, so it reads as
// UTF-8 where it is, as the terminal shows it.
#include "toolkit/detail/eight_bit.h"

namespace toolkit {

std::vector<utf8::character> eight_bit_characters(std::string_view path) {
  return utf8::characters(path);
}

}  // namespace toolkit
