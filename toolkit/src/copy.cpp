// Copies of a text, or of a slice of it, into a caller's buffer.
#include <cstring>

#include "occurrence.h"
#include "toolkit/ascii.h"
#include "toolkit/text.h"

namespace toolkit {

void copy_text(char* dst, const char* src) { std::strcpy(dst, src); }

void append_text(char* dst, const char* src) { std::strcat(dst, src); }

int text_length(const char* text) { return detail::length_of(text); }

// The C locale's tolower, as ascii.h has it, so that a locale set by the host
// program cannot make a byte above 127 fold.
char lower_char(char ch) { return ascii_lower(ch); }

void copy_first(const char* src, char* dst, int count) {
  int written = 0;
  for (; written < count; ++written) dst[written] = src[written];
  dst[written] = '\0';
}

void copy_range(const char* src, char* dst, int from, int to) {
  int written = 0;
  for (int i = from; i < to; ++i) dst[written++] = src[i];
  dst[written] = '\0';
}

void copy_without_char(const char* src, char* dst, char ch) {
  const int n = detail::length_of(src);
  int written = 0;
  for (int i = 0; i < n; ++i) {
    if (src[i] != ch) dst[written++] = src[i];
  }
  dst[written] = '\0';
}

void copy_reversed(const char* src, char* dst) {
  const int n = detail::length_of(src);
  for (int i = 0; i < n; ++i) dst[i] = src[n - 1 - i];
  dst[n] = '\0';
}

void copy_head_tail(const char* src, char* head, int count, char* tail, int pos) {
  copy_first(src, head, count);
  copy_from(src, tail, pos);
}

void copy_skipping_runs(const char* src, char* dst, char stop, char restart) {
  const int n = detail::length_of(src);
  bool keep = true;
  int written = 0;
  for (int i = 0; i < n; ++i) {
    const char ch = src[i];
    if (ch == stop) keep = false;
    if (ch == restart) keep = true;
    if (keep) dst[written++] = ch;
  }
  dst[written] = '\0';
}

void strip_semicolon_runs(const char* src, char* dst) { copy_skipping_runs(src, dst, ';', '\n'); }

}  // namespace toolkit
