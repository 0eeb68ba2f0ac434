// Names as a terminal may be sent them: controls, C1 controls of a Unicode
// list and bidi controls as "?", everything else byte for byte.
#include "console/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/bytes.h"
#include "toolkit/detail/utf8.h"

namespace {

using console::terminal_lines;
using console::terminal_text;
using testing_support::bytes;
using testing_support::shown;

struct text_case {
  std::string name;
  std::string unicode_shown;  // in a Unicode (UTF-8) list
  std::string eight_bit_shown;
};

TEST(TerminalText, ControlsShowAsPlaceholders) {
  const text_case cases[] = {
      // A title set, a bell and the screen cleared: every control a "?".
      {"x\x1b]0;title\x07\x1b[2Jy.txt", "x?]0;title??[2Jy.txt", "x?]0;title??[2Jy.txt"},
      {bytes("a\0b\tc\nd\re\x7f"), "a?b?c?d?e?", "a?b?c?d?e?"},
      {"\x1b", "?", "?"},
      // C1 controls: one "?" each in UTF-8; letters of the code page in 8-bit text.
      {"x\xc2\x9b"
       "1m",
       "x?1m",
       "x\xc2\x9b"
       "1m"},
      {"\xc2\x80\xc2\x9f", "??", "\xc2\x80\xc2\x9f"},
      {"caf\xe9 \x80 \x9b \x9f", "caf\xe9 \x80 \x9b \x9f", "caf\xe9 \x80 \x9b \x9f"},
      // Bidi controls: the name shows in its own order.
      {"invoice\xe2\x80\xae"
       "fdp.exe",
       "invoice?fdp.exe",
       "invoice\xe2\x80\xae"
       "fdp.exe"},
      {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad", "????",
       "\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad"},
      {"a\xe2\x81\xa6"
       "b\xe2\x81\xa7"
       "c\xe2\x81\xa8"
       "d\xe2\x81\xa9",
       "a?b?c?d?",
       "a\xe2\x81\xa6"
       "b\xe2\x81\xa7"
       "c\xe2\x81\xa8"
       "d\xe2\x81\xa9"},
      {"\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "???", "\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c"},
      // What ordinary names hold stays: joiners, an emoji tag, dashes, NBSP, Arabic.
      {"\xe0\xa4\x95\xe0\xa5\x8d\xe2\x80\x8d\xe0\xa4\xb7 \xe2\x80\x8c",
       "\xe0\xa4\x95\xe0\xa5\x8d\xe2\x80\x8d\xe0\xa4\xb7 \xe2\x80\x8c",
       "\xe0\xa4\x95\xe0\xa5\x8d\xe2\x80\x8d\xe0\xa4\xb7 \xe2\x80\x8c"},
      {"\xf0\x9f\x8f\xb4\xf3\xa0\x81\xa7\xf3\xa0\x81\xbf",
       "\xf0\x9f\x8f\xb4\xf3\xa0\x81\xa7\xf3\xa0\x81\xbf",
       "\xf0\x9f\x8f\xb4\xf3\xa0\x81\xa7\xf3\xa0\x81\xbf"},
      {"a\xe2\x80\x93\xe2\x82\xac\xc2\xa0\xd8\xa7", "a\xe2\x80\x93\xe2\x82\xac\xc2\xa0\xd8\xa7",
       "a\xe2\x80\x93\xe2\x82\xac\xc2\xa0\xd8\xa7"},
      // Bytes that are no valid UTF-8 stay, cut leads included.
      {"\x9b\xc2 \xe2\x80", "\x9b\xc2 \xe2\x80", "\x9b\xc2 \xe2\x80"},
      {"", "", ""},
  };
  for (const text_case& c : cases) {
    EXPECT_EQ(terminal_text(c.name, true), c.unicode_shown) << shown(c.name);
    EXPECT_EQ(terminal_text(c.name, false), c.eight_bit_shown) << shown(c.name);
  }
}

// Every code point, at every place around the sixteen-byte blocks of the
// sift, against the rule written out.
TEST(TerminalText, EveryCodePointAgainstTheRule) {
  for (char32_t code_point = 0; code_point <= 0x10ffff; ++code_point) {
    if (code_point >= 0xd800 && code_point <= 0xdfff) continue;
    std::string character;
    toolkit::utf8::append(code_point, &character);
    const bool unsafe = code_point < 0x20 || (code_point >= 0x7f && code_point <= 0x9f) ||
                        console::is_bidi_control(code_point);
    const std::size_t place = 13 + code_point % 5;  // across the end of the first block
    const std::string text = std::string(place, 'a') + character + std::string(20, 'b');
    const std::string expected =
        unsafe ? std::string(place, 'a') + "?" + std::string(20, 'b') : text;
    ASSERT_EQ(terminal_text(text, true), expected) << std::hex << code_point;
  }
}

TEST(TerminalText, BidiControlsAreTheListedOnes) {
  for (const char32_t code_point : {0x061c, 0x200e, 0x200f, 0x202a, 0x202e, 0x2066, 0x2069})
    EXPECT_TRUE(console::is_bidi_control(code_point)) << std::hex << code_point;
  for (const char32_t code_point :
       {0x061b, 0x200c, 0x200d, 0x2029, 0x202f, 0x2065, 0x206a, 0xe0067})
    EXPECT_FALSE(console::is_bidi_control(code_point)) << std::hex << code_point;
}

TEST(TerminalText, LinesKeepTheirEnds) {
  const std::string long_line = std::string(40, 'p') + "\x1b[2J" + std::string(40, 'q');
  const struct {
    std::string lines, unicode_shown;
  } cases[] = {
      {"a\tb\r\nc\rd\n", "a?b\r\nc?d\n"},
      {"C:\\a\nC:\\b\n", "C:\\a\nC:\\b\n"},
      {"x\r", "x?"},
      {"\r\r\n\n", "?\r\n\n"},
      {"inv\xe2\x80\xae"
       "fdp.exe\r\n",
       "inv?fdp.exe\r\n"},
      {long_line + "\n" + long_line + "\r\n", std::string(40, 'p') + "?[2J" + std::string(40, 'q') +
                                                  "\n" + std::string(40, 'p') + "?[2J" +
                                                  std::string(40, 'q') + "\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(terminal_lines(c.lines, true), c.unicode_shown) << shown(c.lines);
    EXPECT_EQ(console::terminal_lines_unchanged(c.lines, true), c.lines == c.unicode_shown)
        << shown(c.lines);
  }
  // C2 85 is NEL in a Unicode list, two letters of the code page in an 8-bit one.
  const std::string next_line = "caf\xc2\x85.txt\r\n";
  EXPECT_TRUE(console::terminal_lines_unchanged(next_line, false));
  EXPECT_FALSE(console::terminal_lines_unchanged(next_line, true));
}

}  // namespace
