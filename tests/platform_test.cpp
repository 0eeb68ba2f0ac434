/*
 * Checks in-place upper-casing and integer-to-text conversion as reached through platform.h, by
 * the returned pointer and the buffer's bytes. Buffers prefilled with '#' reveal a write behind
 * the terminator. The macro must precede every include, because Microsoft's headers read it while
 * being parsed.
 */
#if defined(_MSC_VER) && !defined(_CRT_SECURE_NO_WARNINGS)
#define _CRT_SECURE_NO_WARNINGS
#endif

#include "toolkit/detail/platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(Strupr, UpperCasesOnlyTheAsciiLettersInPlace) {
  const struct {
    std::string before;
    std::string after;
  } cases[] = {
      {"", ""},
      {"abcxyz", "ABCXYZ"},
      {"Mixed Case 123", "MIXED CASE 123"},
      // The bytes next to the letter ranges and punctuation stay.
      {"`a{z@A[Z", "`A{Z@A[Z"},
      {"c:\\dir\\file_1.txt", "C:\\DIR\\FILE_1.TXT"},
      // Bytes above 127, accented letters of any code page included, stay.
      {"\xE4\xE9\xFF\x80q", "\xE4\xE9\xFF\x80Q"},
  };
  for (const auto& row : cases) {
    // A row can hold at most 30 characters, leaving room for the terminator and one '#'.
    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    std::memcpy(buffer, row.before.c_str(), row.before.size() + 1);
    EXPECT_EQ(buffer, _strupr(buffer)) << row.before;
    EXPECT_EQ(row.after, std::string(buffer)) << row.before;
    // Nothing behind the terminator is touched.
    EXPECT_EQ('#', buffer[row.before.size() + 1]) << row.before;
  }
}

TEST(Strupr, ChangesEveryByteOnlyWhenItIsALowerCaseLetter) {
  char all[256];
  // Code 0 would end the string early, so code c sits at index c - 1: 'a' (97) at 96.
  for (int code = 1; code < 256; ++code) all[code - 1] = static_cast<char>(code);
  all[255] = '\0';
  _strupr(all);
  for (int code = 1; code < 256; ++code) {
    const int expected = code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
    EXPECT_EQ(expected, static_cast<unsigned char>(all[code - 1])) << "code " << code;
  }
}

TEST(Itoa, ReturnsItsBufferHoldingTheWholeText) {
  // The widest text: 32 binary digits and the terminator in 33 bytes.
  char buffer[33 + 2];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(buffer, _itoa(-1, buffer, 2));
  // Radix 2 shows the bit pattern of -1, with no minus sign.
  EXPECT_EQ(std::string(32, '1'), std::string(buffer));
  EXPECT_EQ('#', buffer[33]);
}

#ifndef _WIN32
TEST(Itoa, SubstituteLeavesTheEmptyTextForARadixOutOfRange) {
  const int radixes[] = {-10, 0, 1, 37, 100};
  for (int radix : radixes) {
    // The old text proves that the call itself writes the terminator at index 0.
    char buffer[8] = "keep";
    EXPECT_EQ(buffer, _itoa(42, buffer, radix)) << radix;
    EXPECT_STREQ("", buffer) << radix;
  }
}
#endif

}  // namespace
