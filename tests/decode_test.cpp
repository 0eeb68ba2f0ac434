// How the block reader recognises a file's encoding by its first bytes and
// hands out its text: 8-bit bytes and UTF-8 as they stand, UTF-16 as UTF-8,
// whatever the block size, so that every split of a code unit or of a
// surrogate pair between two reads is met.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "support/bytes.h"
#include "support/scratch_dir.h"
#include "toolkit/decode.h"
#include "toolkit/lines.h"

namespace {

using testing_support::bytes;
using testing_support::scratch_dir;
using testing_support::shown;
using toolkit::text_encoding;

struct read_result {
  text_encoding encoding;
  std::string text;
};

// Everything a block reader with `block_size` hands out for the file `bytes`;
// fails the test when a block ends anywhere but after a line feed or at the end.
read_result read_through_blocks(const scratch_dir& dir, const std::string& bytes,
                                std::size_t block_size) {
  dir.write("list", bytes);
  std::FILE* file = std::fopen((dir / "list").string().c_str(), "rb");
  toolkit::block_reader reader(file, block_size);
  read_result result{reader.encoding(), std::string()};
  char* begin = nullptr;
  char* end = nullptr;
  bool last = false;
  while (reader.next(&begin, &end)) {
    EXPECT_FALSE(last) << "a block after one that did not end with a line feed";
    last = end[-1] != '\n';
    result.text.append(begin, end);
  }
  std::fclose(file);
  return result;
}

struct recognition_case {
  const char* name;
  std::string file;
  text_encoding encoding;
  std::string text;  // what the reader hands out
};

TEST(Decode, RecognisesTheEncodingByTheFirstBytes) {
  const recognition_case cases[] = {
      // Each mark, which is never part of the text.
      {"UTF-8 mark",
       "\xEF\xBB\xBF"
       "C:\\caf\xC3\xA9\r\n",
       text_encoding::utf8, "C:\\caf\xC3\xA9\r\n"},
      {"UTF-8 mark alone", "\xEF\xBB\xBF", text_encoding::utf8, ""},
      {"UTF-8 mark, 8-bit bytes after it pass as they stand", "\xEF\xBB\xBF\xE9\xFF\n",
       text_encoding::utf8, "\xE9\xFF\n"},
      {"UTF-16LE mark",
       bytes("\xFF\xFE"
             "C\0:\0\\\0\xE9\0\r\0\n\0"),
       text_encoding::utf16le, "C:\\\xC3\xA9\r\n"},
      {"UTF-16LE mark alone", "\xFF\xFE", text_encoding::utf16le, ""},
      {"UTF-16BE mark", bytes("\xFE\xFF\0C\0:\0\\\0\xE9\0\r\0\n"), text_encoding::utf16be,
       "C:\\\xC3\xA9\r\n"},
      {"UTF-16BE mark alone", "\xFE\xFF", text_encoding::utf16be, ""},
      // What `cmd /u` writes: UTF-16LE without a mark.
      {"UTF-16LE without a mark", bytes("C\0:\0\\\0a\0\r\0\n\0"), text_encoding::utf16le,
       "C:\\a\r\n"},
      {"UTF-16LE without a mark, four bytes", bytes("a\0b\0"), text_encoding::utf16le, "ab"},
      {"UTF-16LE without a mark, a non-ASCII unit third", bytes("C\0\xE9\0"), text_encoding::bytes,
       bytes("C\0\xE9\0")},
      // 8-bit lists stay byte for byte, however they begin.
      {"8-bit list starting with a letter", "C:\\data\\plan.txt\n", text_encoding::bytes,
       "C:\\data\\plan.txt\n"},
      {"8-bit list, one letter and a zero only", bytes("C\0:\\a\n"), text_encoding::bytes,
       bytes("C\0:\\a\n")},
      {"8-bit list, zero first", bytes("\0C\0:\n"), text_encoding::bytes, bytes("\0C\0:\n")},
      {"8-bit list, two zeros in the second pair", bytes("C\0\0\0"), text_encoding::bytes,
       bytes("C\0\0\0")},
      {"8-bit list, Windows-1252 letters first", "\xE9\xE8\\a\n", text_encoding::bytes,
       "\xE9\xE8\\a\n"},
      {"8-bit list, half a UTF-8 mark",
       "\xEF\xBB"
       "a\n",
       text_encoding::bytes,
       "\xEF\xBB"
       "a\n"},
      {"8-bit list, half a UTF-16 mark",
       "\xFF"
       "a\n",
       text_encoding::bytes,
       "\xFF"
       "a\n"},
      {"empty file", "", text_encoding::bytes, ""},
      {"one byte", "a", text_encoding::bytes, "a"},
      {"two bytes that look like UTF-16", bytes("a\0"), text_encoding::bytes, bytes("a\0")},
  };
  scratch_dir dir;
  for (const auto& c : cases) {
    const auto found = toolkit::recognise_encoding(
        c.file.data(), std::min(c.file.size(), toolkit::encoding_head_size));
    EXPECT_EQ(found.encoding, c.encoding) << c.name;
    for (const std::size_t block_size : {1, 2, 3, 4, 5, 64, 4096}) {
      const read_result read = read_through_blocks(dir, c.file, block_size);
      EXPECT_EQ(read.encoding, c.encoding) << c.name << ", block size " << block_size;
      EXPECT_EQ(shown(read.text), shown(c.text)) << c.name << ", block size " << block_size;
    }
  }
}

// ASCII text as UTF-16LE code units.
std::string ascii_units(const std::string& text) {
  std::string units;
  for (char ch : text) units += std::string{ch, '\0'};
  return units;
}

struct decoding_case {
  const char* name;
  std::string units;  // UTF-16LE code units, after the mark
  std::string text;   // UTF-8
};

// The same code units swapped into big-endian order; a lone last byte stays.
std::string big_endian(const std::string& units) {
  std::string swapped = units;
  for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
  return swapped;
}

TEST(Decode, TurnsUtf16IntoUtf8AcrossEveryBlockSplit) {
  const std::string replacement = "\xEF\xBF\xBD";
  const decoding_case cases[] = {
      // Each length of UTF-8 at its edges.
      {"one byte", bytes("A\0\x7F\0"), "A\x7F"},
      {"two bytes", bytes("\x80\0\xE9\0\xFF\x07"), "\xC2\x80\xC3\xA9\xDF\xBF"},
      {"three bytes", bytes("\0\x08\xAC\x20\xE5\x65\xFF\xFF"),
       "\xE0\xA0\x80\xE2\x82\xAC\xE6\x97\xA5\xEF\xBF\xBF"},
      {"surrogate pairs, the first and the last code point", bytes("\0\xD8\0\xDC\xFF\xDB\xFF\xDF"),
       "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
      {"surrogate pair between ASCII",
       bytes("a\0\x3D\xD8\x00\xDE"
             "b\0"),
       "a\xF0\x9F\x98\x80"
       "b"},
      // Unpaired surrogates and a lone last byte become U+FFFD.
      {"high surrogate before ASCII",
       bytes("\x3D\xD8"
             "a\0"),
       replacement + "a"},
      {"high surrogate at the end", bytes("a\0\x3D\xD8"), "a" + replacement},
      {"two high surrogates, then a low one", bytes("\x3D\xD8\x3D\xD8\x00\xDE"),
       replacement + "\xF0\x9F\x98\x80"},
      {"low surrogate alone",
       bytes("\x00\xDE"
             "a\0"),
       replacement + "a"},
      {"low surrogate before a high one", bytes("\x00\xDE\x3D\xD8"), replacement + replacement},
      {"high surrogate before a line break", bytes("\x3D\xD8\n\0"), replacement + "\n"},
      {"lone last byte", bytes("a\0b"), "a" + replacement},
      {"lone last byte after a high surrogate",
       bytes("\x3D\xD8"
             "b"),
       replacement + replacement},
      {"lone byte only", "b", replacement},
      // The line rules see the decoded text: CR LF, a lone CR, a NUL.
      {"line breaks", bytes("a\0\r\0\n\0\r\0b\0\n\0\n\0"), "a\r\n\rb\n\n"},
      {"NUL", bytes("a\0\0\0b\0\n\0"), bytes("a\0b\n")},
      {"unit 0x0A00 is no line feed",
       bytes("\0\x0A"
             "a\0"),
       "\xE0\xA8\x80"
       "a"},
      {"lines longer than a block",
       ascii_units(std::string(150, 'x') + "\n" + std::string(99, 'y')),
       std::string(150, 'x') + "\n" + std::string(99, 'y')},
  };
  scratch_dir dir;
  for (const auto& c : cases) {
    for (std::size_t block_size = 1; block_size <= 64; ++block_size) {
      const std::string label = std::string(c.name) + ", block size " + std::to_string(block_size);
      read_result read = read_through_blocks(dir, "\xFF\xFE" + c.units, block_size);
      EXPECT_EQ(shown(read.text), shown(c.text)) << label << ", UTF-16LE";
      read = read_through_blocks(dir, "\xFE\xFF" + big_endian(c.units), block_size);
      EXPECT_EQ(shown(read.text), shown(c.text)) << label << ", UTF-16BE";
    }
  }
}

// The decoder by itself, fed byte by byte: each piece waits for its partner.
TEST(Decode, DecoderJoinsPiecesOfAnySize) {
  const std::string units = bytes(
      "a\0\x3D\xD8\x00\xDE\xE9\0\x3D\xD8"
      "b");
  toolkit::utf16_decoder decoder(/*big_endian=*/false);
  std::string text;
  char out[toolkit::utf16_decoder::max_output(1)];
  for (char byte : units) text.append(out, decoder.decode(&byte, 1, out));
  text.append(out, decoder.finish(out));
  EXPECT_EQ(shown(text), shown("a\xF0\x9F\x98\x80\xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBD"));
}

}  // namespace
