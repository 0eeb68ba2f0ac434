// The scanning helpers both programs rest on.
#include <cstdio>

#include "occurrence.h"
#include "toolkit/text.h"

namespace toolkit {

int find_last(const char* text, const char* pattern) {
  const detail::pattern_search search(text, pattern);
  return search.down(/*first=*/search.n, /*last=*/1);
}

void copy_from(const char* src, char* dst, int pos) {
  const int n = detail::length_of(src);
  int written = 0;
  // A `pos` at or past the end copies nothing and leaves dst empty; from "abcd", 2 gives "cd".
  for (int i = pos; i < n; ++i) dst[written++] = src[i];
  dst[written] = '\0';
}

void wait_for_enter() {
  // An int keeps EOF distinct from every byte.
  int ch;
  do {
    ch = std::getchar();
  } while (ch != '\n' && ch != EOF);
}

}  // namespace toolkit
