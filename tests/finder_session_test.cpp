// The finder's search session: its matches are the searcher's, byte for byte
// in results.txt, whatever the list, its encoding and the order of queries;
// a narrowed or cancelled search answers as a fresh one does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/output.h"
#include "engine/words_search.h"
#include "outputs.h"
#include "session.h"
#include "support/bytes.h"
#include "support/finder_session_support.h"
#include "support/scratch_dir.h"
#include "support/words_model.h"
#include "toolkit/lines.h"

namespace {

using testing_support::in_scratch_dir;
using testing_support::list_maker;
using testing_support::scratch_dir;
using testing_support::searcher_results;
using testing_support::shown;

// A session over `list`, searched for each of `queries` in turn; returns what
// it writes to results.txt once the last is complete. With `wait_between`
// each search completes before the next starts; else each cancels the one
// before.
std::string finder_results(const std::string& list, const std::vector<std::string>& queries,
                           bool wait_between, unsigned workers = 2,
                           engine::thread_starter start = engine::start_thread) {
  const in_scratch_dir here;
  here.dir().write("file_arranged.txt", list);
  finder::search_session session(workers, start);
  session.load("file_arranged.txt");
  for (const std::string& query : queries) {
    session.search(query);
    if (wait_between) session.wait();
  }
  session.wait();
  EXPECT_TRUE(finder::write_results_file(session));
  return here.dir().read("results.txt");
}

// The first match the session shows for `query` over `list`: its name and
// spans, copied out of the session; none when nothing matches.
struct shown_match {
  std::string name;
  std::vector<finder::match_span> spans;
};

std::vector<shown_match> first_match(const std::string& list, const std::string& query) {
  const in_scratch_dir here;
  here.dir().write("file_arranged.txt", list);
  finder::search_session session(2);
  EXPECT_TRUE(session.load("file_arranged.txt"));
  session.search(query);
  session.wait();
  std::vector<shown_match> shown;
  for (const finder::entry& match : session.matches(0, 1)) {
    shown.push_back({std::string(match.name), match.spans});
  }
  return shown;
}

TEST(FinderSession, FindsWhatTheSearcherFindsOnHostileAndUnicodeLists) {
  list_maker make(7);
  for (int round = 0; round < 150; ++round) {
    const std::string list = make.file(make.list(make.below(60)));
    const std::string query = make.query(list.empty() ? "x" : list);
    ASSERT_EQ(finder_results(list, {query}, true), searcher_results(list, query))
        << "round " << round << ", query " << shown(query) << ", list " << shown(list);
  }
}

// Lists of several chunks, searched by one worker and by several.
TEST(FinderSession, FindsWhatTheSearcherFindsOnLargeLists) {
  list_maker make(8);
  for (int round = 0; round < 4; ++round) {
    const std::string list = make.file(make.list(60000));
    // ASCII, and folded: é finds É, k the Kelvin sign, ß the capital sharp s.
    for (const std::string query :
         {"e", "ab", "BeE", "", "\xc3\xa9", "\xd0\x96x", "k", "S", "\xc3\x9f", "\xd0\xb6"}) {
      // Compared whole: the lists are too long to show.
      ASSERT_TRUE(finder_results(list, {query}, true, round % 2 + 1) ==
                  searcher_results(list, query))
          << "round " << round << ", query " << shown(query);
    }
  }
}

// Growing queries narrow the previous matches; shrinking and retyping start
// over; a query typed before the last one completed is cancelled. Each way
// ends with what a fresh search finds.
TEST(FinderSession, NarrowedAndCancelledSearchesAnswerAsAFreshOne) {
  struct sequence {
    const char* label;
    std::vector<std::string> queries;
  };
  const sequence sequences[] = {
      {"typing", {"b", "be", "bee", "beex"}},
      {"backspace and retyping", {"ab", "abe", "ab", "abE"}},
      {"one letter, then another", {"a", "x", "e"}},
      {"a query without matches grows", {"qq", "qqq", "q"}},
      {"cleared", {"bab", ""}},
      // Under the words rule a longer query may find more: never narrowed.
      {"an alternative added", {"ab", "ab|", "ab|x"}},
      {"a negated word grows", {"!a", "!ab"}},
      {"a quote opened", {"a", "a \"", "a \"b"}},
      {"a wildcard", {"b", "b*", "b*e"}},
      {"a word taken away", {"a b", "a"}},
      {"words added and grown", {"a", "a b", "a be", "a be !x"}},
      // Repeated terms count once; a term and its negation are two.
      {"a word repeated, then negated", {"ab", "ab ab", "ab ab !ab", "ab !ab"}},
      {"a negation dropped", {"a !a", "a"}},
      {"repeats grown", {"a a a", "a a ab", "ab ab ab"}},
      {"a repeated alternative, then another", {"a|a", "a|a|b"}},
      // Too many terms changed at once to look for each: searched afresh.
      {"every word grown at once", {"a b e x k s", "ab be ex xk ks sa"}},
  };
  list_maker make(9);
  const std::string list = make.list(80000);
  for (const sequence& each : sequences) {
    const std::string expected = searcher_results(list, each.queries.back());
    EXPECT_TRUE(finder_results(list, each.queries, true) == expected) << each.label << ", waiting";
    EXPECT_TRUE(finder_results(list, each.queries, false) == expected)
        << each.label << ", cancelling";
  }
}

// Queries built from the operators, over random lists in both kinds: the
// session finds what the plain model of the rule finds, typed key by key
// (each prefix narrowing or not) and searched afresh; each shown match's
// spans lie inside its name or path.
TEST(FinderSession, FindsWhatTheWordsModelFinds) {
  static const char* const words[] = {
      "a",        "b",       "e",  "k",   "s",     "x",        ".",
      "ab",       "be",      "\\", "d\\", "C:\\d", "\xc3\xa9", "\xe2\x84\xaa",
      "\xc3\x9f", "\xd0\xb6"};
  static const char* const operators[] = {"", "", "!", "*", "?", "|", "\"", " "};
  list_maker make(21);
  for (int round = 0; round < 40; ++round) {
    const std::string text = make.list(300 + make.below(3000));
    // 8-bit or UTF-8 lists: the model reads both as the searcher does.
    const std::string list = make.below(2) == 0 ? "\xEF\xBB\xBF" + text : text;
    std::string query;
    // First the names' ends, which the finder checks on its own: letters
    // that other characters fold to, and non-ASCII ones.
    static const char* const ends[] = {"*k", "*s", "*.", "*e !a", "*\xc3\xa9", "*b?", "a*K"};
    if (round < static_cast<int>(std::size(ends))) query = ends[round];
    for (std::size_t i = query.empty() ? 1 + make.below(6) : 0; i > 0; --i) {
      query += operators[make.below(std::size(operators))];
      query += words[make.below(std::size(words))];
      if (make.below(3) == 0) query += ' ';
    }
    std::vector<std::string> typed;
    for (std::size_t size = 1; size <= query.size(); ++size) typed.push_back(query.substr(0, size));
    std::string expected;
    const bool unicode = list.compare(0, 3, "\xEF\xBB\xBF") == 0;
    const std::string model = testing_support::model_words_results(query, list);
    if (unicode) expected = toolkit::utf8_mark;
    for (char ch : model) {
      if (ch == '\n') {
        expected += engine::line_end;
      } else {
        expected += ch;
      }
    }
    EXPECT_TRUE(finder_results(list, typed, true) == expected) << shown(query) << ", typed";
    EXPECT_TRUE(finder_results(list, {query}, true) == expected) << shown(query);

    const in_scratch_dir here;
    here.dir().write("file_arranged.txt", list);
    finder::search_session session(2);
    session.load("file_arranged.txt");
    session.search(query);
    session.wait();
    for (const finder::entry& match : session.matches(0, 50)) {
      for (const finder::match_span& span : match.spans) {
        const std::string_view part =
            span.part == finder::entry_part::name ? match.name : match.path;
        ASSERT_LT(span.begin, span.end) << shown(query);
        ASSERT_LE(span.end, part.size()) << shown(query);
      }
    }
  }
}

// The first matches show before the whole list is read and searched, and
// are the first of the complete answer.
TEST(FinderSession, FirstMatchesAreTheFirstOfTheAnswer) {
  const in_scratch_dir here;
  list_maker make(10);
  here.dir().write("file_arranged.txt", make.list(200000));
  finder::search_session session;
  session.load("file_arranged.txt");
  session.search("b");
  std::vector<finder::entry> early;
  while (early.size() < 5) early = session.matches(0, 5);
  session.wait();
  const std::vector<finder::entry> complete = session.matches(0, 5);
  ASSERT_EQ(complete.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(early[i].path, complete[i].path) << i;
  EXPECT_TRUE(session.status().complete);
  EXPECT_TRUE(session.status().loaded);
}

// The span a shown match highlights is where the search found the query in
// the name: names with "/", paths with "|", letters that fold.
TEST(FinderSession, SpansAreWhereTheQueryMatchedTheName) {
  const struct {
    const char* label;
    std::string list;
    std::string query;
    std::string name;  // of the first match
    std::size_t begin, end;
  } cases[] = {
      {"plain", "Plan.txt|C:\\Docs\\Plan.txt\n", "an", "Plan.txt", 2, 4},
      {"the first place of several", "abab|C:\\abab\n", "B", "abab", 1, 2},
      {"a name with /", "a/plan|C:\\x\\a/plan\n", "/pl", "a/plan", 1, 4},
      {"| in the path", "notes|C:\\a|notes\\notes\n", "note", "notes", 0, 4},
      {"separators before the name", "||x.doc|C:\\x.doc\n", "doc", "x.doc", 2, 5},
      {"a long query", "0123456789abcdefghijK.txt|C:\\k\n", "3456789ABCDEFGHIJK",
       "0123456789abcdefghijK.txt", 3, 21},
      // A Unicode list: the match's bytes may be longer or shorter than the query's.
      {"folded",
       "\xEF\xBB\xBF"
       "Gro\xc3\x9f.txt|C:\\Gro\xc3\x9f.txt\n",
       "\xe1\xba\x9e.t", "Gro\xc3\x9f.txt", 3, 7},
      {"the Kelvin sign",
       "\xEF\xBB\xBF"
       "\xe2\x84\xaa"
       "elvin|C:\\k\n",
       "ke",
       "\xe2\x84\xaa"
       "elvin",
       0, 4},
      {"empty query", "a|C:\\a\n", "", "a", 0, 0},
  };
  for (const auto& row : cases) {
    const std::vector<shown_match> shown = first_match(row.list, row.query);
    ASSERT_EQ(shown.size(), 1u) << row.label;
    EXPECT_EQ(shown[0].name, row.name) << row.label;
    if (row.begin == row.end) {
      EXPECT_TRUE(shown[0].spans.empty()) << row.label;
      continue;
    }
    ASSERT_EQ(shown[0].spans.size(), 1u) << row.label;
    EXPECT_EQ(shown[0].spans[0].part, finder::entry_part::name) << row.label;
    EXPECT_EQ(shown[0].spans[0].begin, row.begin) << row.label;
    EXPECT_EQ(shown[0].spans[0].end, row.end) << row.label;
  }
}

// Under several words, every part each positive term matched is a span: of
// the name, or of the path for a folder term; negated terms add none.
TEST(FinderSession, SpansAreEveryPartTheWordsMatched) {
  using finder::entry_part;
  const struct {
    const char* label;
    std::string list;
    std::string query;
    std::vector<finder::match_span> spans;
  } cases[] = {
      {"two words",
       "2014 Budget.xlsx|C:\\W\\2014 Budget.xlsx\n",
       "budget 2014",
       {{entry_part::name, 5, 11}, {entry_part::name, 0, 4}}},
      {"a wildcard's literal pieces",
       "Plan.PDF|C:\\Plan.PDF\n",
       "p*.pdf !draft",
       {{entry_part::name, 0, 1}, {entry_part::name, 4, 8}}},
      {"alternatives and a folder",
       "a.docx|C:\\Projects\\a.docx\n",
       "pdf|docx \\Projects\\",
       {{entry_part::name, 2, 6}, {entry_part::path, 2, 12}}},
  };
  for (const auto& row : cases) {
    const std::vector<shown_match> found = first_match(row.list, row.query);
    ASSERT_EQ(found.size(), 1u) << row.label;
    ASSERT_EQ(found[0].spans.size(), row.spans.size()) << row.label;
    for (std::size_t i = 0; i < row.spans.size(); ++i) {
      EXPECT_EQ(found[0].spans[i].part, row.spans[i].part) << row.label << " " << i;
      EXPECT_EQ(found[0].spans[i].begin, row.spans[i].begin) << row.label << " " << i;
      EXPECT_EQ(found[0].spans[i].end, row.spans[i].end) << row.label << " " << i;
    }
  }
}

// Where the system gives fewer threads than asked, or none, the session
// works with those it has, the calling thread at the least; so too where
// there is no memory for another thread.
TEST(FinderSession, AnswersWithFewerThreadsThanAsked) {
  list_maker make(11);
  const std::string list = make.list(60000);
  const struct {
    const char* label;
    unsigned threads_given;
    bool memory_runs_out;  // else the system has no more threads
  } cases[] = {{"no thread at all", 0, false},
               {"one of four", 1, false},
               {"one of four, then no memory", 1, true}};
  for (const auto& row : cases) {
    unsigned started = 0;
    const engine::thread_starter start = [&](std::function<void()> work) {
      if (started == row.threads_given && row.memory_runs_out) throw std::bad_alloc();
      if (started == row.threads_given) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      }
      ++started;
      return std::thread(std::move(work));
    };
    for (const std::string query : {"", "e", "ab", "beE"}) {
      EXPECT_TRUE(finder_results(list, {"b", query}, false, 4, start) ==
                  searcher_results(list, query))
          << row.label << ", query " << query;
    }
  }
}

// A list rewritten, shortened or deleted on disk while the session holds it:
// the session answers from the list it read, tells that the file changed,
// and reload() reads the new one.

}  // namespace
