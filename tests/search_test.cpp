// The substring search family: pattern and byte searches in every direction,
// counting, and the equality, containment and ordering tests built on them.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "support/bytes.h"
#include "toolkit/text.h"

namespace {

using testing_support::exact_text;
using testing_support::shown;

enum class pattern_search { first, next, last, previous, first_in_range, last_in_range, count };

struct pattern_case {
  pattern_search search;
  int a;  // pos, or the first bound of a range; unused otherwise
  int b;  // the second bound of a range; unused otherwise
  std::string text;
  std::string pattern;
  int expected;
};

std::ostream& operator<<(std::ostream& out, const pattern_case& c) {
  static const char* const names[] = {
      "find_first",          "find_next",          "find_last",        "find_previous",
      "find_first_in_range", "find_last_in_range", "count_occurrences"};
  return out << names[static_cast<int>(c.search)] << "(a=" << c.a << ", b=" << c.b << ", "
             << shown(c.text) << ", " << shown(c.pattern) << ")";
}

int run(const pattern_case& c, const char* text, const char* pattern) {
  switch (c.search) {
    case pattern_search::first:
      return toolkit::find_first(text, pattern);
    case pattern_search::next:
      return toolkit::find_next(c.a, text, pattern);
    case pattern_search::last:
      return toolkit::find_last(text, pattern);
    case pattern_search::previous:
      return toolkit::find_previous(c.a, text, pattern);
    case pattern_search::first_in_range:
      return toolkit::find_first_in_range(c.a, c.b, text, pattern);
    case pattern_search::last_in_range:
      return toolkit::find_last_in_range(c.a, c.b, text, pattern);
    case pattern_search::count:
      return toolkit::count_occurrences(text, pattern);
  }
  return -2;
}

TEST(pattern_search, FollowsTheOccurrenceRuleInEveryDirection) {
  using S = pattern_search;
  const pattern_case cases[] = {
      // Upward from the start: the lowest occurrence, at 0 and at the end too.
      {S::first, 0, 0, "abcabc", "bc", 1},
      {S::first, 0, 0, "abc", "ab", 0},
      {S::first, 0, 0, "abc", "c", 2},
      {S::first, 0, 0, "abc", "abc", 0},
      {S::first, 0, 0, "xxa", "abc", -1},  // the candidate at 2 would run past the end
      {S::first, 0, 0, "ab", "abc", -1},
      {S::first, 0, 0, "abab", "abb", -1},  // a partial match is no match
      // Bytes compare exactly, whatever the signedness of char.
      {S::first, 0, 0, "a\xe9\xc9", "\xc9", 2},
      {S::first, 0, 0, "a\xe9", "\xc9", -1},
      {S::first, 0, 0, "\x80\xff", "\xff", 1},

      // From a position: strictly after it; -1 is the start.
      {S::next, 1, 0, "abcabc", "bc", 4},
      {S::next, -1, 0, "abcabc", "bc", 1},
      {S::next, 4, 0, "abcabc", "bc", -1},
      {S::next, 0, 0, "aaa", "aa", 1},  // overlapping occurrences are each found
      {S::next, -1, 0, "abc", "ab", 0},
      // Positions outside the text are not examined.
      {S::next, -5, 0, "abcabc", "bc", 1},
      {S::next, INT_MIN, 0, "abcabc", "ab", 0},
      {S::next, INT_MAX, 0, "abc", "c", -1},
      {S::next, 100, 0, "abc", "c", -1},

      // Downward from the end: the highest start at 1 or later.
      {S::last, 0, 0, "abcabc", "abc", 3},
      {S::last, 0, 0, "abc", "abc", -1},  // position 0 is never examined
      {S::last, 0, 0, "aaa", "aa", 1},
      {S::last, 0, 0, "abcab", "abc", -1},

      // Downward from a position: strictly before it, never 0.
      {S::previous, 4, 0, "abcabc", "bc", 1},
      {S::previous, 3, 0, "abcabc", "ab", -1},
      {S::previous, 6, 0, "abcabc", "c", 5},
      {S::previous, 3, 0, "aaaa", "aa", 2},
      {S::previous, 1, 0, "aa", "a", -1},
      {S::previous, 7, 0, "abcabc", "", 6},  // n+1 examines the terminator
      {S::previous, INT_MAX, 0, "abcabc", "bc", 4},
      {S::previous, 100, 0, "abcabc", "", 6},
      {S::previous, INT_MIN, 0, "abcabc", "bc", -1},
      {S::previous, -1, 0, "abcabc", "a", -1},

      // Upward range from..to-1: only the start must lie inside it.
      {S::first_in_range, 0, 3, "abcabc", "cab", 2},
      {S::first_in_range, 2, 5, "abcabc", "a", 3},
      {S::first_in_range, 1, 3, "abcabc", "a", -1},  // `to` is exclusive
      {S::first_in_range, 3, 3, "abcabc", "a", -1},
      {S::first_in_range, 5, 1, "abcabc", "a", -1},
      {S::first_in_range, -3, 1, "abc", "a", 0},
      {S::first_in_range, INT_MIN, INT_MAX, "abcabc", "ca", 2},
      {S::first_in_range, INT_MAX, INT_MIN, "abcabc", "ca", -1},
      {S::first_in_range, 0, 4, "abc", "", 3},  // a range that reaches n finds the empty pattern
      {S::first_in_range, 0, 100, "abc", "", 3},
      {S::first_in_range, 4, 100, "abc", "c", -1},

      // Downward range from..to+1: `from` is the higher bound, `to` exclusive.
      {S::last_in_range, 5, 0, "abcabc", "a", 3},
      {S::last_in_range, 5, 3, "abcabc", "a", -1},
      {S::last_in_range, 2, -1, "abc", "a", 0},  // only a bound of -1 reaches 0
      {S::last_in_range, 3, 0, "abc", "", 3},
      {S::last_in_range, 0, 0, "abc", "a", -1},
      {S::last_in_range, 1, 5, "abc", "a", -1},
      {S::last_in_range, 3, 0, "aaaa", "aa", 2},
      {S::last_in_range, INT_MAX, INT_MIN, "abcabc", "a", 3},
      {S::last_in_range, INT_MAX, INT_MIN, "abc", "a", 0},
      {S::last_in_range, INT_MIN, INT_MAX, "abc", "a", -1},
      {S::last_in_range, -1, -10, "abc", "a", -1},

      // Counting: every start in 0..n-1, overlapping ones included; none is -1.
      {S::count, 0, 0, "aaaa", "aa", 3},
      {S::count, 0, 0, "abcabc", "abc", 2},
      {S::count, 0, 0, "a", "a", 1},
      {S::count, 0, 0, "abc", "x", -1},
      {S::count, 0, 0, "ab", "abc", -1},
      {S::count, 0, 0, "\xe9x\xe9", "\xe9", 2},

      // The empty pattern occurs only at n; the empty text holds nothing.
      {S::first, 0, 0, "abc", "", -1},
      {S::next, -1, 0, "abc", "", -1},
      {S::next, 2, 0, "abc", "", -1},
      {S::count, 0, 0, "abc", "", -1},
      {S::last, 0, 0, "abc", "", 3},
      {S::last, 0, 0, "", "", -1},
      {S::first, 0, 0, "", "", -1},
      {S::first, 0, 0, "", "a", -1},
      {S::count, 0, 0, "", "a", -1},
      {S::previous, 1, 0, "", "", -1},
      {S::first_in_range, 0, 1, "", "", 0},
      {S::last_in_range, 0, -1, "", "", 0},
  };
  for (const auto& c : cases) {
    const auto text = exact_text(c.text);
    const auto pattern = exact_text(c.pattern);
    EXPECT_EQ(run(c, text.get(), pattern.get()), c.expected) << c;
  }
}

TEST(pattern_search, FindNextFromMinusOneIsFindFirst) {
  const char* const texts[] = {"abcabc", "xbc", "", "bcbc"};
  for (const char* text : texts) {
    EXPECT_EQ(toolkit::find_next(-1, text, "bc"), toolkit::find_first(text, "bc")) << text;
  }
}

// Walking a text with find_next visits exactly the positions that
// count_occurrences counts.
TEST(pattern_search, FindNextWalksEveryCountedOccurrence) {
  const std::string text = "aXaaXaaaX";
  const auto exact = exact_text(text);
  int visited = 0;
  for (int pos = toolkit::find_next(-1, exact.get(), "aa"); pos != -1;
       pos = toolkit::find_next(pos, exact.get(), "aa")) {
    EXPECT_EQ(text.compare(static_cast<size_t>(pos), 2, "aa"), 0) << pos;
    ++visited;
  }
  EXPECT_EQ(visited, 3);
  EXPECT_EQ(toolkit::count_occurrences(exact.get(), "aa"), 3);
}

enum class char_search { first, next, last, previous, first_in_range, last_in_range };

struct char_case {
  char_search search;
  int a;  // pos, or low for the ranges; unused otherwise
  int b;  // high for the ranges; unused otherwise
  std::string text;
  char ch;
  int expected;
};

std::ostream& operator<<(std::ostream& out, const char_case& c) {
  static const char* const names[] = {"find_first_char",          "find_next_char",
                                      "find_last_char",           "find_previous_char",
                                      "find_first_char_in_range", "find_last_char_in_range"};
  return out << names[static_cast<int>(c.search)] << "(a=" << c.a << ", b=" << c.b << ", "
             << shown(c.text) << ", " << shown(std::string(1, c.ch)) << ")";
}

int run(const char_case& c, const char* text) {
  switch (c.search) {
    case char_search::first:
      return toolkit::find_first_char(text, c.ch);
    case char_search::next:
      return toolkit::find_next_char(c.a, text, c.ch);
    case char_search::last:
      return toolkit::find_last_char(text, c.ch);
    case char_search::previous:
      return toolkit::find_previous_char(c.a, text, c.ch);
    case char_search::first_in_range:
      return toolkit::find_first_char_in_range(text, c.a, c.b, c.ch);
    case char_search::last_in_range:
      return toolkit::find_last_char_in_range(text, c.a, c.b, c.ch);
  }
  return -2;
}

TEST(CharSearchFamily, ExaminesTheListedPositionsOnly) {
  using S = char_search;
  const char_case cases[] = {
      // Upward: 0..n-1, so the terminator is never found.
      {S::first, 0, 0, "abca", 'a', 0},
      {S::first, 0, 0, "abc", 'c', 2},
      {S::first, 0, 0, "abc", '\0', -1},
      {S::first, 0, 0, "", 'a', -1},
      {S::first, 0, 0, "a\xe9", '\xe9', 1},
      {S::first, 0, 0, "a\xe9", '\xc9', -1},
      {S::next, 0, 0, "abca", 'a', 3},
      {S::next, -1, 0, "abca", 'a', 0},
      {S::next, 3, 0, "abca", 'a', -1},
      {S::next, -1, 0, "abc", '\0', -1},
      {S::next, INT_MIN, 0, "abca", 'a', 0},
      {S::next, INT_MAX, 0, "abc", 'c', -1},

      // Downward: n..1, so position 0 is never found and the terminator is.
      {S::last, 0, 0, "abca", 'a', 3},
      {S::last, 0, 0, "abc", 'a', -1},
      {S::last, 0, 0, "abc", '\0', 3},
      {S::last, 0, 0, "", '\0', -1},
      {S::last, 0, 0, "a\xff", '\xff', 1},
      {S::previous, 4, 0, "abca", 'a', 3},
      {S::previous, 3, 0, "abca", 'a', -1},
      {S::previous, 5, 0, "abca", '\0', 4},
      {S::previous, 1, 0, "aa", 'a', -1},
      {S::previous, 100, 0, "ab", 'b', 1},
      {S::previous, INT_MAX, 0, "abca", 'a', 3},
      {S::previous, INT_MIN, 0, "abca", 'a', -1},

      // Ranges: low..high-1 upward, high..low+1 downward; text first.
      {S::first_in_range, 1, 4, "abcabc", 'a', 3},
      {S::first_in_range, 1, 3, "abcabc", 'a', -1},
      {S::first_in_range, 4, 1, "abcabc", 'a', -1},
      {S::first_in_range, 3, 3, "abcabc", 'a', -1},
      {S::first_in_range, -5, 1, "abc", 'a', 0},
      {S::first_in_range, 0, 100, "abc", '\0', 3},
      {S::first_in_range, INT_MIN, INT_MAX, "abc", 'c', 2},
      {S::first_in_range, 10, 20, "abc", 'c', -1},
      {S::last_in_range, 3, 5, "abcabc", 'a', -1},
      {S::last_in_range, 2, 5, "abcabc", 'a', 3},
      {S::last_in_range, -1, 2, "abcabc", 'a', 0},
      {S::last_in_range, 0, 2, "abcabc", 'a', -1},
      {S::last_in_range, 3, 1, "abc", 'a', -1},
      {S::last_in_range, 0, 100, "abc", '\0', 3},
      {S::last_in_range, INT_MIN, INT_MAX, "abc", 'a', 0},
      {S::last_in_range, INT_MAX, INT_MIN, "abc", 'a', -1},
  };
  for (const auto& c : cases) {
    const auto text = exact_text(c.text);
    EXPECT_EQ(run(c, text.get()), c.expected) << c;
  }
}

// The searches bounded by their arguments read no byte above the highest
// position they examine, so a buffer needs no terminator within their reach.
TEST(CharSearchFamily, BoundedSearchesReadNoFurtherThanTheirRange) {
  std::unique_ptr<char[]> bytes(new char[4]);
  std::memcpy(bytes.get(), "abca", 4);  // deliberately unterminated
  EXPECT_EQ(toolkit::find_first_char_in_range(bytes.get(), 1, 4, 'a'), 3);
  EXPECT_EQ(toolkit::find_last_char_in_range(bytes.get(), 0, 3, 'a'), 3);
  EXPECT_EQ(toolkit::find_previous_char(4, bytes.get(), 'a'), 3);
}

struct equality_case {
  std::string a;
  std::string b;
  int equals;
  int equals_ignore_case;
};

TEST(Equality, ComparesLengthThenBytesFoldingOnlyAsciiLetters) {
  const equality_case cases[] = {
      {"", "", 1, 1},
      {"abc", "abc", 1, 1},
      {"a", "ab", 0, 0},
      {"ab", "a", 0, 0},
      {"abc", "abd", 0, 0},
      {"ABC", "abc", 0, 1},
      {"aZ09", "Az09", 0, 1},
      // Bytes 32 apart that are not letters stay apart.
      {"@", "`", 0, 0},
      {"[", "{", 0, 0},
      {"\x10", "\x30", 0, 0},
      // Above 127 nothing folds, and equal bytes agree.
      {"\xc9", "\xe9", 0, 0},
      {"a\xc9", "A\xc9", 0, 1},
  };
  for (const auto& c : cases) {
    const auto a = exact_text(c.a);
    const auto b = exact_text(c.b);
    EXPECT_EQ(toolkit::equals(a.get(), b.get()), c.equals) << shown(c.a) << " " << shown(c.b);
    EXPECT_EQ(toolkit::equals_ignore_case(a.get(), b.get()), c.equals_ignore_case)
        << shown(c.a) << " " << shown(c.b);
  }
}

struct contains_case {
  std::string text;
  std::string pattern;
  int contains;
  int contains_ignore_case;
};

TEST(Containment, FindsThePatternWithAndWithoutCaseAndLeavesTheArgumentsAlone) {
  const contains_case cases[] = {
      {"Hello World", "WORLD", 0, 1},
      {"Hello World", "World", 1, 1},
      {"Hello World", "o W", 1, 1},
      {"HELLO", "hello", 0, 1},
      {"xxa", "abc", 0, 0},
      {"abc", "abcd", 0, 0},
      // The empty pattern is never contained (it occurs only at n).
      {"abc", "", 0, 0},
      {"", "", 0, 0},
      // No folding above 127.
      {"\xc9t\xc9", "\xe9T", 0, 0},
      {"x\xc9Y", "\xc9y", 0, 1},
  };
  for (const auto& c : cases) {
    const auto text = exact_text(c.text);
    const auto pattern = exact_text(c.pattern);
    EXPECT_EQ(toolkit::contains(text.get(), pattern.get()), c.contains)
        << shown(c.text) << " " << shown(c.pattern);
    EXPECT_EQ(toolkit::contains_ignore_case(text.get(), pattern.get()), c.contains_ignore_case)
        << shown(c.text) << " " << shown(c.pattern);
    EXPECT_EQ(std::string(text.get()), c.text);
    EXPECT_EQ(std::string(pattern.get()), c.pattern);
  }
}

struct scan_case {
  std::string text;
  int newlines;
  int first_non_blank;
};

TEST(Scans, CountNewlinesAndFindTheFirstNonBlank) {
  const scan_case cases[] = {
      {"a\nb\n", 2, 0}, {"\n", 1, 0},
      {"\n\n", 2, 0},   {"abc", -1, 0},  // no newline is -1, never 0
      {"", -1, -1},     {"   x", -1, 3},
      {"   ", -1, -1},  {"\tx", -1, 0},  // a tab is not a blank
      {"  \n", 1, 2},   {" \xa0", -1, 1},
  };
  for (const auto& c : cases) {
    const auto text = exact_text(c.text);
    EXPECT_EQ(toolkit::count_newlines(text.get()), c.newlines) << shown(c.text);
    EXPECT_EQ(toolkit::first_non_blank(text.get()), c.first_non_blank) << shown(c.text);
  }
}

struct reversed_case {
  std::string data;  // exactly `count` bytes are handed over, unterminated
  std::string s;
  bool expected;
};

TEST(CompareReversed, MatchesReversedDataWithTheLastPairOrdered) {
  const reversed_case cases[] = {
      {"cba", "abc", true},
      {"cbz", "abc", true},  // the last pair only needs s[0] <= data
      {"cb`", "abc", false},
      {"cba", "bbc", false},
      {"xba", "abc", false},
      // Fewer data bytes than s: the rest of s meets the last data byte.
      {"c", "acc", true},
      {"c", "abc", false},
      {"cb", "abbc", true},
      {"cb", "abcc", false},
      // More data bytes than s: the surplus is never compared.
      {"cbaXYZ", "abc", true},
      // One character: only the ordering counts.
      {"b", "a", true},
      {"a", "b", false},
      // The ordering is on signed 8-bit values: 0x80 sorts below 0x7f.
      {"\x7f", "\x80", true},
      {"\x80", "\x7f", false},
  };
  for (const auto& c : cases) {
    std::unique_ptr<char[]> data(new char[c.data.size()]);
    std::memcpy(data.get(), c.data.data(), c.data.size());
    EXPECT_EQ(toolkit::compare_reversed(data.get(), static_cast<int>(c.data.size()), c.s),
              c.expected)
        << "data " << shown(c.data) << " s " << shown(c.s);
  }
}

TEST(CompareReversed, AnEmptyStringOrNoDataIsFalseWithoutReadingData) {
  EXPECT_FALSE(toolkit::compare_reversed(nullptr, 3, ""));
  EXPECT_FALSE(toolkit::compare_reversed(nullptr, 0, "abc"));
  EXPECT_FALSE(toolkit::compare_reversed(nullptr, -1, "abc"));
  EXPECT_FALSE(toolkit::compare_reversed(nullptr, INT_MIN, "a"));
}

}  // namespace
