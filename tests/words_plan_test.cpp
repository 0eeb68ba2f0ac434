// What a words query tells a search before it judges an entry: whether it
// narrows the query before it, which texts a scan of names looks for, and
// what every name that matches holds. Each is checked against the plain
// model's judgement on random queries and entries, 8-bit and Unicode.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/candidate_scan.h"
#include "engine/name_kinds.h"
#include "engine/words_plan.h"
#include "engine/words_query.h"
#include "support/bytes.h"
#include "support/words_model.h"

namespace {

using testing_support::model_words_match;
using testing_support::shown;

// Random queries and names built from letters with Unicode case partners
// (the Kelvin sign, the long s, sharp s), invalid bytes, and the operators.
class plan_maker {
 public:
  explicit plan_maker(unsigned seed) : random_(seed) {}

  std::size_t below(std::size_t n) { return random_() % n; }

  std::string piece(bool with_operators) {
    static const char* const plain[] = {"a", "A",      "d",      "D",    "k",    "K",
                                        "s", "S",      ".",      "p",    "1",    "é",
                                        "ß", "\u212A", "\u017F", "\xC3", "\xFF", "x"};
    static const char* const operators[] = {" ", " ", "!", "|", "*", "?", "\"", "\\"};
    if (with_operators && below(3) == 0) return operators[below(std::size(operators))];
    return plain[below(std::size(plain))];
  }

  std::string text(std::size_t most, bool with_operators) {
    std::string out;
    for (std::size_t n = below(most + 1); n > 0; --n) out += piece(with_operators);
    return out;
  }

 private:
  std::mt19937 random_;
};

TEST(WordsPlan, NarrowsWhereEveryMatchIsOneOfTheQueryBefore) {
  const struct {
    std::string narrower, wider;
    bool unicode;
    bool narrows;
  } cases[] = {
      {"repo", "rep", false, true},   // typed on
      {"rep", "repo", false, false},  // erased
      {"report 2014", "report", false, true},
      {"report 2014", "repo 20", false, true},
      {"a|b", "a", false, false},   // an alternative added gives more
      {"!ab", "!a", false, false},  // a negated term grown excludes less
      {"*.pdf", ".pdf", false, false},
      {"\\docs\\x", "docs", false, false},  // the path against the name
      {"x \\docs\\", "\\doc", false, true},
      {"aéb", "é", false, true},
      {"aéb", "é", true, false},   // a Unicode text may stand for part of a character
      {"AB", "ab", false, false},  // never wrong to search afresh
      {"", "a", false, false},
      {"a", "", false, true},
      {"ab bc cd de ef", "a b c d e", false, false},  // too many terms changed
      {"ab bc cd de", "a b c d", false, true},
      // A filter added narrows; one typed on or taken away may not.
      {"report size:1kb", "report", false, true},
      {"report", "report size:1kb", false, false},
      {"size:1kb", "size:1", false, false},  // 1 byte, then 1 KiB
      {"report", "folder:report", false, false},
      {"folder:reports", "folder:report", false, false},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(engine::narrows(engine::words_query(row.narrower, row.unicode),
                              engine::words_query(row.wider, row.unicode)),
              row.narrows)
        << shown(row.narrower) << " after " << shown(row.wider);
  }
  // Typing on and erasing at random: a query said to narrow matches only
  // entries that the one before matches.
  plan_maker make(5);
  int narrowed = 0;
  for (int round = 0; round < 20000; ++round) {
    const bool unicode = round % 2 == 0;
    const std::string wider = make.text(5, true);
    const std::string narrower =
        make.below(2) ? wider + make.text(3, true) : make.text(3, true) + " " + wider;
    if (!engine::narrows(engine::words_query(narrower, unicode),
                         engine::words_query(wider, unicode))) {
      continue;
    }
    ++narrowed;
    for (int entry = 0; entry < 8; ++entry) {
      const std::string name = make.text(6, false), path = "C:\\" + make.text(4, false);
      if (!model_words_match(narrower, unicode, name, path)) continue;
      ASSERT_TRUE(model_words_match(wider, unicode, name, path))
          << shown(narrower) << " after " << shown(wider) << " on " << shown(name) << " "
          << shown(path) << (unicode ? " (Unicode)" : " (8-bit)");
    }
  }
  EXPECT_GT(narrowed, 2000);
}

TEST(WordsPlan, ScansNamesForTermsOnTheNameAlone) {
  const struct {
    std::string query;
    std::vector<std::string> names, lines;
  } cases[] = {
      {"report \\Users\\", {"report"}, {"report"}},
      {"\\Users\\", {}, {"\\Users\\"}},
      {"x|\\q", {}, {"x", "\\q"}},
      {"x|\\q e", {"e"}, {"x", "\\q"}},
  };
  for (const auto& row : cases) {
    const std::vector<engine::words_term> terms = engine::parse_words(row.query);
    EXPECT_EQ(engine::choose_scan_texts(terms, engine::scanned_part::names), row.names)
        << shown(row.query);
    EXPECT_EQ(engine::choose_scan_texts(terms, engine::scanned_part::lines), row.lines)
        << shown(row.query);
  }
}

TEST(WordsPlan, EndsNamesOnlyWithBytesEveryMatchTakes) {
  const struct {
    std::string query;
    bool unicode;
    std::string suffix;
    bool suffix_decides;
  } cases[] = {
      {"*.PDF !draft", false, ".pdf", false},
      {"*.pdf", true, ".pdf", true},
      {"*.desk", false, ".desk", true},
      {"*.desk", true, "", false},  // the Kelvin sign folds to k
      {"*.pdf*", false, "", false},
      {"*x?", false, "", false},
      {"*.pdf|*.doc", false, "", false},
      {"\\*.pdf", false, "", false},  // on the path
      {"!*.pdf", false, "", false},
      // A kind's text holds the suffix, but does not decide alone.
      {"file:*.pdf", false, ".pdf", false},
      {"*.pdf size:>1mb", false, ".pdf", false},
  };
  for (const auto& row : cases) {
    const engine::words_name_plan plan(engine::words_query(row.query, row.unicode));
    EXPECT_EQ(plan.suffix, row.suffix) << shown(row.query);
    EXPECT_EQ(plan.suffix_decides, row.suffix_decides) << shown(row.query);
  }
}

// A name's letters decide nothing alone where a filter takes part.
TEST(WordsPlan, LetsNoLetterDecideForAFilter) {
  const struct {
    std::string query;
    bool one_letter;
    std::uint32_t deciding_letters;
  } cases[] = {
      {"a", true, 1u << 0},           {"file:a", false, 0},
      {"folder:a|b", false, 1u << 1},  // b alone still matches
      {"size:1|c", false, 1u << 2},   {"a size:1", false, 0},
  };
  for (const auto& row : cases) {
    const engine::words_name_plan plan(engine::words_query(row.query, false));
    EXPECT_EQ(plan.one_letter, row.one_letter) << shown(row.query);
    EXPECT_EQ(plan.deciding_letters, row.deciding_letters) << shown(row.query);
  }
}

// Each cheap check holds for every name that matches, and each that
// decides alone decides as the query's own judgement does.
TEST(WordsPlan, WhatEveryMatchingNameHoldsHoldsForEveryMatch) {
  plan_maker make(9);
  int matched = 0;
  for (int round = 0; round < 40000; ++round) {
    const bool unicode = round % 2 == 0;
    const std::string query = make.text(make.below(4) == 0 ? 8 : 4, true);
    const engine::words_query words(query, unicode);
    const engine::words_name_plan plan(words);
    const engine::candidate_scan scan(plan.scan_texts, unicode);
    for (int entry = 0; entry < 4; ++entry) {
      const std::string name = make.text(6, false);
      const std::string path = "C:\\" + make.text(3, false) + "\\" + name;
      const std::string context = shown(query) + " on " + shown(name) + " " + shown(path) +
                                  (unicode ? " (Unicode)" : " (8-bit)");
      const char* name_end = name.data() + name.size();
      const std::uint32_t kinds = engine::kinds_in_name(name.data(), name_end);
      const bool matches = model_words_match(query, unicode, name, path);
      const bool ascii = kinds != engine::every_kind;
      if (ascii && (kinds & plan.deciding_letters) != 0) {
        ASSERT_TRUE(matches) << context;
      }
      if (plan.one_letter && ascii) {
        ASSERT_EQ(matches, (kinds & plan.kinds) != 0) << context;
      }
      if (plan.suffix_decides) {
        ASSERT_EQ(matches, plan.ends_with_suffix(name.data(), name_end)) << context;
      }
      // Without a term on the path, the name alone is judged.
      if (!plan.reads_path) {
        ASSERT_EQ(matches, model_words_match(query, unicode, name, "")) << context;
      }
      if (!matches) continue;
      ++matched;
      ASSERT_EQ(kinds & plan.kinds, plan.kinds) << context;
      bool holds_alternative = plan.alternative_kinds.empty();
      for (const std::uint32_t each : plan.alternative_kinds) {
        holds_alternative = holds_alternative || (kinds & each) == each;
      }
      ASSERT_TRUE(holds_alternative) << context;
      ASSERT_TRUE(plan.ends_with_suffix(name.data(), name_end)) << context;
      if (!scan.empty()) {
        const std::string line = name + "\n";
        engine::candidate_scan::cursor candidates(scan, line.data() + line.size());
        ASSERT_NE(candidates.next(line.data()), nullptr) << context;
      }
    }
  }
  EXPECT_GT(matched, 5000);
}

}  // namespace
