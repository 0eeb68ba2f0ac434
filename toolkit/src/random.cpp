// Characters drawn from the C library's generator, which the toolkit never seeds.
#include <cstdlib>

#include "toolkit/text.h"

namespace toolkit {

namespace {

// One draw reduced by `bound`: 0..bound-1, or 0..-bound-1 for a negative bound
// (the remainder takes the sign of the never negative draw). A bound of 0 is
// an empty range and yields 0; the draw is taken all the same.
unsigned int draw_below(int bound) {
  const int draw = std::rand();
  return bound == 0 ? 0u : static_cast<unsigned int>(draw % bound);
}

char low_byte(unsigned int value) {
  return static_cast<char>(static_cast<unsigned char>(value & 0xFFu));
}

}  // namespace

char random_char(int bound) { return low_byte(draw_below(bound)); }

char random_char_offset(int bound, int offset) {
  // Unsigned, so that a large offset wraps instead of overflowing.
  return low_byte(draw_below(bound) + static_cast<unsigned int>(offset));
}

void fill_random(char* buffer, int bound, int count) {
  for (int i = 0; i < count; ++i) {
    if (std::rand() % 2 == 1) {
      buffer[i] = random_char(bound);
    } else {
      const int offset = std::rand() % 10;
      buffer[i] = random_char_offset(bound, offset);
    }
  }
}

}  // namespace toolkit
