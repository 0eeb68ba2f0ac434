// The one occurrence rule that every pattern search, count and walk shares.
#ifndef TOOLKIT_SRC_OCCURRENCE_H_
#define TOOLKIT_SRC_OCCURRENCE_H_

#include <cstring>

namespace toolkit {
namespace detail {

// True when `pattern` (length m) occurs in `text` (length n) at position i:
// it must lie wholly inside the text, so the empty pattern occurs only at n.
// Positions outside 0..n hold nothing; no byte outside the text is read.
inline bool occurs_at(const char* text, int n, int i, const char* pattern, int m) {
  if (i < 0 || i > n) return false;
  if (m == 0) return i == n;
  return m <= n - i && std::memcmp(text + i, pattern, static_cast<size_t>(m)) == 0;
}

// Walks i = from, from+step, ... while i != stop and answers the first i that
// holds an occurrence, or -1. Only positions inside 0..n are looked at.
inline int walk(const char* text, int n, const char* pattern, int m, int from, int stop,
                int step) {
  for (int i = from; i != stop; i += step) {
    if (occurs_at(text, n, i, pattern, m)) return i;
  }
  return -1;
}

inline int length_of(const char* text) { return static_cast<int>(std::strlen(text)); }

}  // namespace detail
}  // namespace toolkit

#endif  // TOOLKIT_SRC_OCCURRENCE_H_
