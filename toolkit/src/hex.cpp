// Conversions between texts and numbers: radix text through the C runtime,
// decimal reading, and hexadecimal digits and texts.
#if defined(_MSC_VER) && !defined(_CRT_SECURE_NO_WARNINGS)
#define _CRT_SECURE_NO_WARNINGS  // _itoa is the conversion asked for, not _itoa_s
#endif

#include <cstdlib>
#include <cstring>

#include "toolkit/detail/platform.h"
#include "toolkit/text.h"

namespace toolkit {

void int_to_text(int value, char* buffer, int radix) { _itoa(value, buffer, radix); }

int text_to_int(const char* text) { return std::atoi(text); }

int is_hex_digit(char ch) {
  const char folded = lower_char(ch);
  return (folded >= '0' && folded <= '9') || (folded >= 'a' && folded <= 'f') ? 1 : 0;
}

int is_hex_text(const char* text) {
  const int n = static_cast<int>(std::strlen(text));
  for (int i = 0; i < n; ++i) {
    if (!is_hex_digit(text[i])) return 0;
  }
  return 1;
}

int hex_digit_value(char ch) {
  if (!is_hex_digit(ch)) return -1;
  const char folded = lower_char(ch);
  return folded <= '9' ? folded - '0' : folded - 'a' + 10;
}

int hex_text_value(const char* text) {
  // Unsigned, so that weights, products and the sum wrap modulo 2^32. After
  // the eighth digit from the right the weight wraps to 0, which counts as a
  // fresh start: the weights repeat in cycles of eight digits.
  unsigned int weight = 0;
  unsigned int sum = 0;
  for (int i = static_cast<int>(std::strlen(text)) - 1; i >= 0; --i) {
    const unsigned int digit = static_cast<unsigned int>(hex_digit_value(text[i]));
    if (weight == 0) {
      sum += digit;
      weight = 16;
    } else {
      sum += digit * weight;
      weight *= 16;
    }
  }
  return static_cast<int>(sum);
}

}  // namespace toolkit
