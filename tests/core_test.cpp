// The scanning helpers the programs rest on: find_last, copy_from, wait_for_enter.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "support/scratch_dir.h"
#include "toolkit/text.h"

namespace {

struct find_last_case {
  const char* text;
  const char* pattern;
  int expected;
};

TEST(FindLast, FindsTheLastOccurrenceFromPositionOneOn) {
  const find_last_case cases[] = {
      // The backslash the arranger looks for.
      {"C:\\a\\b.txt", "\\", 4},
      {"a\\", "\\", 1},
      {"\\file", "\\", -1},  // only at position 0, which is never examined
      {"no separator", "\\", -1},
      // Longer patterns: the last start wins, position 0 never counts.
      {"abcabc", "abc", 3},
      {"abc", "abc", -1},
      {"aaa", "aa", 1},
      {"abc", "cd", -1},  // would run past the end
      {"abc", "abcd", -1},
      // The empty pattern occurs only at the terminator.
      {"abc", "", 3},
      {"", "", -1},
      {"", "x", -1},
      // Bytes above 127 compare exactly.
      {"x\xe9y\xe9", "\xe9", 3},
      {"x\xe9y", "\xc9", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toolkit::find_last(c.text, c.pattern), c.expected)
        << "text '" << c.text << "' pattern '" << c.pattern << "'";
  }
}

struct copy_from_case {
  const char* src;
  int pos;
  const char* expected;
};

TEST(CopyFrom, CopiesTheTailIntoAnExactlySizedBuffer) {
  const copy_from_case cases[] = {
      {"abcdef", 2, "cdef"}, {"abcdef", 0, "abcdef"},      {"abcdef", 6, ""},
      {"abcdef", 9, ""},     {"C:\\a\\b.txt", 5, "b.txt"}, {"", 0, ""},
  };
  for (const auto& c : cases) {
    const int n = static_cast<int>(std::strlen(c.src));
    const int capacity = c.pos >= n ? 1 : n - c.pos + 1;
    auto dst = std::make_unique<char[]>(static_cast<size_t>(capacity));
    toolkit::copy_from(c.src, dst.get(), c.pos);
    EXPECT_STREQ(dst.get(), c.expected) << "src '" << c.src << "' pos " << c.pos;
  }
}

TEST(CopyFrom, WritesNothingBeyondTheTerminator) {
  char dst[8];
  std::memset(dst, '#', sizeof dst);
  toolkit::copy_from("abc", dst, 1);
  EXPECT_EQ(std::string(dst, sizeof dst), std::string("bc\0#####", 8));
}

struct wait_case {
  std::string input;
  std::string left_unread;
};

// Standard input is taken from a file, so the pause consumes exactly one line.
TEST(WaitForEnter, ConsumesStandardInputUpToAndIncludingTheFirstLineFeed) {
  testing_support::scratch_dir dir;
  const wait_case cases[] = {
      {"xyz\nrest", "rest"},
      {"\n", ""},
      {"", ""},  // the end of input ends the wait at once
      {"no line feed", ""},
      {"\nsecond\n", "second\n"},
  };
  for (const auto& c : cases) {
    dir.write("input", c.input);
    ASSERT_NE(std::freopen((dir / "input").string().c_str(), "rb", stdin), nullptr);
    toolkit::wait_for_enter();
    std::string rest;
    for (int ch = std::getchar(); ch != EOF; ch = std::getchar()) rest += static_cast<char>(ch);
    EXPECT_EQ(rest, c.left_unread) << "input '" << c.input << "'";
  }
}

}  // namespace
