// The one UTF-8 module: decoding one character, encoding, character starts,
// and the WTF-8 conversions to and from UTF-16.
#include "toolkit/detail/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "support/bytes.h"

namespace {

using testing_support::shown;
using toolkit::utf8::form;

struct decode_case {
  std::string bytes;
  char32_t code_point;
  std::size_t size;
  form found;
};

TEST(Utf8, DecodeOneCharacter) {
  const decode_case cases[] = {
      // Every length, and the first and last value of each.
      {"a", U'a', 1, form::whole},
      {std::string(1, '\0'), 0, 1, form::whole},
      {"\x7f", 0x7f, 1, form::whole},
      {"\xc2\x80", 0x80, 2, form::whole},
      {"\xdf\xbf", 0x7ff, 2, form::whole},
      {"\xe0\xa0\x80", 0x800, 3, form::whole},
      {"\xef\xbf\xbf", 0xffff, 3, form::whole},
      {"\xf0\x90\x80\x80", 0x10000, 4, form::whole},
      {"\xf4\x8f\xbf\xbf", 0x10ffff, 4, form::whole},
      // Beside the surrogates.
      {"\xed\x9f\xbf", 0xd7ff, 3, form::whole},
      {"\xee\x80\x80", 0xe000, 3, form::whole},
      // Only the character is read, not what follows it.
      {"\xc3\xa9x", U'\u00e9', 2, form::whole},
      // Overlong forms.
      {"\xc0\xaf", 0, 1, form::invalid},
      {"\xc1\xbf", 0, 1, form::invalid},
      {"\xe0\x9f\xbf", 0, 1, form::invalid},
      {"\xf0\x8f\xbf\xbf", 0, 1, form::invalid},
      // Surrogates.
      {"\xed\xa0\x80", 0, 1, form::invalid},
      {"\xed\xbf\xbf", 0, 1, form::invalid},
      // Above U+10FFFF, and bytes that never begin a character.
      {"\xf4\x90\x80\x80", 0, 1, form::invalid},
      {"\xf5\x80\x80\x80", 0, 1, form::invalid},
      {"\xff", 0, 1, form::invalid},
      {"\x80", 0, 1, form::invalid},
      {"\xbf\xbf", 0, 1, form::invalid},
      // A continuation missing in the middle.
      {"\xe6x\x97", 0, 1, form::invalid},
      {"\xf0\x9f\x98x", 0, 1, form::invalid},
      // Cut by the end: a start that could still become a character.
      {"\xc3", 0, 1, form::cut},
      {"\xe6\x97", 0, 1, form::cut},
      {"\xf0\x9f\x98", 0, 1, form::cut},
      // Cut, but already no character: invalid, not waiting.
      {"\xe0\x80", 0, 1, form::invalid},
      {"\xed\xa0", 0, 1, form::invalid},
  };
  for (const decode_case& row : cases) {
    const char* at = row.bytes.data();
    const toolkit::utf8::character ch = toolkit::utf8::decode(at, at + row.bytes.size());
    EXPECT_EQ(ch.code_point, row.code_point) << shown(row.bytes);
    EXPECT_EQ(ch.size, row.size) << shown(row.bytes);
    EXPECT_EQ(ch.form, row.found) << shown(row.bytes);
  }
}

TEST(Utf8, DecodeWtf8TakesLoneSurrogatesAndRefusesTheRest) {
  const decode_case cases[] = {
      // A surrogate, high or low, in the three bytes its value gives.
      {"\xed\xa0\x80", 0xd800, 3, form::whole},
      {"\xed\xaf\xbf", 0xdbff, 3, form::whole},
      {"\xed\xbf\xbf", 0xdfff, 3, form::whole},
      // What UTF-8 takes, WTF-8 takes the same way.
      {"\xed\x9f\xbf", 0xd7ff, 3, form::whole},
      {"\xc3\xa9x", U'\u00e9', 2, form::whole},
      {"\xf0\x9f\x98\x80", 0x1f600, 4, form::whole},
      // Overlong forms, above U+10FFFF, stray and cut bytes stay refused.
      {"\xc0\x80", 0, 1, form::invalid},
      {"\xe0\x80\x80", 0, 1, form::invalid},
      {"\xf0\x8d\xa0\x80", 0, 1, form::invalid},
      {"\xf4\x90\x80\x80", 0, 1, form::invalid},
      {"\x80", 0, 1, form::invalid},
      {"\xed\xa0", 0, 1, form::cut},
      {"\xed\xa0x", 0, 1, form::invalid},
  };
  for (const decode_case& row : cases) {
    const char* at = row.bytes.data();
    const toolkit::utf8::character ch = toolkit::utf8::decode_wtf8(at, at + row.bytes.size());
    EXPECT_EQ(ch.code_point, row.code_point) << shown(row.bytes);
    EXPECT_EQ(ch.size, row.size) << shown(row.bytes);
    EXPECT_EQ(ch.form, row.found) << shown(row.bytes);
  }
}

TEST(Utf8, Wtf8ConvertsToUtf16OnlyWhereEveryByteIsACharacter) {
  struct convert_case {
    std::string wtf8;
    std::u16string utf16;
    bool clean;
  };
  const convert_case cases[] = {
      {"", u"", true},
      {"C:\\\xc3\x9c"
       "ber.docx",
       u"C:\\\u00dcber.docx", true},
      {"\xf0\x9f\x98\x80", u"\xd83d\xde00", true},
      // A lone surrogate is the very unit the name holds.
      {"a\xed\xa0\x80"
       "b",
       u"a\xd800"
       u"b",
       true},
      {"\xed\xbf\xbf", u"\xdfff", true},
      // An overlong NUL must not cut the name short: it is no character.
      {"C:\\Tools\\setup.exe\xc0\x80.txt", u"C:\\Tools\\setup.exe\ufffd\ufffd.txt", false},
      // Overlong, above U+10FFFF, stray continuation, cut at the end.
      {"\xe0\x80\xaf", u"\ufffd\ufffd\ufffd", false},
      {"\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd", false},
      {"a\x80", u"a\ufffd", false},
      {"a\xe6\x97", u"a\ufffd\ufffd", false},
      // A pair written as two 3-byte surrogates has a 4-byte form instead.
      {"\xed\xa0\xbd\xed\xb8\x80", u"\ufffd\ufffd", false},
      // U+FFFD itself is a character like any other.
      {"\xef\xbf\xbd", u"\ufffd", true},
  };
  for (const convert_case& row : cases) {
    std::u16string out = u">";
    EXPECT_EQ(toolkit::utf8::append_wtf8_as_utf16(row.wtf8, &out), row.clean) << shown(row.wtf8);
    EXPECT_EQ(out, u">" + row.utf16) << shown(row.wtf8);
  }
}

TEST(Utf8, Utf16ToWtf8AndBackIsTheSameName) {
  const std::u16string names[] = {
      u"C:\\\u00dcber.docx",
      u"\xd83d\xde00",
      u"a\xd800"
      u"b",             // a high surrogate without its partner
      u"\xdc00\xd800",  // a low one before a high one: two lone surrogates
      u"\xd800",        // a high surrogate at the end
  };
  for (const std::u16string& name : names) {
    std::string wtf8;
    toolkit::utf8::append_utf16_as_wtf8(name.data(), name.size(), &wtf8);
    std::u16string back;
    EXPECT_TRUE(toolkit::utf8::append_wtf8_as_utf16(wtf8, &back)) << shown(wtf8);
    EXPECT_EQ(back, name) << shown(wtf8);
  }
  std::string pair;
  toolkit::utf8::append_utf16_as_wtf8(u"\xd83d\xde00", 2, &pair);
  EXPECT_EQ(pair, "\xf0\x9f\x98\x80");
}

TEST(Utf8, EncodeWhatDecodeReadsBack) {
  struct encode_case {
    char32_t code_point;
    std::string bytes;
  };
  const encode_case cases[] = {
      {U'a', "a"},
      {0x7f, "\x7f"},
      {0x80, "\xc2\x80"},
      {0x7ff, "\xdf\xbf"},
      {0x800, "\xe0\xa0\x80"},
      {0xfffd, "\xef\xbf\xbd"},
      {0xffff, "\xef\xbf\xbf"},
      {0x10000, "\xf0\x90\x80\x80"},
      {0x1f600, "\xf0\x9f\x98\x80"},
      {0x10ffff, "\xf4\x8f\xbf\xbf"},
  };
  for (const encode_case& row : cases) {
    char out[toolkit::utf8::max_size];
    const std::size_t size = toolkit::utf8::encode(row.code_point, out);
    EXPECT_EQ(std::string(out, size), row.bytes) << std::hex << row.code_point;
    std::string appended = "x";
    toolkit::utf8::append(row.code_point, &appended);
    EXPECT_EQ(appended, "x" + row.bytes) << std::hex << row.code_point;
    const toolkit::utf8::character back = toolkit::utf8::decode(out, out + size);
    EXPECT_EQ(back.code_point, row.code_point) << std::hex << row.code_point;
    EXPECT_EQ(back.size, size) << std::hex << row.code_point;
  }
}

TEST(Utf8, CharacterStartsStepOverContinuationBytes) {
  // "a", "é" (2 bytes), "日" (3), "😀" (4), then a stray continuation byte.
  const std::string text = "a\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80\x80";
  struct step_case {
    std::size_t at, next, previous;
  };
  const step_case cases[] = {
      {0, 1, 0},    // the first character; nothing before it
      {1, 3, 0},    // "é" ends at 3; before it "a"
      {3, 6, 1},    // "日"
      {6, 11, 3},   // "😀" and the stray byte after it read as one step
      {11, 11, 6},  // the end
      {2, 3, 1},    // from inside "é": its end, and its own start
      {20, 11, 6},  // past the end: the end, and back over the continuations
  };
  for (const step_case& row : cases) {
    EXPECT_EQ(toolkit::utf8::next_start(text.data(), text.size(), row.at), row.next) << row.at;
    if (row.at <= text.size()) {
      EXPECT_EQ(toolkit::utf8::previous_start(text.data(), row.at), row.previous) << row.at;
    }
  }
}

}  // namespace
