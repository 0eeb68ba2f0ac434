// The words rule of queries: how a query is cut into terms, which parts of an
// entry its terms match, and the block search against the plain model on
// random and hostile lists, 8-bit and Unicode, at every block size.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/output.h"
#include "engine/words_query.h"
#include "engine/words_search.h"
#include "support/bytes.h"
#include "support/list_model.h"
#include "support/scratch_dir.h"
#include "support/words_model.h"
#include "toolkit/lines.h"

namespace {

using testing_support::shown;

// The parse written out: terms separated by " ; ", "!" before a negated one,
// alternatives by " | ", each with its filter in braces, "path:" when on the
// path, its literal pieces in brackets and its operators as they are.
std::string describe(const std::vector<engine::words_term>& terms) {
  std::string out;
  for (const auto& term : terms) {
    if (!out.empty()) out += " ; ";
    if (term.negated) out += "!";
    for (std::size_t i = 0; i < term.alternatives.size(); ++i) {
      const auto& alternative = term.alternatives[i];
      if (i > 0) out += " | ";
      if (!alternative.filter.empty()) out += "{" + alternative.filter + "}";
      if (alternative.on_path) out += "path:";
      for (const auto& piece : alternative.pieces) {
        if (piece.kind == engine::words_piece::literal) out += "[" + piece.text + "]";
        if (piece.kind == engine::words_piece::any_run) out += "*";
        if (piece.kind == engine::words_piece::any_one) out += "?";
      }
    }
  }
  return out;
}

TEST(ParseWords, CutsQueriesIntoTermsAlternativesAndPieces) {
  const struct {
    std::string query;
    std::string parsed;
  } cases[] = {
      {"", ""},
      {"invoice", "[invoice]"},
      {"budget 2014", "[budget] ; [2014]"},
      // Runs of spaces, leading and trailing ones.
      {"  a   b  ", "[a] ; [b]"},
      {"   ", ""},
      // Quotes: literal text, operators plain inside, the quotes dropped.
      {"\"new york\"", "[new york]"},
      {"\"a|b *c? !d\"", "[a|b *c? !d]"},
      {"x\"y z\"w", "[xy zw]"},
      {"\"\"", ""},
      {"a \"\" b", "[a] ; [b]"},
      // An open quote runs to the end.
      {"\"open quote", "[open quote]"},
      {"a \"b c|d", "[a] ; [b c|d]"},
      // Negation only at a term's unquoted start.
      {"!draft", "![draft]"},
      {"!\"a b\"", "![a b]"},
      {"read!me", "[read!me]"},
      {"!!a", "![!a]"},
      {"\"!a\"", "[!a]"},
      {"\"\"!a", "[!a]"},
      {"!", ""},
      {"a ! b", "[a] ; [b]"},
      // Alternatives; empty ones dropped, a term without any dropped.
      {"pdf|docx", "[pdf] | [docx]"},
      {"|", ""},
      {"||", ""},
      {"a||b|", "[a] | [b]"},
      {"!|", ""},
      {"!a|b", "![a] | [b]"},
      {"|!a", "[!a]"},
      // Folders: a backslash, quoted or not, puts an alternative on the path.
      {"\\Projects\\", "path:[\\Projects\\]"},
      {"\"\\x\"", "path:[\\x]"},
      {"a|\\b", "[a] | path:[\\b]"},
      // Wildcards: unquoted * and ? only.
      {"*.pdf", "*[.pdf]"},
      {"a?c*", "[a]?[c]*"},
      {"\"*\".pdf", "[*.pdf]"},
      {"*\"?\"*", "*[?]*"},
      {"**", "**"},
      {"C:\\*\\x", "path:[C:\\]*[\\x]"},
      // Only the text before a NUL counts.
      {std::string("a\0b c", 5), "[a]"},
      // Other white space is plain text.
      {"a\tb", "[a\tb]"},
      // Filters: an alternative that begins with an unquoted filter word in
      // any case; size: and date: whole, file: and folder: with their text
      // read as any alternative's.
      {"size:>1mb", "{size:>1mb}"},
      {"SIZE:1KB Date:today", "{SIZE:1KB} ; {Date:today}"},
      {"!size:<1kb", "!{size:<1kb}"},
      {"date:today|date:yesterday", "{date:today} | {date:yesterday}"},
      {"folder:report|*.doc", "{folder:}[report] | *[.doc]"},
      {"file:", "{file:}"},
      {"!Folder:", "!{Folder:}"},
      {"file:*.pdf", "{file:}*[.pdf]"},
      {"folder:\\src\\", "{folder:}path:[\\src\\]"},
      {"folder:\"new york\"", "{folder:}[new york]"},
      {"folder:!x", "{folder:}[!x]"},
      // Unreadable ones stay filters; quoted, or not at the start, it is text.
      {"size:", "{size:}"},
      {"size:1tb|a", "{size:1tb} | [a]"},
      {"date:\\x", "{date:\\x}"},
      {"size:\"1 kb\"", "{size:\"1 kb\"}"},
      {"\"size:1kb\"", "[size:1kb]"},
      {"my size:1", "[my] ; {size:1}"},
      {"asize:1", "[asize:1]"},
      {"sizes:1 files:x", "[sizes:1] ; [files:x]"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(describe(engine::parse_words(row.query)), row.parsed) << shown(row.query);
  }
}

// A query's terms are judged once each: a term the same as an earlier one,
// or an alternative the same as an earlier one of its term, is dropped; a
// term and its negation, or alternatives in another order, are not the same.
TEST(WordsQuery, KeepsEachTermOnce) {
  const struct {
    std::string query;
    std::string terms;
  } cases[] = {
      {"a a a", "[a]"},
      {"a \"a\" b a", "[a] ; [b]"},
      {"!a !a b", "![a] ; [b]"},
      {"a !a a", "[a] ; ![a]"},
      {"a|b b|a", "[a] | [b] ; [b] | [a]"},
      {"a|a|b a|b a", "[a] | [b] ; [a]"},
      {"!a|a", "![a]"},
      {"*.pdf *.pdf ?.pdf", "*[.pdf] ; ?[.pdf]"},
      {"a* a\"*\" a*", "[a]* ; [a*]"},
      {"\\x\\ \\x\\ x", "path:[\\x\\] ; [x]"},
      {"ab a b ab", "[ab] ; [a] ; [b]"},
      // A filter is its own term: not the same as its text, nor as another
      // filter; letter case does not make one new.
      {"folder:a a folder:a", "{folder:}[a] ; [a]"},
      {"size:1 size:2 SIZE:1", "{size:1} ; {size:2}"},
      {"file: folder: !file:", "{file:} ; {folder:} ; !{file:}"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(describe(engine::words_query(row.query, false).terms()), row.terms)
        << shown(row.query);
  }
}

// The spans the positive terms matched, written as name:[...] and path:[...].
std::string spans_of(const std::string& query, bool unicode, const std::string& name,
                     const std::string& path) {
  const engine::words_query words(query, unicode);
  std::vector<engine::words_span> in_name, in_path;
  if (!words.matched_spans(name.data(), name.data() + name.size(), path.data(),
                           path.data() + path.size(), &in_name, &in_path)) {
    return "no match";
  }
  std::string out;
  for (const auto& span : in_name) out += "name:[" + std::string(span.begin, span.end) + "]";
  for (const auto& span : in_path) out += "path:[" + std::string(span.begin, span.end) + "]";
  return out;
}

TEST(WordsQuery, TellsTheSpansOfEveryPositiveTerm) {
  const struct {
    std::string query;
    bool unicode;
    std::string name, path;
    std::string spans;
  } cases[] = {
      {"budget 2014", false, "2014 Budget.xlsx", "C:\\2014 Budget.xlsx",
       "name:[Budget]name:[2014]"},
      {"*.pdf !draft", false, "Plan.PDF", "C:\\Plan.PDF", "name:[.PDF]"},
      {"*.pdf !draft", false, "Plan draft.pdf", "C:\\x", "no match"},
      {"pdf|docx \\Projects\\", false, "a.pdf.docx", "C:\\Projects\\a.pdf.docx",
       "name:[pdf]name:[docx]path:[\\Projects\\]"},
      {"a?c*e", false, "abcde", "C:\\abcde", "name:[a]name:[c]name:[e]"},
      {"é", true, "CAFÉ", "C:\\CAFÉ", "name:[É]"},
      {"?f", true, "éf", "C:\\éf", "name:[f]"},
      {"?f", false, "éf", "C:\\éf", "no match"},
      {"", false, "a", "C:\\a", ""},
      // The first match of each alternative.
      {"ab", false, "xabab", "C:\\x", "name:[ab]"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(spans_of(row.query, row.unicode, row.name, row.path), row.spans)
        << shown(row.query) << " on " << shown(row.name);
  }
}

// The scan is driven by the term likely to find fewest lines.
TEST(WordsQuery, ScansForTheRarestPositiveTerm) {
  const struct {
    std::string query;
    std::vector<std::string> scan_texts;
  } cases[] = {
      {"report 2014", {"2014"}},
      {"report \\Users\\", {"report"}},
      {"pdf|docx", {"pdf", "docx"}},
      {"*.pdf !draft", {".pdf"}},
      {"a?cd*e", {"cd"}},
      {"!e", {}},
      {"*", {}},
      {"x*|b c", {"x", "b"}},
      {"x*|e c", {"c"}},
      {"a|b|c|d|e|f", {}},
      {"a|b|c|d|e|f qq", {"qq"}},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(engine::words_query(row.query, false).scan_texts(), row.scan_texts)
        << shown(row.query);
  }
}

// Every span lies in its text and is matched again by the same alternative's
// text: checked on random entries against the model's judgement.
class words_maker {
 public:
  explicit words_maker(unsigned seed) : random_(seed) {}

  std::size_t below(std::size_t n) { return n == 0 ? 0 : random_() % n; }

  // A piece of a name, a path or a query: letters of both cases and their
  // Unicode partners, invalid bytes, separators, the operators.
  std::string piece(bool with_operators) {
    static const char* const plain[] = {
        "a", "A", "b", "B",      "e",      "k", "K", "s", "S",    ".",    "\\",   "1", "é",
        "É", "ß", "ẞ", "\u212A", "\u017F", "σ", "Σ", "ς", "\xC3", "\xA9", "\xFF", "x", "\t"};
    static const char* const operators[] = {" ", " ", "!", "|", "*", "?", "\"", "\\"};
    if (with_operators && below(3) == 0) return operators[below(std::size(operators))];
    return plain[below(std::size(plain))];
  }

  std::string text(std::size_t most, bool with_operators) {
    std::string out;
    for (std::size_t n = below(most + 1); n > 0; --n) out += piece(with_operators);
    return out;
  }

  std::string query() { return text(below(4) == 0 ? 14 : 6, /*with_operators=*/true); }

  // An arranged list with hostile lines among the entries: no separator,
  // leading separators, empty paths, NULs, CR, a missing last line feed.
  std::string list(bool unicode) {
    std::string out = unicode && below(2) ? "\xEF\xBB\xBF" : "";
    for (std::size_t n = below(12); n > 0; --n) {
      const std::size_t kind = below(10);
      if (kind == 0) {
        out += text(6, true);
      } else if (kind == 1) {
        out += "||" + text(4, false) + "|";
      } else if (kind == 2) {
        out += text(4, false) + "|C:\\" + text(3, false) + std::string(1, '\0') + text(3, false);
      } else {
        const std::string name = text(6, false);
        out += name + "|C:\\" + text(4, false) + "\\" + name;
      }
      out += below(5) == 0 ? "\r\n" : "\n";
    }
    if (below(3) == 0) out += text(6, false) + "|C:\\" + text(3, false);
    return out;
  }

 private:
  std::mt19937 random_;
};

TEST(WordsQuery, JudgesEntriesAsTheModelDoesWithSpansInside) {
  words_maker make(11);
  int matched = 0;
  for (int round = 0; round < 20000; ++round) {
    const bool unicode = round % 2 == 0;
    const std::string query = make.query();
    const std::string name = make.text(8, false), path = "C:\\" + make.text(8, false);
    const engine::words_query words(query, unicode);
    const bool expected = testing_support::model_words_match(query, unicode, name, path);
    matched += expected;
    ASSERT_EQ(words.matches(name.data(), name.data() + name.size(), path.data(),
                            path.data() + path.size()),
              expected)
        << "query " << shown(query) << (unicode ? " (Unicode)" : " (8-bit)") << ", name "
        << shown(name) << ", path " << shown(path);
    std::vector<engine::words_span> in_name, in_path;
    ASSERT_EQ(words.matched_spans(name.data(), name.data() + name.size(), path.data(),
                                  path.data() + path.size(), &in_name, &in_path),
              expected);
    for (const auto& span : in_name) {
      ASSERT_TRUE(span.begin >= name.data() && span.begin < span.end &&
                  span.end <= name.data() + name.size())
          << shown(query);
    }
    for (const auto& span : in_path) {
      ASSERT_TRUE(span.begin >= path.data() && span.begin < span.end &&
                  span.end <= path.data() + path.size())
          << shown(query);
    }
  }
  // Both answers are common enough to be tested.
  EXPECT_GT(matched, 2000);
  EXPECT_LT(matched, 18000);
}

// The search of whole lists in blocks of every size and pieces of output of
// many sizes, each run on a fresh file.
class words_run {
 public:
  std::string search(const std::string& arranged, const std::string& query_line,
                     std::size_t block_size, std::size_t piece_size) {
    const std::string name = "arranged" + std::to_string(runs_++);
    dir_.write(name, arranged);
    std::FILE* in = std::fopen((dir_ / name).string().c_str(), "rb");
    toolkit::block_reader reader(in, block_size);
    std::string found;
    EXPECT_TRUE(engine::search_list_words(
        reader, query_line,
        [&](const char* data, std::size_t size) {
          found.append(data, size);
          return true;
        },
        piece_size));
    std::fclose(in);
    std::filesystem::remove(dir_ / name);
    return found;
  }

 private:
  testing_support::scratch_dir dir_;
  int runs_ = 0;
};

const std::size_t block_sizes[] = {1, 2, 3, 7, 64, 4096};

TEST(WordsSearch, AgreesWithTheModelOnRandomAndHostileLists) {
  words_run engine;
  words_maker make(12);
  for (int round = 0; round < 6000; ++round) {
    const bool unicode = round % 2 == 0;
    const std::string list = make.list(unicode);
    const std::string query = make.query();
    const std::size_t block_size = block_sizes[make.below(std::size(block_sizes))];
    const std::size_t piece_size = 1 + make.below(64);
    ASSERT_EQ(engine.search(list, query, block_size, piece_size),
              testing_support::native(testing_support::model_words_results(query, list)))
        << "round " << round << ", block size " << block_size << ", query " << shown(query)
        << ", list " << shown(list);
  }
}

// Queries that repeat their terms and alternatives, each kept once: the
// same answers as the model, which judges every repeat.
TEST(WordsSearch, AgreesWithTheModelOnRepeatedTerms) {
  words_run engine;
  words_maker make(13);
  for (int round = 0; round < 3000; ++round) {
    const bool unicode = round % 2 == 0;
    const std::string list = make.list(unicode);
    const std::string parts[] = {make.query(), make.query(), make.query()};
    std::string query;
    for (std::size_t n = 2 + make.below(8); n > 0; --n) {
      query += parts[make.below(std::size(parts))];
      query += make.below(3) == 0 ? "|" : " ";
    }
    ASSERT_EQ(engine.search(list, query, 4096, 64),
              testing_support::native(testing_support::model_words_results(query, list)))
        << "round " << round << ", query " << shown(query) << ", list " << shown(list);
  }
}

// Queries whose terms the scan drives: a rare term among common ones, a
// wildcard's piece, alternatives each scanned, folded text; every entry of
// a list of many lines, at every block size.
TEST(WordsSearch, FindsEveryLineOfItsScanCandidates) {
  words_run engine;
  std::string list = "\xEF\xBB\xBF";
  const std::string names[] = {"report 2014.pdf", "Report.docx", "draft report.PDF",
                               "Straße.txt",      "STRAẞE.pdf",  "\u212Aelvin.doc",
                               "kelvin.pdf",      "x",           "2014"};
  for (int i = 0; i < 300; ++i) {
    const std::string& name = names[i % std::size(names)];
    list += name + "|C:\\Users\\" + std::to_string(i % 7) + "\\" + name + "\n";
  }
  const std::string queries[] = {"report 2014",
                                 "*.pdf",
                                 "pdf|docx",
                                 "report \\Users\\3",
                                 "!e",
                                 "straße",
                                 "kelvin",
                                 "*.pdf !draft",
                                 "\\users\\ !x",
                                 "\"report 2014\"",
                                 "2014|ẞE",
                                 "?elvin*",
                                 "!a \\users\\",
                                 "!É *",
                                 "!. x",
                                 "pdf|docx|2014|straße|\u212A",
                                 "x|y|z|2014|doc|txt|é"};
  for (const auto& query : queries) {
    for (const std::size_t block_size : block_sizes) {
      for (const bool unicode : {true, false}) {
        const std::string file = unicode ? list : list.substr(3);
        ASSERT_EQ(engine.search(file, query, block_size, 100),
                  testing_support::native(testing_support::model_words_results(query, file)))
            << shown(query) << ", block size " << block_size;
      }
    }
  }
}

// Long lines, long literals and long wildcards (the plain model compares
// naively, so the literal stays short enough for it).
TEST(WordsSearch, HandlesLongLinesAndLongPatterns) {
  words_run engine;
  const std::string long_name(100000, 'a');
  const std::string list = long_name + "|C:\\" + long_name + "\n" + long_name + "b|C:\\x\n";
  const std::string queries[] = {"*" + std::string(40, 'a') + "*b", std::string(200, 'a') + "b",
                                 "a*a*a*a*b", "!" + std::string(30, 'a') + "b", "*b|*c|\\x"};
  for (const auto& query : queries) {
    EXPECT_EQ(engine.search(list, query, 4096, 1 << 20),
              testing_support::native(testing_support::model_words_results(query, list)))
        << "query of " << query.size() << " bytes";
  }
}

}  // namespace
