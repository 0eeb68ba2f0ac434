// Copies into a caller's buffer and in-place rewrites: every destination here
// is a heap buffer of exactly the documented capacity, so the address
// sanitizer catches any byte written or read beyond it.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "support/bytes.h"
#include "toolkit/text.h"

namespace {

using testing_support::exact_text;
using testing_support::shown;

// A destination of exactly `capacity` bytes, filled with a marker so that a
// missing terminator shows.
std::unique_ptr<char[]> destination(int capacity) {
  // The capacity counts the terminator, so callers pass the length of the longest result plus one.
  // A plain array has no spare room behind it, as a std::string might, that would hide a write one
  // byte too far.
  std::unique_ptr<char[]> dst(new char[static_cast<size_t>(capacity)]);
  std::memset(dst.get(), '#', static_cast<size_t>(capacity));
  return dst;
}

// Counts zero bytes inside the string too, and gives an int to match the positions and counts the
// toolkit takes.
int length(const std::string& s) { return static_cast<int>(s.size()); }

TEST(Wrappers, CopyAndAppendFillExactlySizedBuffers) {
  // Three bytes, three more and the terminator. The append has to start on the terminator of
  // "abc", at index 3, or the text would end early or overrun.
  auto dst = destination(7);
  toolkit::copy_text(dst.get(), "abc");
  toolkit::append_text(dst.get(), "def");
  EXPECT_STREQ(dst.get(), "abcdef");
  EXPECT_EQ(toolkit::text_length(dst.get()), 6);
  EXPECT_EQ(toolkit::text_length(""), 0);
}

// Only A-Z fold, for every byte value, also where char is signed.
TEST(LetterCase, OnlyAsciiLettersChangeForEveryByte) {
  std::string all;
  // Zero is left out because it would end the text, so the byte with code c stands at index c - 1
  // and the terminator at index 255.
  for (int code = 1; code < 256; ++code) all += static_cast<char>(code);
  auto lowered = exact_text(all);
  auto uppered = exact_text(all);
  toolkit::lower_text(lowered.get());
  toolkit::upper_text(uppered.get());
  for (int code = 1; code < 256; ++code) {
    const char ch = static_cast<char>(code);
    // Judged on the int code and not on ch, which is negative from code 128 on where char is
    // signed. 'Z' is 90 and lowers to 122, while 0xC9 has to stay as it is.
    const bool upper = code >= 'A' && code <= 'Z';
    const bool lower = code >= 'a' && code <= 'z';
    const char expected_lower = upper ? static_cast<char>(code + 32) : ch;
    const char expected_upper = lower ? static_cast<char>(code - 32) : ch;
    EXPECT_EQ(toolkit::lower_char(ch), expected_lower) << "code " << code;
    EXPECT_EQ(lowered[code - 1], expected_lower) << "code " << code;
    EXPECT_EQ(uppered[code - 1], expected_upper) << "code " << code;
  }
  EXPECT_EQ(lowered[255], '\0');
  EXPECT_EQ(uppered[255], '\0');
}

// The count alone decides how much is read, as no terminator stops the copy, so a count in the
// table must not exceed the size of src.
struct copy_first_case {
  std::string src;  // may hold zero bytes: copy_first copies them like any other
  int count;
  std::string expected;
};

TEST(CopyFirst, CopiesExactlyCountBytesWhateverTheyAre) {
  const copy_first_case cases[] = {
      {"abcdef", 3, "abc"},
      {"abcdef", 6, "abcdef"},
      {"abcdef", 0, ""},
      {"abcdef", -4, ""},
      {"", 0, ""},
      {std::string("ab\0cd", 5), 5, std::string("ab\0cd", 5)},
      {"\xe9\xff", 2, "\xe9\xff"},
  };
  for (const auto& c : cases) {
    // A count of zero or below copies nothing but still writes the terminator, so the destination
    // needs one byte even for -4.
    const int written = c.count > 0 ? c.count : 0;
    // No terminator is stored behind the source, so with count 6 of "abcdef" a read of even one
    // byte more leaves the buffer.
    std::unique_ptr<char[]> src(new char[c.src.size()]);
    std::memcpy(src.get(), c.src.data(), c.src.size());
    auto dst = destination(written + 1);
    toolkit::copy_first(src.get(), dst.get(), c.count);
    // Compared by length, since a string comparison would stop at the zero in "ab\0cd" and miss
    // the last two bytes.
    EXPECT_EQ(std::string(dst.get(), static_cast<size_t>(written)), c.expected)
        << shown(c.src) << " count " << c.count;
    EXPECT_EQ(dst[written], '\0') << shown(c.src) << " count " << c.count;
  }
}

// `from` is the first position copied and `to` the one behind the last: 2 and 5 take "cde" out of
// "abcdef".
struct copy_range_case {
  std::string src;
  int from;
  int to;
  std::string expected;
};

TEST(CopyRange, CopiesFromUpToTheExclusiveEnd) {
  const copy_range_case cases[] = {
      {"abcdef", 2, 5, "cde"}, {"abcdef", 0, 6, "abcdef"}, {"abcdef", 5, 6, "f"},
      {"abcdef", 3, 3, ""},    {"abcdef", 5, 2, ""},       {"abcdef", INT_MAX, INT_MIN, ""},
      {"", 0, 0, ""},
  };
  for (const auto& c : cases) {
    // The comparison comes before the subtraction because INT_MIN - INT_MAX would overflow an int.
    // An empty or backward range leaves room for the terminator alone.
    const int written = c.from < c.to ? c.to - c.from : 0;
    const auto src = exact_text(c.src);
    auto dst = destination(written + 1);
    toolkit::copy_range(src.get(), dst.get(), c.from, c.to);
    EXPECT_STREQ(dst.get(), c.expected.c_str()) << shown(c.src) << " " << c.from << ".." << c.to;
  }
}

// The copies whose destination holds n+1 bytes.
struct whole_copy_case {
  const char* name;
  // A std::function holds plain functions such as copy_reversed as well as the lambdas below,
  // which bind the extra bytes a copy needs.
  std::function<void(const char*, char*)> copy;
  std::string src;
  std::string expected;
};

TEST(WholeCopies, LeaveOutOrReorderBytesIntoAnNPlusOneBuffer) {
  // Binds the byte to leave out, so that the copy fits the table's form of source and destination.
  const auto without = [](char ch) {
    return [ch](const char* src, char* dst) { toolkit::copy_without_char(src, dst, ch); };
  };
  const auto skipping = [](char stop, char restart) {
    return [stop, restart](const char* src, char* dst) {
      toolkit::copy_skipping_runs(src, dst, stop, restart);
    };
  };
  // A second stop byte within a run changes nothing, so "#a#b|c" gives "|c". With '#' as both stop
  // and restart, a run ends on the byte that began it, and the text comes through whole. Some
  // literals are split in two because a hex escape would take a following 'a' as one more digit.
  const whole_copy_case cases[] = {
      // Without one byte.
      {"without '-'", without('-'), "a-b-c", "abc"},
      {"without '-'", without('-'), "---", ""},
      {"without '-'", without('-'), "", ""},
      {"without zero", without('\0'), "abc", "abc"},
      {"without 0xe9", without('\xe9'),
       "\xe9"
       "a\xe9",
       "a"},
      // Reversed.
      {"reversed", toolkit::copy_reversed, "abc", "cba"},
      {"reversed", toolkit::copy_reversed, "a", "a"},
      {"reversed", toolkit::copy_reversed, "", ""},
      {"reversed", toolkit::copy_reversed, "a\xe9\xff",
       "\xff\xe9"
       "a"},
      // Runs from a stop byte up to (not including) the next restart byte.
      {"skipping # to |", skipping('#', '|'), "ab#cd|ef", "ab|ef"},
      {"skipping # to |", skipping('#', '|'), "ab#cd", "ab"},
      {"skipping # to |", skipping('#', '|'), "a#b|c#d|e", "a|c|e"},
      {"skipping # to |", skipping('#', '|'), "#a#b|c", "|c"},
      {"skipping # to |", skipping('#', '|'), "a|b#c", "a|b"},
      {"skipping # to |", skipping('#', '|'), "#", ""},
      {"skipping # to |", skipping('#', '|'), "", ""},
      {"skipping # to #", skipping('#', '#'), "a#b#c", "a#b#c"},
      // Comments from a semicolon to the end of their line.
      {"semicolons", toolkit::strip_semicolon_runs, "x=1 ; note\ny=2", "x=1 \ny=2"},
      {"semicolons", toolkit::strip_semicolon_runs, "a\nb;c", "a\nb"},
      {"semicolons", toolkit::strip_semicolon_runs, ";all\n;gone", "\n"},
      {"semicolons", toolkit::strip_semicolon_runs, "no comment", "no comment"},
  };
  for (const auto& c : cases) {
    const auto src = exact_text(c.src);
    // None of these copies makes a text longer, so the source's length plus one is enough even
    // where nothing is left out.
    auto dst = destination(length(c.src) + 1);
    c.copy(src.get(), dst.get());
    EXPECT_STREQ(dst.get(), c.expected.c_str()) << c.name << " of " << shown(c.src);
    // The source has to come through unchanged, which a reversal done in place before copying
    // would fail.
    EXPECT_EQ(std::string(src.get()), c.src) << c.name << " changed its source";
  }
}

// `count` is the length of the head and `pos` the start of the tail. Neither depends on the other,
// so the parts may overlap or leave a gap between them.
struct head_tail_case {
  std::string src;
  int count;
  int pos;
  std::string head;
  std::string tail;
};

TEST(CopyHeadTail, CutsTwoIndependentParts) {
  const head_tail_case cases[] = {
      {"key=value", 3, 4, "key", "value"},
      {"key=value", 4, 4, "key=", "value"},     // together the whole text
      {"key=value", 5, 2, "key=v", "y=value"},  // overlapping
      {"key=value", 0, 9, "", ""},
      {"key=value", 9, 0, "key=value", "key=value"},
      {"", 0, 0, "", ""},
  };
  for (const auto& c : cases) {
    const int n = length(c.src);
    const auto src = exact_text(c.src);
    auto head = destination(c.count + 1);
    // From "key=value", 9 bytes long, a tail at 4 needs 9 - 4 + 1 = 6 bytes: "value" and its
    // terminator. A position at or behind the end needs just the terminator.
    auto tail = destination(c.pos >= n ? 1 : n - c.pos + 1);
    toolkit::copy_head_tail(src.get(), head.get(), c.count, tail.get(), c.pos);
    EXPECT_STREQ(head.get(), c.head.c_str()) << shown(c.src) << " " << c.count << "/" << c.pos;
    EXPECT_STREQ(tail.get(), c.tail.c_str()) << shown(c.src) << " " << c.count << "/" << c.pos;
  }
}

struct rewrite_case {
  const char* name;
  std::function<void(char*)> rewrite;
  std::string text;
  // The bytes the text's first expected.size() positions hold afterwards,
  // zero bytes included; the byte behind them is a terminator.
  std::string expected;
};

TEST(Rewrites, ChangeTheTextInPlace) {
  // These helpers bind a rewrite's arguments, so that the table can hold it as a function of the
  // text alone.
  const auto add = [](int amount) {
    return [amount](char* text) { toolkit::add_to_chars(text, amount); };
  };
  const auto subtract = [](int amount) {
    return [amount](char* text) { toolkit::subtract_from_chars(text, amount); };
  };
  const auto replace = [](char from, char to) {
    return [from, to](char* text) { toolkit::replace_char(text, from, to); };
  };
  const auto truncate = [](int pos) {
    return [pos](char* text) { toolkit::truncate_at(text, pos); };
  };
  // The sums to check by hand: 'a' is 97, and 97 + 159 = 256 leaves 0, while 'b' gives 257 and
  // leaves 1. The low 8 bits of INT_MAX are 255, which acts as -1 and turns "b" into "a"; those of
  // INT_MIN are 0. Replacing zero must spare the terminator, or the text would lose its end.
  const rewrite_case cases[] = {
      // Blanks close up; other white space stays.
      {"remove_blanks", toolkit::remove_blanks, "a b  c ", "abc"},
      {"remove_blanks", toolkit::remove_blanks, "a\tb c\n", "a\tbc\n"},
      {"remove_blanks", toolkit::remove_blanks, "   ", ""},
      {"remove_blanks", toolkit::remove_blanks, "", ""},
      {"remove_blanks", toolkit::remove_blanks, " \xe9 ", "\xe9"},
      // Letter case.
      {"lower_text", toolkit::lower_text, "AbC1", "abc1"},
      {"upper_text", toolkit::upper_text, "abc1", "ABC1"},
      {"lower_text", toolkit::lower_text, "\xc9\xe9Z", "\xc9\xe9z"},
      {"upper_text", toolkit::upper_text, "\xc9\xe9z", "\xc9\xe9Z"},
      // Shifts modulo 256: only the low 8 bits of the amount count.
      {"add 1", add(1), "abc", "bcd"},
      {"add 256", add(256), "abc", "abc"},
      {"add -1", add(-1), "bcd", "abc"},
      {"add INT_MIN", add(INT_MIN), "abc", "abc"},
      {"add INT_MAX", add(INT_MAX), "b", "a"},
      {"subtract 1", subtract(1), "bcd", "abc"},
      {"subtract 257", subtract(257), "bcd", "abc"},
      {"subtract INT_MIN", subtract(INT_MIN), "abc", "abc"},
      {"add 1", add(1), "\xfe", "\xff"},
      // A byte that becomes zero ends the text, but the walk goes on.
      {"add 159", add(159), "ab", std::string("\0\x01", 2)},
      {"add 1", add(1),
       "a\xff"
       "b",
       std::string("b\0c", 3)},
      {"subtract 97", subtract(97), "aab", std::string("\0\0\x01", 3)},
      // One byte replaced by another.
      {"replace . by /", replace('.', '/'), "a.b.c", "a/b/c"},
      {"replace . by zero", replace('.', '\0'), "a.b.c", std::string("a\0b\0c", 5)},
      {"replace zero by x", replace('\0', 'x'), "abc", "abc"},
      {"replace 0xe9 by e", replace('\xe9', 'e'), "\xe9t\xe9", "ete"},
      {"replace a by b", replace('a', 'b'), "aba", "bbb"},
      // Cut short.
      {"truncate at 2", truncate(2), "abcdef", "ab"},
      {"truncate at 0", truncate(0), "abc", ""},
      {"truncate at n", truncate(3), "abc", "abc"},
  };
  for (const auto& c : cases) {
    auto text = exact_text(c.text);
    c.rewrite(text.get());
    // Taken by length so that bytes behind a new zero are compared too; a plain string comparison
    // would pass "b\0c" on its first byte.
    EXPECT_EQ(std::string(text.get(), c.expected.size()), c.expected)
        << c.name << " of " << shown(c.text);
    // For a text that got shorter this is the new end: "a b  c " becomes "abc" with a zero at
    // index 3. What lies behind it is not checked.
    EXPECT_EQ(text[c.expected.size()], '\0') << c.name << " of " << shown(c.text);
  }
}

// After a zero byte appears mid-text, every later reader stops there.
TEST(Rewrites, AZeroByteEndsTheTextForLaterReaders) {
  // The text becomes "a\0b\0c". The length is then 1, and upper_text changes the 'a' but leaves
  // 'b' and 'c' in lower case, which shows where it stopped.
  auto text = exact_text("a.b.c");
  toolkit::replace_char(text.get(), '.', '\0');
  EXPECT_EQ(toolkit::text_length(text.get()), 1);
  toolkit::upper_text(text.get());
  EXPECT_EQ(std::string(text.get(), 5), std::string("A\0b\0c", 5));
}

}  // namespace
