// In-place rewrites of a text: blanks, letter case, byte shifts, replacing one
// byte and cutting the text short.
#include <memory>

#include "occurrence.h"
#include "toolkit/ascii.h"
#include "toolkit/text.h"

namespace toolkit {

namespace {

// Adds `amount` modulo 256 to a byte, without signed overflow.
char shifted(char ch, unsigned amount) {
  return static_cast<char>(static_cast<unsigned char>(static_cast<unsigned char>(ch) + amount));
}

}  // namespace

void remove_blanks(char* text) {
  const int n = detail::length_of(text);
  // Taken before the text is touched, so an allocation failure leaves it whole.
  std::unique_ptr<char[]> scratch(new char[n + 1]);
  copy_text(scratch.get(), text);
  int written = 0;
  for (int i = 0; i < n; ++i) {
    if (scratch[i] != ' ') text[written++] = scratch[i];
  }
  text[written] = '\0';
}

void lower_text(char* text) {
  const int n = detail::length_of(text);
  for (int i = 0; i < n; ++i) text[i] = lower_char(text[i]);
}

void upper_text(char* text) {
  const int n = detail::length_of(text);
  for (int i = 0; i < n; ++i) text[i] = ascii_upper(text[i]);
}

// The walks below cover the n bytes measured at the start, even past a byte
// that has just become zero.

void add_to_chars(char* text, int amount) {
  const int n = detail::length_of(text);
  for (int i = 0; i < n; ++i) text[i] = shifted(text[i], static_cast<unsigned>(amount));
}

void subtract_from_chars(char* text, int amount) {
  const int n = detail::length_of(text);
  for (int i = 0; i < n; ++i) text[i] = shifted(text[i], 0u - static_cast<unsigned>(amount));
}

void replace_char(char* text, char from, char to) {
  const int n = detail::length_of(text);
  for (int i = 0; i < n; ++i) {
    if (text[i] == from) text[i] = to;
  }
}

void truncate_at(char* text, int pos) { text[pos] = '\0'; }

}  // namespace toolkit
