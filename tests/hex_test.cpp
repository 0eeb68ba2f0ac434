#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "toolkit/text.h"

namespace {

struct radix_case {
  int value;
  int radix;
  const char* text;
};

// Runs through the C runtime's _itoa on Windows and through the toolkit's own
// elsewhere: both must agree on every row.
TEST(IntToText, WritesEveryRadixAndSignLikeTheWindowsRuntime) {
  const radix_case cases[] = {
      // Decimal: the only radix with a minus sign.
      {0, 10, "0"},
      {7, 10, "7"},
      {-255, 10, "-255"},
      {INT_MAX, 10, "2147483647"},
      {INT_MIN, 10, "-2147483648"},
      // Hexadecimal: lower-case digits; a negative value shows its bit pattern.
      {255, 16, "ff"},
      {0xABCDEF, 16, "abcdef"},
      {-1, 16, "ffffffff"},
      {INT_MIN, 16, "80000000"},
      {-255, 16, "ffffff01"},
      // Binary and octal, up to all 32 bits.
      {0, 2, "0"},
      {5, 2, "101"},
      {-1, 2, "11111111111111111111111111111111"},
      {INT_MIN, 2, "10000000000000000000000000000000"},
      {8, 8, "10"},
      {-1, 8, "37777777777"},
      // The widest radix uses every letter.
      {35, 36, "z"},
      {36, 36, "10"},
      {INT_MAX, 36, "zik0zj"},
      {-1, 36, "1z141z3"},
  };
  for (const radix_case& row : cases) {
    char buffer[40];
    std::memset(buffer, '#', sizeof buffer);
    toolkit::int_to_text(row.value, buffer, row.radix);
    EXPECT_STREQ(row.text, buffer) << "value " << row.value << " radix " << row.radix;
  }
}

TEST(TextToInt, ReadsLeadingDecimalLikeAtoi) {
  const struct {
    const char* text;
    int value;
  } cases[] = {
      {"42", 42},
      {"-17", -17},
      {"+8", 8},
      {"  12abc", 12},
      {"abc", 0},
      {"", 0},
      {"0x1f", 0},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(row.value, toolkit::text_to_int(row.text)) << '"' << row.text << '"';
  }
}

TEST(HexDigit, RecognisesAndValuesEveryByte) {
  // Every one of the 256 byte values: exactly 0-9, a-f and A-F are digits.
  for (int code = 0; code < 256; ++code) {
    const char ch = static_cast<char>(code);
    int expected = -1;
    if (code >= '0' && code <= '9') expected = code - '0';
    if (code >= 'a' && code <= 'f') expected = code - 'a' + 10;
    if (code >= 'A' && code <= 'F') expected = code - 'A' + 10;
    EXPECT_EQ(expected, toolkit::hex_digit_value(ch)) << "code " << code;
    EXPECT_EQ(expected >= 0 ? 1 : 0, toolkit::is_hex_digit(ch)) << "code " << code;
  }
}

TEST(HexText, AcceptsOnlyTextsOfDigits) {
  const struct {
    const char* text;
    int expected;
  } cases[] = {
      // All digits, in either case; the empty text has no failing byte.
      {"", 1},
      {"1aF", 1},
      {"0123456789abcdefABCDEF", 1},
      // One bad byte anywhere fails the whole text.
      {"12x4", 0},
      {"x", 0},
      {"ab ", 0},
      {"-1", 0},
      {"\xC1", 0},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(row.expected, toolkit::is_hex_text(row.text)) << '"' << row.text << '"';
  }
}

TEST(HexTextValue, ReadsWrapsAndCyclesEveryEightDigits) {
  const struct {
    const char* text;
    int value;
  } cases[] = {
      // Plain values, either case.
      {"7", 7},
      {"10", 16},
      {"ff", 255},
      {"FF", 255},
      {"abc", 2748},
      {"00000000ff", 255},
      // Invalid bytes count as -1 times their weight.
      {"x", -1},
      {"1x", 15},
      {"x1", -15},
      {"xx", -17},
      // The 32-bit wrap: eight digits fill the int.
      {"7fffffff", INT_MAX},
      {"80000000", INT_MIN},
      {"ffffffff", -1},
      {"fffffffe", -2},
      // A ninth digit weighs 1 again, a tenth 16: cycles of eight.
      {"100000000", 1},
      {"123456789", 0x23456789 + 1},
      {"f00000000", 15},
      {"1000000000", 16},
      {"1000000000000000", 0x10000000},
      {"10000000000000000", 1},
      // Nothing to read.
      {"", 0},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(row.value, toolkit::hex_text_value(row.text)) << '"' << row.text << '"';
  }
}

TEST(HexTextValue, EmptyTextReadsNothingBehindItsTerminator) {
  // A one-byte heap buffer: under the address sanitizer a read of the byte
  // behind the terminator is an error.
  char* empty = new char[1];
  empty[0] = '\0';
  EXPECT_EQ(0, toolkit::hex_text_value(empty));
  delete[] empty;
}

}  // namespace
