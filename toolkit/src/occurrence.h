// The one occurrence rule that every pattern search and count shares, and the
// two walks (upward, downward) that every search runs on.
#ifndef TOOLKIT_SRC_OCCURRENCE_H_
#define TOOLKIT_SRC_OCCURRENCE_H_

#include <cstring>

namespace toolkit {
namespace detail {

inline int length_of(const char* text) { return static_cast<int>(std::strlen(text)); }

// The length of `text`, but no more than `limit` (0 when limit < 0); reads at
// most `limit` bytes. Lets a search whose bounds come from its arguments check
// them against the text without measuring the whole text.
inline int length_up_to(const char* text, long long limit) {
  int n = 0;
  while (n < limit && text[n] != '\0') ++n;
  return n;
}

// True when `pattern` (length m) occurs in `text` (length n) at position i,
// 0 <= i <= n: text[i] equals pattern[0] and the whole pattern lies inside the
// text. So the empty pattern occurs only at n (the two terminators agree) and
// a non-empty one never does. Stops at the first byte that differs.
inline bool occurs_at(const char* text, int n, int i, const char* pattern, int m) {
  if (text[i] != pattern[0]) return false;
  if (m > n - i) return false;
  for (int j = 1; j < m; ++j) {
    if (text[i + j] != pattern[j]) return false;
  }
  return true;
}

// Visits i = first, first+1, ..., last and answers the first i for which
// holds(i) is true, or -1. Bounds are wide so callers can pass pos+1 or to-1
// without overflow; they are clamped to 0..n first, so no position outside the
// text is visited and a wild range costs nothing.
template <typename Holds>
int walk_up(long long first, long long last, int n, Holds holds) {
  if (first < 0) first = 0;
  if (last > n) last = n;
  if (first > last) return -1;
  for (long long i = first; i <= last; ++i) {
    if (holds(static_cast<int>(i))) return static_cast<int>(i);
  }
  return -1;
}

// Visits i = first, first-1, ..., last (first is the higher bound), clamped to
// 0..n like walk_up.
template <typename Holds>
int walk_down(long long first, long long last, int n, Holds holds) {
  if (first > n) first = n;
  if (last < 0) last = 0;
  if (first < last) return -1;
  for (long long i = first; i >= last; --i) {
    if (holds(static_cast<int>(i))) return static_cast<int>(i);
  }
  return -1;
}

// A text and a pattern measured once, searched by the shared walks.
struct pattern_search {
  const char* text;
  const char* pattern;
  int n;
  int m;

  pattern_search(const char* text_in, const char* pattern_in)
      : text(text_in), pattern(pattern_in), n(length_of(text_in)), m(length_of(pattern_in)) {}

  // The occurrence test at i; the caller keeps i within 0..n (the walks do).
  bool at(int i) const { return occurs_at(text, n, i, pattern, m); }

  // First occurrence among first, first+1, ..., last; -1 when none.
  int up(long long first, long long last) const {
    return walk_up(first, last, n, [this](int i) { return at(i); });
  }
  // First occurrence among first, first-1, ..., last; -1 when none.
  int down(long long first, long long last) const {
    return walk_down(first, last, n, [this](int i) { return at(i); });
  }
};

}  // namespace detail
}  // namespace toolkit

#endif  // TOOLKIT_SRC_OCCURRENCE_H_
