// The ASCII case rule over every byte value: exactly the C locale's toupper
// and tolower, and the fold bits that the block scans use.
#include "toolkit/ascii.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

TEST(Ascii, EveryByteAsTheCLocaleHasIt) {
  for (int code = 0; code < 256; ++code) {
    const char ch = static_cast<char>(code);
    SCOPED_TRACE(code);
    EXPECT_EQ(toolkit::ascii_upper(ch), static_cast<char>(std::toupper(code)));
    EXPECT_EQ(toolkit::ascii_lower(ch), static_cast<char>(std::tolower(code)));
    EXPECT_EQ(toolkit::is_ascii_upper(ch), std::isupper(code) != 0);
    EXPECT_EQ(toolkit::is_ascii_lower(ch), std::islower(code) != 0);
  }
}

TEST(Ascii, FoldBitsMatchABytePreciselyInEitherCase) {
  for (int query = 0; query < 256; ++query) {
    const char q = static_cast<char>(query);
    for (int byte = 0; byte < 256; ++byte) {
      const char b = static_cast<char>(byte);
      const bool folded_equal =
          static_cast<char>(b | toolkit::ascii_fold_bits(q)) == toolkit::ascii_lower(q);
      ASSERT_EQ(folded_equal, toolkit::ascii_upper(b) == toolkit::ascii_upper(q))
          << "query byte " << query << ", list byte " << byte;
    }
  }
}

}  // namespace
