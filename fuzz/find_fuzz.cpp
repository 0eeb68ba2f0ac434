// The toolkit's searches, counts, tests, match lists, ranges and splitting,
// each compared with a brute-force scan over the positions it examines. Texts
// and patterns lie in buffers of exactly their length + 1 bytes, so a read
// past a terminator is caught; positions reach far outside the text, which
// the searches must take in their stride.
//
// Input: text NUL pattern NUL data-for-compare_reversed NUL, then control
// bytes (positions, a byte to look for, selectors).
#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "toolkit/text.h"

namespace {

using fuzz_support::expect_equal;
using fuzz_support::expect_same;

// The occurrence rule: the whole pattern lies inside the text from i on, so
// the empty pattern occurs at n only.
bool occurs(const std::string& text, const std::string& pattern, long long i) {
  // Lengths and positions are held as long long, so i + m cannot wrap even when i comes from a
  // position near INT_MAX.
  const long long n = static_cast<long long>(text.size());
  const long long m = static_cast<long long>(pattern.size());
  // This test comes before the cast to size_t below, which would turn a negative i into a huge
  // offset.
  if (i < 0 || i > n) return false;
  if (m == 0) return i == n;
  return i + m <= n && text.compare(static_cast<std::size_t>(i), pattern.size(), pattern) == 0;
}

// The byte at i, the terminator at n.
bool byte_at(const std::string& text, long long i, char ch) {
  // A position outside 0..n holds no byte at all, so it never matches, not even when ch is zero.
  // Since the text fields are cut at NUL, a zero ch can match at n only.
  if (i < 0 || i > static_cast<long long>(text.size())) return false;
  return (i == static_cast<long long>(text.size()) ? '\0' : text[static_cast<std::size_t>(i)]) ==
         ch;
}

// The positions first, first+1, ..., last that lie in 0..n.
std::vector<long long> up(long long first, long long last, long long n) {
  // Clamping both ends bounds the loop by the text length, however extreme the arguments. With n =
  // 5, up(-3, 9, 5) gives 0..5; a first above last gives an empty list.
  std::vector<long long> positions;
  for (long long i = std::max(first, 0LL); i <= std::min(last, n); ++i) positions.push_back(i);
  return positions;
}

// The positions first, first-1, ..., last that lie in 0..n.
std::vector<long long> down(long long first, long long last, long long n) {
  // The mirror of up: down(9, 1, 5) starts at 5 and ends at 1. The order matters, because first_of
  // takes the earliest entry of the list.
  std::vector<long long> positions;
  for (long long i = std::min(first, n); i >= std::max(last, 0LL); --i) positions.push_back(i);
  return positions;
}

// Returns the first listed position that satisfies the predicate, or -1 when none does or the list
// is empty. Over a list from down this is the rightmost match. The cast to int loses nothing,
// since up and down yield only positions in 0..n.
template <typename Holds>
int first_of(const std::vector<long long>& positions, Holds holds) {
  for (long long i : positions) {
    if (holds(i)) return static_cast<int>(i);
  }
  return -1;
}

// Keeps the order of positions and tests each one independently, so overlapping occurrences all
// count: "aa" in "aaa" is found at 0 and at 1.
std::vector<int> all_of(const std::vector<long long>& positions, const std::string& text,
                        const std::string& pattern) {
  std::vector<int> found;
  for (long long i : positions) {
    if (occurs(text, pattern, i)) found.push_back(static_cast<int>(i));
  }
  return found;
}

// Folds only the ASCII letters A to Z and ignores the locale; bytes from 0x80 up stay as they are.
// The length does not change.
std::string lowered(std::string text) {
  for (char& ch : text) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return text;
}

// compare_reversed in closed form: data[i] against s[last - i] for i below m,
// every s[j] with 1 <= j <= last - m against data[m], and s[0] not above
// data[m] (as signed bytes), where m = min(last, count - 1).
bool reversed_model(const std::string& data, int count, const std::string& s) {
  // An empty s must leave here, because s.size() - 1 would wrap around.
  if (s.empty() || count < 1) return false;
  const std::size_t last = s.size() - 1;
  // Example: data "cb" with count 2 and s "abbc" give last = 3 and m = 1. data[0] matches s[3],
  // s[1] and s[2] both equal data[1], and s[0] = 'a' is not above 'b', so the result is true.
  const std::size_t m = std::min(last, static_cast<std::size_t>(count) - 1);
  for (std::size_t i = 0; i < m; ++i) {
    if (data[i] != s[last - i]) return false;
  }
  // Runs only when s is longer than count; then data[m], the last byte in use, has to match every
  // remaining byte of s except s[0].
  for (std::size_t j = 1; j + m <= last; ++j) {
    if (s[j] != data[m]) return false;
  }
  return static_cast<signed char>(s[0]) <= static_cast<signed char>(data[m]);
}

// The size the sanitizer's allocator recorded for a heap block. It needs the pointer to the start
// of the block, not one into its middle.
std::size_t allocated(const void* buffer) { return __sanitizer_get_allocated_size(buffer); }

// Checks one filled list against the expected positions, in their order. The two copies are
// checked even when nothing matched, so a collector has to store them in that case too.
void check_match_list(const char* what, const toolkit::match_list& list, bool returned,
                      const std::vector<int>& expected, const std::string& text,
                      const std::string& pattern, const std::string& input) {
  expect_equal(what, returned, !expected.empty(), input);
  expect_equal(what, list.found, !expected.empty(), input);
  expect_equal(what, list.get_count(), static_cast<long long>(expected.size()), input);
  // Indexing list.positions relies on the count check above, which aborts on a mismatch before an
  // entry that is not there could be read.
  for (std::size_t k = 0; k < expected.size(); ++k) {
    expect_equal(what, list.positions[k], expected[k], input);
  }
  expect_same(what, list.text_copy, text, input);
  expect_same(what, list.pattern_copy, pattern, input);
  // Equality, not a minimum: a copy with spare room fails as well as one that is too short for its
  // terminator.
  expect_equal(what, static_cast<long long>(allocated(list.text_copy)),
               static_cast<long long>(text.size() + 1), input);
  expect_equal(what, static_cast<long long>(allocated(list.pattern_copy)),
               static_cast<long long>(pattern.size() + 1), input);
}

}  // namespace

// Reads the three texts first and the control bytes after them. The order of the reads from `in`
// is the input format: adding or moving one changes what every later byte of a saved input means.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  fuzz_support::fields in(data, size);
  const std::string text = in.text();
  const std::string pattern = in.text();
  const std::string reversed_data = in.text();
  const auto text_buffer = fuzz_support::exact_text(text);
  const auto pattern_buffer = fuzz_support::exact_text(pattern);
  const char* t = text_buffer.get();
  const char* p = pattern_buffer.get();
  const int n = static_cast<int>(text.size());
  // This is -1 for an empty text, which makes up(0, last, n) empty, so the forward searches are
  // then expected to return -1.
  const long long last = n - 1LL;
  const int pos = in.position(n);
  const int other = in.position(n);
  // Once the input has run out this is zero, which makes the byte searches look for the
  // terminator.
  const char ch = static_cast<char>(in.byte());
  auto holds = [&](long long i) { return occurs(text, pattern, i); };
  auto holds_ch = [&](long long i) { return byte_at(text, i, ch); };

  // Pattern searches.
  expect_equal("find_first", toolkit::find_first(t, p), first_of(up(0, last, n), holds), input);
  // The 1LL widens the sum, as pos may be INT_MAX.
  expect_equal("find_next", toolkit::find_next(pos, t, p), first_of(up(pos + 1LL, last, n), holds),
               input);
  // The backward scan starts at n and stops at 1, so an occurrence at 0 alone counts as not found:
  // "ab" in "abc" gives -1. Starting at n lets the empty pattern match there when the text is not
  // empty.
  expect_equal("find_last", toolkit::find_last(t, p), first_of(down(n, 1, n), holds), input);
  expect_equal("find_previous", toolkit::find_previous(pos, t, p),
               first_of(down(pos - 1LL, 1, n), holds), input);
  // The range is half open: an occurrence must start before other, but may reach beyond it.
  expect_equal("find_first_in_range", toolkit::find_first_in_range(pos, other, t, p),
               first_of(up(pos, other - 1LL, n), holds), input);
  // Here pos is the upper end, included, and other the lower end, excluded: 5 and 2 examine 5, 4,
  // 3. find_last_char_in_range below takes its two bounds the other way round.
  expect_equal("find_last_in_range", toolkit::find_last_in_range(pos, other, t, p),
               first_of(down(pos, other + 1LL, n), holds), input);
  const std::vector<int> forward = all_of(up(0, last, n), text, pattern);
  // No occurrence is reported as -1, not as 0; count_newlines below follows the same rule.
  const long long count = forward.empty() ? -1 : static_cast<long long>(forward.size());
  expect_equal("count_occurrences", toolkit::count_occurrences(t, p), count, input);

  // Byte searches.
  expect_equal("find_first_char", toolkit::find_first_char(t, ch),
               first_of(up(0, last, n), holds_ch), input);
  expect_equal("find_next_char", toolkit::find_next_char(pos, t, ch),
               first_of(up(pos + 1LL, last, n), holds_ch), input);
  expect_equal("find_last_char", toolkit::find_last_char(t, ch), first_of(down(n, 1, n), holds_ch),
               input);
  expect_equal("find_previous_char", toolkit::find_previous_char(pos, t, ch),
               first_of(down(pos - 1LL, 1, n), holds_ch), input);
  expect_equal("find_first_char_in_range", toolkit::find_first_char_in_range(t, pos, other, ch),
               first_of(up(pos, other - 1LL, n), holds_ch), input);
  expect_equal("find_last_char_in_range", toolkit::find_last_char_in_range(t, pos, other, ch),
               first_of(down(other, pos + 1LL, n), holds_ch), input);

  // Tests.
  expect_equal("equals", toolkit::equals(t, p), text == pattern, input);
  expect_equal("equals_ignore_case", toolkit::equals_ignore_case(t, p),
               lowered(text) == lowered(pattern), input);
  expect_equal("contains", toolkit::contains(t, p), !forward.empty(), input);
  const std::string low_text = lowered(text), low_pattern = lowered(pattern);
  // std::string::find reports an empty pattern at 0, so that case is excluded explicitly to agree
  // with the occurrence rule.
  expect_equal("contains_ignore_case", toolkit::contains_ignore_case(t, p),
               !pattern.empty() && low_text.find(low_pattern) != std::string::npos, input);
  expect_same("contains_ignore_case leaves its text", t, text, input);
  expect_same("contains_ignore_case leaves its pattern", p, pattern, input);
  const long long feeds = std::count(text.begin(), text.end(), '\n');
  expect_equal("count_newlines", toolkit::count_newlines(t), feeds == 0 ? -1 : feeds, input);
  // Only the space counts as blank, so a tab is a non-blank byte. An empty or all-space text gives
  // -1.
  const std::size_t non_blank = text.find_first_not_of(' ');
  expect_equal("first_non_blank", toolkit::first_non_blank(t),
               non_blank == std::string::npos ? -1 : static_cast<long long>(non_blank), input);
  // Empty data would make the modulo below divide by zero.
  if (!reversed_data.empty()) {
    const int reversed_count =
        1 + static_cast<int>(in.byte() % static_cast<unsigned>(reversed_data.size()));
    // Holds exactly the counted bytes with no terminator, so a read at index reversed_count is
    // caught.
    const auto data_buffer = fuzz_support::exact_buffer(static_cast<std::size_t>(reversed_count));
    std::memcpy(data_buffer.get(), reversed_data.data(), static_cast<std::size_t>(reversed_count));
    expect_equal("compare_reversed",
                 toolkit::compare_reversed(data_buffer.get(), reversed_count, pattern),
                 reversed_model(reversed_data, reversed_count, pattern), input);
  }

  // Match lists, filled twice: the second fill releases what the first left.
  const std::vector<int> backward = all_of(down(n, 1, n), text, pattern);
  toolkit::match_list list;
  bool returned = toolkit::collect_matches_forward(t, p, &list);
  check_match_list("collect_matches_forward", list, returned, forward, text, pattern, input);
  // The backward list leaves out position 0, as find_last does, and for an empty pattern on a
  // non-empty text it holds the single position n, where the forward list is empty.
  returned = toolkit::collect_matches_backward(t, p, &list);
  check_match_list("collect_matches_backward", list, returned, backward, text, pattern, input);
  returned = toolkit::collect_matches(t, p, &list);
  check_match_list("collect_matches", list, returned, forward, text, pattern, input);

  // Ranges, and copies by their bounds into exactly sized buffers.
  toolkit::text_range range{7, 9};
  const int first = first_of(up(0, last, n), holds);
  // A failed search must set the range to 0, 0; the starting values 7 and 9 show whether it was
  // written at all. The end is exclusive: start plus the pattern length.
  expect_equal("find_first_range", toolkit::find_first_range(t, p, &range), first != -1, input);
  expect_equal("find_first_range start", range.start, first == -1 ? 0 : first, input);
  expect_equal("find_first_range end", range.end, first == -1 ? 0 : first + pattern.size(), input);
  const int next = first_of(up(pos + 1LL, last, n), holds);
  expect_equal("find_next_range", toolkit::find_next_range(pos, t, p, &range), next != -1, input);
  expect_equal("find_next_range start", range.start, next == -1 ? 0 : next, input);
  expect_equal("find_next_range end", range.end, next == -1 ? 0 : next + pattern.size(), input);

  // Each bound lies in 0..n, but the start may be greater than the end.
  const toolkit::text_range bounds1{in.inside(n), in.inside(n)};
  const toolkit::text_range bounds2{in.inside(n), in.inside(n)};
  // Selectors run from -1 to 2. Only 1 picks the start of a range; the other three values pick its
  // end.
  const int selector1 = static_cast<int>(in.byte() % 4) - 1;
  const int selector2 = static_cast<int>(in.byte() % 4) - 1;
  const int bound1 = selector1 == 1 ? bounds1.start : bounds1.end;
  const int bound2 = selector2 == 1 ? bounds2.start : bounds2.end;
  auto out = fuzz_support::exact_buffer(static_cast<std::size_t>(bound1) + 1);
  toolkit::copy_before_bound(t, out.get(), &bounds1, selector1);
  expect_same("copy_before_bound", out.get(), text.substr(0, bound1), input);
  // With n = 5 and bound1 = 2, the copy before the bound needs 3 bytes and the copy from it 4,
  // terminators included.
  out = fuzz_support::exact_buffer(static_cast<std::size_t>(n - bound1) + 1);
  toolkit::copy_from_bound(t, out.get(), &bounds1, selector1);
  expect_same("copy_from_bound", out.get(), text.substr(bound1), input);
  // Bounds in the wrong order, such as 4 and then 1, must give an empty string, for which the
  // buffer has room for the terminator only.
  const int between = std::max(bound2 - bound1, 0);
  out = fuzz_support::exact_buffer(static_cast<std::size_t>(between) + 1);
  toolkit::copy_between_bounds(t, out.get(), &bounds1, selector1, &bounds2, selector2);
  expect_same("copy_between_bounds", out.get(), text.substr(bound1, between), input);

  // Splitting: a list that already holds items, so that replacing them is
  // checked for leaks; without an occurrence it stays as it was.
  toolkit::string_list pieces;
  pieces.allocate(2);
  pieces.items[0].assign("earlier");
  // Kept so that the case without an occurrence can check that the very same array is still in
  // place, not an equal copy.
  const toolkit::owned_text* earlier_items = pieces.items;
  toolkit::split_text(t, p, &pieces);
  if (forward.empty()) {
    expect_equal("split_text without an occurrence keeps the list", pieces.items == earlier_items,
                 true, input);
    expect_equal("split_text without an occurrence keeps the count", pieces.count, 2, input);
  } else {
    expect_equal("split_text count", pieces.count, static_cast<long long>(forward.size() + 1),
                 input);
    std::string joined;
    for (int k = 0; k < pieces.count; ++k) {
      // Pieces are cut where occurrences start, and the pattern stays at the head of the piece
      // that follows. "a,b,c" split at "," gives "a", ",b" and ",c"; overlapping occurrences cut
      // too, so "aaa" at "aa" gives "", "a" and "aa".
      const int from = k == 0 ? 0 : forward[static_cast<std::size_t>(k - 1)];
      const int to = k == pieces.count - 1 ? n : forward[static_cast<std::size_t>(k)];
      const std::string piece =
          text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
      expect_same("split_text piece", pieces.items[k].get(), piece, input);
      expect_equal("split_text piece size",
                   static_cast<long long>(allocated(pieces.items[k].get())),
                   static_cast<long long>(piece.size() + 1), input);
      joined += pieces.items[k].get();
    }
    // Because the pattern is kept in the pieces, joining them must restore the whole text.
    expect_same("split_text pieces joined", joined, text, input);
  }
  return 0;
}
