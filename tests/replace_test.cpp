#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "toolkit/text.h"

namespace {

// Captures everything written to std::cout while a test runs.
class ReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = std::cout.rdbuf(captured_.rdbuf()); }
  void TearDown() override { std::cout.rdbuf(saved_); }

  std::string TakeOutput() {
    std::string text = captured_.str();
    captured_.str("");
    return text;
  }

 private:
  std::ostringstream captured_;
  std::streambuf* saved_ = nullptr;
};

// A heap buffer of exactly `size` bytes, so that a write past the result's
// terminator is caught under the sanitizer build. Filled with a marker text
// when it has room for it.
std::vector<char> exact_buffer(std::size_t size, const char* marker = "") {
  std::vector<char> buffer(size, '#');
  if (std::string(marker).size() < size) toolkit::copy_text(buffer.data(), marker);
  return buffer;
}

std::string trace_of(const std::vector<std::string>& results) {
  std::string trace;
  for (const std::string& result : results) trace += "\n#: " + result + "\n";
  return trace;
}

TEST_F(ReplaceTest, ReplaceFirstWritesTheResultAndTracesIt) {
  struct Case {
    const char* text;
    const char* pattern;
    const char* replacement;
    const char* expected;
  } cases[] = {
      // Only the lowest occurrence is replaced, wherever it lies.
      {"one two one", "one", "1", "1 two one"},
      {"abc", "a", "x", "xbc"},
      {"abc", "c", "xyz", "abxyz"},
      {"abc", "abc", "", ""},
      {"aaa", "aa", "b", "ba"},
      {"a-b", "-", "--", "a--b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "text '" << c.text << "' pattern '" << c.pattern
                                      << "' replacement '" << c.replacement << "'");
    std::vector<char> out = exact_buffer(std::string(c.expected).size() + 1);
    toolkit::replace_first(c.text, c.pattern, c.replacement, out.data());
    EXPECT_STREQ(out.data(), c.expected);
    EXPECT_EQ(TakeOutput(), trace_of({c.expected}));
  }
}

TEST_F(ReplaceTest, FirstWithoutAnOccurrenceCopiesTheTextAndPrintsNothing) {
  struct Case {
    const char* text;
    const char* pattern;
  } cases[] = {
      {"abc", "z"},  {"abc", ""},  // the empty pattern never occurs
      {"ab", "abc"}, {"", "x"},   {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "text '" << c.text << "' pattern '" << c.pattern << "'");
    std::vector<char> replaced = exact_buffer(std::string(c.text).size() + 1);
    toolkit::replace_first(c.text, c.pattern, "x", replaced.data());
    EXPECT_STREQ(replaced.data(), c.text);
    std::vector<char> removed = exact_buffer(std::string(c.text).size() + 1);
    toolkit::remove_first(c.text, removed.data(), c.pattern);
    EXPECT_STREQ(removed.data(), c.text);
    EXPECT_EQ(TakeOutput(), "");
  }

  // Also when out is the text's own buffer.
  char text[] = "abc";
  toolkit::replace_first(text, "z", "x", text);
  toolkit::remove_first(text, text, "");
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(ReplaceTest, OutMayBeTheTextsOwnBuffer) {
  // Growing: the tail must be saved before the replacement overwrites it.
  char grow[32] = "one two one";
  toolkit::replace_first(grow, "one", "uno!", grow);
  EXPECT_STREQ(grow, "uno! two one");
  EXPECT_EQ(TakeOutput(), trace_of({"uno! two one"}));

  // Shrinking.
  char shrink[32] = "abc-def-ghi";
  toolkit::replace_first(shrink, "abc-", "", shrink);
  EXPECT_STREQ(shrink, "def-ghi");
  EXPECT_EQ(TakeOutput(), trace_of({"def-ghi"}));

  char removed[] = "a-b-c";
  toolkit::remove_first(removed, removed, "-");
  EXPECT_STREQ(removed, "ab-c");
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(ReplaceTest, ReplaceAllRunsPassesFromTheStartUntilNoneIsLeft) {
  struct Case {
    const char* text;
    const char* pattern;
    const char* replacement;
    std::vector<std::string> passes;  // the working text after each pass
  } cases[] = {
      {"one two one", "one", "1", {"1 two one", "1 two 1"}},
      // An occurrence at position 0 is replaced like any other.
      {"abc", "a", "x", {"xbc"}},
      {"a.b.c", ".", "/", {"a/b.c", "a/b/c"}},
      // A replacement that forms a new occurrence with its neighbours: the
      // next pass replaces it too.
      {"aabb", "ab", "", {"ab", ""}},
      {"xaab", "ab", "b", {"xab", "xb"}},
      {"aaa", "aa", "a", {"aa", "a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "text '" << c.text << "' pattern '" << c.pattern
                                      << "' replacement '" << c.replacement << "'");
    std::vector<char> out = exact_buffer(c.passes.back().size() + 1);
    toolkit::replace_all(c.text, c.pattern, c.replacement, out.data());
    EXPECT_EQ(out.data(), c.passes.back());
    EXPECT_EQ(TakeOutput(), trace_of(c.passes));
  }
}

TEST_F(ReplaceTest, RepeatingWithoutAnOccurrenceLeavesOutUntouched) {
  struct Case {
    const char* text;
    const char* pattern;
  } cases[] = {
      {"abc", "z"},
      {"abc", ""},
      {"", "x"},
      {"ab", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "text '" << c.text << "' pattern '" << c.pattern << "'");
    std::vector<char> replaced = exact_buffer(16, "untouched");
    toolkit::replace_all(c.text, c.pattern, "x", replaced.data());
    EXPECT_STREQ(replaced.data(), "untouched");
    std::vector<char> removed = exact_buffer(16, "untouched");
    toolkit::remove_all(c.text, removed.data(), c.pattern);
    EXPECT_STREQ(removed.data(), "untouched");
    EXPECT_EQ(TakeOutput(), "");
  }
}

TEST_F(ReplaceTest, ReplaceAllAlwaysReturns) {
  // The working text may grow to 499 characters beyond the caller's text. A
  // replacement that contains the pattern would never run out of
  // occurrences: the passes stop before the one that would cross the limit,
  // out receives the last working text, and the trace shows only the passes
  // done. `out` holds exactly n + 500 bytes, the most the result may need.
  struct Case {
    const char* text;
    const char* pattern;
    std::string replacement;
    int passes;          // passes done
    std::size_t length;  // length of the final working text
  } cases[] = {
      // One character per pass: the limit n + 499 = 500 is reached exactly.
      {"a", "a", "aa", 499, 500},
      // Two per pass: 1 + 2 * 249 = 499; one more would make 501.
      {"a", "a", "aaa", 249, 499},
      {"x-y", "-", "--", 499, 502},
      // A replacement too long for even one pass: the text as it was.
      {"xay", "a", std::string(501, 'a'), 0, 3},
      // Exactly 499 more in one pass fits; the next pass would not.
      {"xay", "a", std::string(500, 'a'), 1, 502},
      // A replacement equal to the pattern changes nothing: the first pass
      // shows so, and the repetition ends there instead of running forever.
      {"a-a", "a", "a", 1, 3},
      {"xy", "xy", "xy", 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "text '" << c.text << "' pattern '" << c.pattern
                                      << "' replacement of " << c.replacement.size());
    const std::size_t n = std::string(c.text).size();
    std::vector<char> out = exact_buffer(n + 500);
    toolkit::replace_all(c.text, c.pattern, c.replacement.c_str(), out.data());

    // Rebuild the expected passes: each replaces the first occurrence.
    std::vector<std::string> passes;
    std::string working = c.text;
    for (int i = 0; i < c.passes; ++i) {
      working.replace(working.find(c.pattern), std::string(c.pattern).size(), c.replacement);
      passes.push_back(working);
    }
    EXPECT_EQ(std::string(out.data()).size(), c.length);
    EXPECT_EQ(out.data(), working);
    EXPECT_EQ(TakeOutput(), trace_of(passes));
  }
}

TEST_F(ReplaceTest, RemoveFirstAndAllPrintNothing) {
  struct Case {
    const char* text;
    const char* pattern;
    const char* first;  // after remove_first
    const char* all;    // after remove_all
  } cases[] = {
      {"a-b-c", "-", "ab-c", "abc"},
      {"ab", "a", "b", "b"},
      {"abc", "abc", "", ""},
      // A removal that brings two halves of the pattern together: the next
      // pass removes the occurrence it forms.
      {"aabb", "ab", "ab", ""},
      {"aaaa", "aa", "aa", ""},
      {"aaa", "aa", "a", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "text '" << c.text << "' pattern '" << c.pattern << "'");
    std::vector<char> first = exact_buffer(std::string(c.first).size() + 1);
    toolkit::remove_first(c.text, first.data(), c.pattern);
    EXPECT_STREQ(first.data(), c.first);
    std::vector<char> all = exact_buffer(std::string(c.all).size() + 1);
    toolkit::remove_all(c.text, all.data(), c.pattern);
    EXPECT_STREQ(all.data(), c.all);
    EXPECT_EQ(TakeOutput(), "");
  }
}

}  // namespace
