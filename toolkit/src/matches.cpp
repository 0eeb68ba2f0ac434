// Occurrences as data: collecting them into a match list, finding one as a
// range, and copying the parts of a text around range bounds.
#include <cstddef>
#include <vector>

#include "occurrence.h"
#include "toolkit/text.h"

namespace toolkit {
namespace {

// Fills `list` with the occurrences met walking up over 0..n-1 or down over
// n..1, plus copies of text and pattern.
bool collect(const char* text, const char* pattern, match_list* list, bool upward) {
  const detail::pattern_search search(text, pattern);
  std::vector<int> met;
  met.reserve(static_cast<std::size_t>(search.n) + 1);
  if (upward) {
    for (int i = search.up(0, search.n - 1); i != -1; i = search.up(i + 1LL, search.n - 1)) {
      met.push_back(i);
    }
  } else {
    for (int i = search.down(search.n, 1); i != -1; i = search.down(i - 1LL, 1)) {
      met.push_back(i);
    }
  }

  const int count = static_cast<int>(met.size());
  list->allocate(count);
  list->set_text(text);
  list->set_pattern(pattern);
  for (int k = 0; k < count; ++k) list->positions[k] = met[static_cast<std::size_t>(k)];
  list->set_found(count > 0);
  return count > 0;
}

// Stores the range of the occurrence at `pos`, or (0, 0) for -1.
int store_range(int pos, const char* pattern, text_range* range) {
  if (pos == -1) {
    range->set_bounds(0, 0);
    return 0;
  }
  range->set_bounds(pos, pos + text_length(pattern));
  return 1;
}

int bound_of(const text_range* range, int selector) {
  return selector == 1 ? range->get_start() : range->get_end();
}

}  // namespace

bool collect_matches_forward(const char* text, const char* pattern, match_list* list) {
  return collect(text, pattern, list, /*upward=*/true);
}

bool collect_matches(const char* text, const char* pattern, match_list* list) {
  return collect_matches_forward(text, pattern, list);
}

bool collect_matches_backward(const char* text, const char* pattern, match_list* list) {
  return collect(text, pattern, list, /*upward=*/false);
}

int find_first_range(const char* text, const char* pattern, text_range* range) {
  return store_range(find_first(text, pattern), pattern, range);
}

int find_next_range(int pos, const char* text, const char* pattern, text_range* range) {
  return store_range(find_next(pos, text, pattern), pattern, range);
}

void copy_before_bound(const char* text, char* out, const text_range* range, int selector) {
  copy_first(text, out, bound_of(range, selector));
}

void copy_from_bound(const char* text, char* out, const text_range* range, int selector) {
  copy_from(text, out, bound_of(range, selector));
}

void copy_between_bounds(const char* text, char* out, const text_range* range1, int selector1,
                         const text_range* range2, int selector2) {
  copy_range(text, out, bound_of(range1, selector1), bound_of(range2, selector2));
}

}  // namespace toolkit
