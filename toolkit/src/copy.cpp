// Copies of a text, or of a slice of it, into a caller's buffer.
#include <cctype>
#include <cstring>

#include "occurrence.h"
#include "toolkit/text.h"

namespace toolkit {

void copy_text(char* dst, const char* src) { std::strcpy(dst, src); }

void append_text(char* dst, const char* src) { std::strcat(dst, src); }

int text_length(const char* text) { return detail::length_of(text); }

char lower_char(char ch) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
}

}  // namespace toolkit
