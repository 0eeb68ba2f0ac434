// Our own _strupr and _itoa where the C runtime has none.
#include "toolkit/ascii.h"
#include "toolkit/detail/platform.h"

extern "C" char* _strupr(char* text) {
  for (char* p = text; *p != '\0'; ++p) {
    *p = toolkit::ascii_upper(*p);
  }
  return text;
}

extern "C" char* _itoa(int value, char* buffer, int radix) {
  if (radix < 2 || radix > 36) {
    buffer[0] = '\0';
    return buffer;
  }
  static const char digit_chars[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  const unsigned int base = static_cast<unsigned int>(radix);
  const bool negative = radix == 10 && value < 0;
  // Other radixes write the two's-complement pattern, as the Windows runtime
  // does. Negating in unsigned keeps the lowest int well defined.
  const unsigned int pattern = static_cast<unsigned int>(value);
  unsigned int rest = negative ? 0u - pattern : pattern;
  char digits[32];  // enough for 32 binary digits
  int count = 0;
  do {
    digits[count++] = digit_chars[rest % base];
    rest /= base;
  } while (rest != 0);
  char* out = buffer;
  if (negative) *out++ = '-';
  while (count > 0) *out++ = digits[--count];
  *out = '\0';
  return buffer;
}
