// An 8-bit path on Linux and the like: no code page is known, so it reads as
// UTF-8 where it is, as the terminal shows it.
#include "console/eight_bit.h"

namespace console {

std::vector<toolkit::utf8::character> eight_bit_characters(std::string_view path) {
  return toolkit::utf8::characters(path);
}

}  // namespace console
