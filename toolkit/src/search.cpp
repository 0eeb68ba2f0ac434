// The read-only search layer: patterns and single bytes found forward,
// backward and within ranges, counts, and the equality and containment tests.
#include <cstring>
#include <memory>
#include <string>

#include "occurrence.h"
#include "toolkit/text.h"

namespace toolkit {

// Bounds below are built in `long long` so that pos+1 or to-1 never overflows;
// the walks clamp them to the text.

int find_first(const char* text, const char* pattern) {
  const detail::pattern_search search(text, pattern);
  return search.up(0, search.n - 1LL);
}

int find_next(int pos, const char* text, const char* pattern) {
  const detail::pattern_search search(text, pattern);
  return search.up(pos + 1LL, search.n - 1LL);
}

int find_previous(int pos, const char* text, const char* pattern) {
  const detail::pattern_search search(text, pattern);
  return search.down(pos - 1LL, 1);
}

int find_first_in_range(int from, int to, const char* text, const char* pattern) {
  return detail::pattern_search(text, pattern).up(from, to - 1LL);
}

int find_last_in_range(int from, int to, const char* text, const char* pattern) {
  return detail::pattern_search(text, pattern).down(from, to + 1LL);
}

int count_occurrences(const char* text, const char* pattern) {
  const detail::pattern_search search(text, pattern);
  const long long last = search.n - 1LL;
  int count = 0;
  for (int i = search.up(0, last); i != -1; i = search.up(i + 1LL, last)) ++count;
  return count == 0 ? -1 : count;
}

// The byte searches only measure the text as far as their walk may reach, so
// a range near the start of a long text stays cheap.

int find_first_char(const char* text, char ch) {
  const int n = detail::length_of(text);
  return detail::walk_up(0, n - 1LL, n, [&](int i) { return text[i] == ch; });
}

int find_next_char(int pos, const char* text, char ch) {
  const int n = detail::length_of(text);
  return detail::walk_up(pos + 1LL, n - 1LL, n, [&](int i) { return text[i] == ch; });
}

int find_last_char(const char* text, char ch) {
  const int n = detail::length_of(text);
  return detail::walk_down(n, 1, n, [&](int i) { return text[i] == ch; });
}

int find_previous_char(int pos, const char* text, char ch) {
  const long long first = pos - 1LL;
  const int n = detail::length_up_to(text, first);
  return detail::walk_down(first, 1, n, [&](int i) { return text[i] == ch; });
}

int find_first_char_in_range(const char* text, int low, int high, char ch) {
  const long long last = high - 1LL;
  const int n = detail::length_up_to(text, last);
  return detail::walk_up(low, last, n, [&](int i) { return text[i] == ch; });
}

int find_last_char_in_range(const char* text, int low, int high, char ch) {
  const int n = detail::length_up_to(text, high);
  return detail::walk_down(high, low + 1LL, n, [&](int i) { return text[i] == ch; });
}

namespace {

// Equal lengths, then equal bytes after `fold`.
template <typename Fold>
int equal_texts(const char* a, const char* b, Fold fold) {
  const int n = detail::length_of(a);
  if (n != detail::length_of(b)) return 0;
  for (int i = 0; i < n; ++i) {
    if (fold(a[i]) != fold(b[i])) return 0;
  }
  return 1;
}

}  // namespace

int equals(const char* a, const char* b) {
  return equal_texts(a, b, [](char ch) { return ch; });
}

int equals_ignore_case(const char* a, const char* b) { return equal_texts(a, b, lower_char); }

int contains(const char* text, const char* pattern) {
  return find_first(text, pattern) != -1 ? 1 : 0;
}

int contains_ignore_case(const char* text, const char* pattern) {
  std::unique_ptr<char[]> lowered_text(new char[std::strlen(text) + 1]);
  std::unique_ptr<char[]> lowered_pattern(new char[std::strlen(pattern) + 1]);
  copy_text(lowered_text.get(), text);
  copy_text(lowered_pattern.get(), pattern);
  lower_text(lowered_text.get());
  lower_text(lowered_pattern.get());
  return find_first(lowered_text.get(), lowered_pattern.get()) != -1 ? 1 : 0;
}

int count_newlines(const char* text) { return count_occurrences(text, "\n"); }

int first_non_blank(const char* text) {
  const int n = detail::length_of(text);
  return detail::walk_up(0, n - 1LL, n, [&](int i) { return text[i] != ' '; });
}

bool compare_reversed(const char* data, int count, const std::string& s) {
  if (s.empty() || count < 1) return false;
  const std::size_t last = s.size() - 1;
  const std::size_t limit = static_cast<std::size_t>(count) - 1;
  const std::size_t m = last < limit ? last : limit;
  bool result = true;
  std::size_t j = last;
  for (std::size_t i = 0; i < m && result; ++i, --j) result = s[j] == data[i];
  // Every character of s left above position 0 meets the same data[m].
  for (; j != 0 && result; --j) result = s[j] == data[m];
  // The last pair is an ordering, on signed 8-bit values, not an equality.
  if (static_cast<signed char>(s[0]) > static_cast<signed char>(data[m])) return false;
  return result;
}

}  // namespace toolkit
