// The programs' block engines against the plain line-by-line model of the
// same rules, on many generated lists and queries, 8-bit and Unicode, and on
// block sizes small enough to split every line and grow the buffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/arrange.h"
#include "engine/drive.h"
#include "engine/name_search.h"
#include "engine/output.h"
#include "support/bytes.h"
#include "support/list_model.h"
#include "support/scratch_dir.h"
#include "toolkit/case_fold.h"
#include "toolkit/lines.h"

namespace {

using testing_support::scratch_dir;

// Each run writes fresh files: rewriting one in place would make some file
// systems wait for the disk at every close.
class engine_run {
 public:
  // The arranged list in the pieces the engine hands on.
  std::vector<std::string> arrange(const std::string& source, std::size_t block_size,
                                   std::size_t piece_size) {
    fresh("source", source);
    std::FILE* in = std::fopen((dir_ / "source").string().c_str(), "rb");
    toolkit::block_reader reader(in, block_size);
    std::vector<std::string> pieces;
    EXPECT_TRUE(engine::drive_engine(
        reader, engine::arrange_engine{},
        [&](const char* data, std::size_t size) {
          pieces.emplace_back(data, size);
          return true;
        },
        piece_size));
    std::fclose(in);
    return pieces;
  }

  std::string search(const std::string& arranged, const std::string& query_line,
                     std::size_t block_size, std::size_t piece_size) {
    fresh("arranged", arranged);
    std::FILE* in = std::fopen((dir_ / "arranged").string().c_str(), "rb");
    toolkit::block_reader reader(in, block_size);
    std::string found;
    EXPECT_TRUE(engine::search_list(
        reader, query_line,
        [&](const char* data, std::size_t size) {
          // Every found path ends with its line end, so every piece does.
          EXPECT_TRUE(size >= engine::line_end_size &&
                      std::string(data + size - engine::line_end_size, engine::line_end_size) ==
                          engine::line_end);
          found.append(data, size);
          return true;
        },
        piece_size));
    std::fclose(in);
    return found;
  }

 private:
  void fresh(const std::string& name, const std::string& bytes) {
    std::filesystem::remove(dir_ / name);
    dir_.write(name, bytes);
  }

  scratch_dir dir_;
};

// Bytes that matter to the rules, line feeds and separators most of all.
class list_maker {
 public:
  explicit list_maker(unsigned seed) : random_(seed) {}

  std::size_t below(std::size_t bound) { return bound == 0 ? 0 : random_() % bound; }

  char byte() {
    static const char alphabet[] = "\n\n\n\\\\||aAbBzZ. \r\xe9\xc9\x7f\x01";
    const std::size_t size = sizeof alphabet;  // includes the terminator: NUL bytes too
    return alphabet[below(size)];
  }

  // An arranged list of letters whose case partners differ in UTF-8 length
  // or lead byte, letters that have none, bytes that are not valid UTF-8
  // (some of them pieces of those letters) and separators, as UTF-8 text.
  std::string unicode_list() {
    static const char* const pieces[] = {
        "k",      "K",      "\u212A", "s",      "S",      "\u017F",  "\u00DF",     "\u1E9E",
        "\u03C3", "\u03C2", "\u03A3", "\u00E9", "\u00C9", "\xC3",    "\xA9",       "\xE2\x84",
        "\xFF",   "\u0130", "i",      "\u0131", "I",      "e\u0301", "\U00010400", "\U00010428",
        "\u00DC", "\u00FC", "\u0416", "\u0436", "a",      " ",       ".",          "|",
        "|",      "\\",     "\r",     "\n",     "\n",     "\r\n"};
    std::string text;
    for (std::size_t count = below(below(4) == 0 ? 600 : 80); count > 0; --count) {
      text += pieces[below(std::size(pieces))];
    }
    if (below(8) == 0) text.insert(below(text.size() + 1), 1, '\0');
    return text;
  }

  // `text` with each of its characters replaced by one of its case variants
  // at random; invalid bytes stay.
  std::string recased(const std::string& text) {
    std::string out;
    char encoded[toolkit::max_utf8_size];
    for (const char* at = text.data(); at < text.data() + text.size();) {
      const toolkit::utf8_char ch = toolkit::decode_utf8(at, text.data() + text.size());
      const toolkit::case_variant_set variants = toolkit::case_variants(ch.code_point);
      out.append(encoded,
                 toolkit::encode_utf8(variants.code_points[below(variants.count)], encoded));
      at += ch.size;
    }
    return out;
  }

  // Lines of every length up to a few hundred bytes, without NUL bytes, as
  // real lists hold them: most of the list then takes the engines' fast path.
  std::string path_list() {
    static const char alphabet[] =
        "\\\\\\||aAbBzZ.. \r\xe9\xc9\x7f"
        "C:";
    std::string text;
    for (std::size_t lines = below(40); lines > 0; --lines) {
      for (std::size_t length = below(below(4) == 0 ? 400 : 90); length > 0; --length) {
        text += alphabet[below(sizeof alphabet - 1)];
      }
      text += below(8) == 0 ? "\r\n" : "\n";
    }
    if (below(2)) text.resize(below(text.size() + 1));  // maybe no final line break
    return text;
  }

  std::string list() {
    std::string text;
    const std::size_t length = below(8) == 0 ? below(3000) : below(200);
    for (std::size_t i = 0; i < length; ++i) text += byte();
    return text;
  }

  // Mostly `text` as it stands; now and then `text` after a UTF-8 mark, or
  // its bytes as the low bytes of UTF-16 code units (some of them
  // surrogates, paired or not, or above 0xFF) with a mark or without.
  std::string file(const std::string& text) {
    static const char high_bytes[] = {0, 0, 0, 0, '\xd8', '\xdc', '\x20', '\x01'};
    const std::size_t kind = below(10);
    if (kind >= 4) return text;
    if (kind == 0) return "\xEF\xBB\xBF" + text;
    const bool big_endian = kind == 2;
    std::string encoded = kind == 1   ? "\xFF\xFE"
                          : kind == 2 ? "\xFE\xFF"
                                      : std::string("C\0:\0", 4);
    for (char ch : text) {
      const char high = high_bytes[below(sizeof high_bytes)];
      encoded += big_endian ? high : ch;
      encoded += big_endian ? ch : high;
    }
    if (below(4) == 0) encoded += byte();  // a lone last byte
    return encoded;
  }

  // Empty, random, or a piece of the list with its letters' case flipped, so
  // that many queries do match; long pieces take the long-query path.
  std::string query(const std::string& list) {
    std::string query;
    switch (below(4)) {
      case 0:
        return query;
      case 1:
        for (std::size_t i = below(5); i > 0; --i) query += byte();
        break;
      default: {
        const std::size_t start = below(list.size() + 1);
        query = list.substr(start, 1 + below(below(3) == 0 ? 40 : 6));
        for (char& ch : query) {
          if (std::isalpha(static_cast<unsigned char>(ch)) && below(2)) ch ^= 0x20;
        }
      }
    }
    const std::size_t feed = query.find('\n');
    return feed == std::string::npos ? query : query.substr(0, feed);
  }

 private:
  std::mt19937 random_;
};

const std::size_t block_sizes[] = {1, 2, 3, 7, 64, 4096};

// The arranged list leaves in pieces of whole lines: joined they are the
// model's list, and each piece but the last ends at a line break.
TEST(ArrangeEngine, AgreesWithTheLineByLineModelInPiecesOfWholeLines) {
  engine_run engine;
  list_maker make(1);
  for (int round = 0; round < 3000; ++round) {
    const std::string source = make.file(round % 2 == 0 ? make.list() : make.path_list());
    const std::size_t block_size = block_sizes[make.below(std::size(block_sizes))];
    const std::size_t piece_size =
        make.below(4) == 0 ? engine::default_piece_size : 1 + make.below(200);
    const auto pieces = engine.arrange(source, block_size, piece_size);
    std::string arranged;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      arranged += pieces[i];
      if (i + 1 == pieces.size()) break;
      ASSERT_TRUE(pieces[i].size() >= engine::line_end_size &&
                  pieces[i].compare(pieces[i].size() - engine::line_end_size,
                                    engine::line_end_size, engine::line_end) == 0)
          << "piece " << i << " of round " << round << ": " << testing_support::shown(pieces[i]);
    }
    ASSERT_EQ(arranged, testing_support::native(testing_support::model_arranged_list(source)))
        << "round " << round << ", block size " << block_size << ", piece size " << piece_size
        << ", source " << testing_support::shown(source);
  }
}

TEST(SearchEngine, AgreesWithTheLineByLineModel) {
  engine_run engine;
  list_maker make(2);
  for (int round = 0; round < 4000; ++round) {
    // Arranged lists of arranged sources as well as raw bytes of every kind.
    std::string list = make.file(round % 2 == 0 ? make.list() : make.path_list());
    if (make.below(2)) list = make.file(testing_support::model_arranged_list(list));
    const std::string query = make.query(testing_support::model_read(list).text);
    const std::size_t block_size = block_sizes[make.below(std::size(block_sizes))];
    const std::size_t piece_size = 1 + make.below(64);
    ASSERT_EQ(engine.search(list, query, block_size, piece_size),
              testing_support::native(testing_support::model_search_results(query, list)))
        << "round " << round << ", block size " << block_size << ", query '" << query << "', list '"
        << list << "'";
  }
}

// Unicode lists fold the case of every letter, 8-bit lists only that of
// A-Z: queries taken from the list with their letters in other case
// variants, whose UTF-8 may be longer or shorter, or cut through a
// character, on every block size.
TEST(SearchEngine, FoldsLetterCaseInUnicodeListsAsTheModelDoes) {
  engine_run engine;
  list_maker make(3);
  for (int round = 0; round < 4000; ++round) {
    const std::string text = make.unicode_list();
    const std::string list = make.below(4) == 0 ? text : "\xEF\xBB\xBF" + text;
    std::string query = text.substr(make.below(text.size() + 1), 1 + make.below(12));
    query = make.recased(query.substr(0, query.find('\n')));
    const std::size_t block_size = block_sizes[make.below(std::size(block_sizes))];
    ASSERT_EQ(engine.search(list, query, block_size, 1 + make.below(64)),
              testing_support::native(testing_support::model_search_results(query, list)))
        << "round " << round << ", block size " << block_size << ", query "
        << testing_support::shown(query) << ", list " << testing_support::shown(list);
  }
}

// Lines far longer than the block and queries longer than the direct
// comparison handles, where a scan that restarts at every candidate would
// take quadratic time.
TEST(SearchEngine, HandlesLongLinesAndLongQueries) {
  engine_run engine;
  const std::string long_name(100000, 'a');
  const std::string list = long_name + "|C:\\" + long_name + "\n" + long_name + "b|C:\\x\n";
  const std::string queries[] = {
      std::string(30000, 'A') + "B",
      std::string(30000, 'a'),
      std::string(10, 'a') + "b",
      std::string(20, 'a') + "b",
  };
  for (const auto& query : queries) {
    EXPECT_EQ(engine.search(list, query, 4096, 1 << 20),
              testing_support::native(testing_support::model_search_results(query, list)))
        << "query of " << query.size() << " bytes";
  }
}

// The same in a Unicode list, with queries that only folding finds: a
// candidate costs a few steps however long the query is.
TEST(SearchEngine, HandlesLongLinesAndLongQueriesInUnicodeLists) {
  engine_run engine;
  const std::string long_name(100000, 'a');
  const std::string list = "\xEF\xBB\xBF" + long_name + "|C:\\x\n" + long_name + "k|C:\\y\n" +
                           long_name + "\u212A|C:\\z\n";
  const struct {
    std::string query;
    std::string found;
  } cases[] = {
      {std::string(30000, 'A') + "K", "C:\\y\nC:\\z\n"},
      {std::string(30000, 'a') + "\u00E9", ""},
      {std::string(20, 'a') + "\u212A", "C:\\y\nC:\\z\n"},
      {"\u212A" + std::string(20, 'a'), ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine.search(list, c.query, 4096, 1 << 20), testing_support::native(c.found))
        << "query of " << c.query.size() << " bytes";
  }
}

}  // namespace
