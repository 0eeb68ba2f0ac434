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

#include "engine/name_search.h"
#include "engine/output.h"
#include "engine/words_search.h"
#include "outputs.h"
#include "session.h"
#include "support/allocation_limit.h"
#include "support/bytes.h"
#include "support/scratch_dir.h"
#include "support/words_model.h"
#include "toolkit/lines.h"

namespace {

using testing_support::scratch_dir;
using testing_support::shown;

// A scratch folder that is the working folder while the test runs, since
// the finder writes its files there.
class in_scratch_dir {
 public:
  in_scratch_dir() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_.path());
  }
  ~in_scratch_dir() { std::filesystem::current_path(previous_); }
  const scratch_dir& dir() const { return dir_; }

 private:
  scratch_dir dir_;
  std::filesystem::path previous_;
};

// What `searcher --words` writes to results.txt for `query` over `list`.
std::string searcher_results(const std::string& list, const std::string& query) {
  const scratch_dir dir;
  dir.write("file_arranged.txt", list);
  std::FILE* file = toolkit::open_list_file((dir / "file_arranged.txt").string().c_str());
  toolkit::block_reader reader(file);
  std::string found = toolkit::is_unicode(reader.encoding()) ? toolkit::utf8_mark : "";
  engine::search_list_words(reader, query, [&](const char* data, std::size_t size) {
    found.append(data, size);
    return true;
  });
  std::fclose(file);
  return found;
}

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

class list_maker {
 public:
  explicit list_maker(unsigned seed) : random_(seed) {}

  std::size_t below(std::size_t bound) { return bound == 0 ? 0 : random_() % bound; }

  // Arranged lines with names of letters in either case, ASCII and not,
  // and now and then what the rules must take apart: separators at the
  // start, a line without a path, a CR, a NUL, invalid UTF-8.
  std::string list(std::size_t lines) {
    static const char* const pieces[] = {"a",
                                         "B",
                                         "b",
                                         "e",
                                         "E",
                                         ".",
                                         " ",
                                         "x",
                                         "k",
                                         "s",
                                         "K",
                                         "\xc3\xa9",
                                         "\xc3\x89",
                                         "\xd0\x96",
                                         "\xd0\xb6",
                                         "\xe6\x97\xa5",
                                         "\xf0\x9f\x98\x80",
                                         "\xe2\x84\xaa",  // the Kelvin sign, folded to k
                                         "\xc5\xbf",      // the long s, folded to s
                                         "\xc3\x9f",
                                         "\xe1\xba\x9e"};  // ß and the capital sharp s
    static const std::string oddities[] = {"|", "||", "\r", std::string("\0", 1), "\xff", "\xc3"};
    std::string text;
    for (std::size_t line = 0; line < lines; ++line) {
      std::string name;
      for (std::size_t i = 1 + below(8); i > 0; --i) name += pieces[below(std::size(pieces))];
      const std::string odd = below(6) == 0 ? oddities[below(std::size(oddities))] : "";
      switch (below(4)) {
        case 0:
          text += odd + name + "|C:\\" + name;
          break;
        case 1:
          text += name + "|C:\\d\\" + odd + name;
          break;
        default:
          text += name + "|C:\\" + name + odd;
      }
      text += below(5) == 0 ? "\r\n" : "\n";
    }
    if (below(3) == 0 && !text.empty()) text.pop_back();  // no final line break
    return text;
  }

  // As it stands, after a UTF-8 mark, or as UTF-16 of its bytes taken as
  // Latin-1 (so a list with invalid UTF-8 stays one with another meaning).
  std::string file(const std::string& text) {
    switch (below(4)) {
      case 0:
        return "\xEF\xBB\xBF" + text;
      case 1: {
        std::string encoded = "\xFF\xFE";
        for (char ch : text) {
          encoded += ch;
          encoded += '\0';
        }
        return encoded;
      }
      default:
        return text;
    }
  }

  // A piece of a name in the list with its ASCII letters' case flipped now and then.
  std::string query(const std::string& list) {
    if (below(8) == 0) return std::string();
    std::string query = list.substr(below(list.size()), 1 + below(4));
    for (char& ch : query) {
      if (((ch | 0x20) >= 'a' && (ch | 0x20) <= 'z') && below(2)) ch ^= 0x20;
    }
    const std::size_t stop = query.find_first_of(std::string("|\r\n\0", 4));
    return query.substr(0, stop);
  }

 private:
  std::mt19937 random_;
};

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
TEST(FinderSession, KeepsItsListWhenTheFileChangesAndReadsItAgainOnReload) {
  list_maker make(12);
  const std::string first = make.list(50000);
  const struct {
    const char* label;
    std::string second;  // empty: the file is deleted
  } cases[] = {
      {"shorter", make.list(300)},
      {"longer", make.list(90000)},
      {"same size, other bytes", std::string(first.rbegin(), first.rend())},
      {"deleted", ""},
  };
  for (const auto& row : cases) {
    const in_scratch_dir here;
    here.dir().write("file_arranged.txt", first);
    finder::search_session session(2);
    ASSERT_TRUE(session.load("file_arranged.txt"));
    session.search("e");
    session.wait();
    EXPECT_FALSE(session.list_changed()) << row.label;
    const std::string before = searcher_results(first, "e");
    // The file's time may not move within the clock's step: the size or
    // the time tells; the test makes sure the time moves.
    const auto written = std::filesystem::last_write_time("file_arranged.txt");
    if (row.second.empty()) {
      std::filesystem::remove("file_arranged.txt");
    } else {
      here.dir().write("file_arranged.txt", row.second);
      std::filesystem::last_write_time("file_arranged.txt", written + std::chrono::seconds(2));
    }
    EXPECT_TRUE(session.list_changed()) << row.label;
    // Still the list it read, to its end.
    const std::uint64_t found = session.status().found;
    EXPECT_EQ(session.matches(found - 1, 5).size(), 1u) << row.label;
    EXPECT_TRUE(finder::write_results_file(session));
    EXPECT_TRUE(here.dir().read("results.txt") == before) << row.label;

    EXPECT_EQ(session.reload(), !row.second.empty()) << row.label;
    session.search("e");
    session.wait();
    EXPECT_FALSE(session.list_changed()) << row.label;
    EXPECT_TRUE(finder::write_results_file(session));
    EXPECT_TRUE(here.dir().read("results.txt") ==
                (row.second.empty() ? std::string() : searcher_results(row.second, "e")))
        << row.label;
  }
}

// Entries are numbered across chunks, a line longer than a chunk among them:
// the n-th match is the searcher's n-th line.
TEST(FinderSession, NumbersEntriesAcrossChunksAndLongLines) {
  const in_scratch_dir here;
  std::string list;
  for (int i = 0; i < 30000; ++i)
    list += "n" + std::to_string(i) + "|C:\\" + std::to_string(i) + "\n";
  list += std::string(3 << 20, 'L') + "|C:\\long\n";  // longer than several chunks
  for (int i = 30000; i < 60000; ++i)
    list += "n" + std::to_string(i) + "|C:\\" + std::to_string(i) + "\n";
  here.dir().write("file_arranged.txt", list);
  finder::search_session session(2);
  ASSERT_TRUE(session.load("file_arranged.txt"));
  session.wait();
  EXPECT_EQ(session.status().entries, 60001u);
  EXPECT_EQ(session.status().found, 60001u);
  EXPECT_TRUE(session.status().stopped_reading.empty());
  const struct {
    std::uint64_t number;
    const char* path;
  } cases[] = {{0, "C:\\0"},
               {29999, "C:\\29999"},
               {30000, "C:\\long"},
               {30001, "C:\\30000"},
               {60000, "C:\\59999"}};
  for (const auto& row : cases) {
    const std::vector<finder::entry> shown = session.matches(row.number, 1);
    ASSERT_EQ(shown.size(), 1u) << row.number;
    EXPECT_EQ(shown[0].path, row.path) << row.number;
  }
  EXPECT_TRUE(session.matches(60001, 1).empty());
  session.search("l");
  session.wait();
  EXPECT_EQ(session.status().found, 1u);
}

// A list cut shorter at a line break while it is read, step by step as a
// program rewriting it would. A read that races with the cut may see the cut
// bytes as zeros (the system's own way), so what was read is only known to be
// no more than the file held, counted and listed consistently; the finder
// tells that the list changed, and reads it again whole on a key.
TEST(FinderSession, ReadsAListThatShrinksWhileItIsRead) {
  const in_scratch_dir here;
  std::string list;
  std::vector<std::size_t> line_ends;
  for (int i = 0; i < 200000; ++i) {
    list += "n" + std::to_string(i) + "|C:\\" + std::to_string(i) + "\n";
    line_ends.push_back(list.size());
  }
  // Each entry in order and its own whole line: for a list that stood still.
  const auto expect_whole_lines = [](const finder::search_session& session, std::uint64_t lines,
                                     const char* when) {
    const std::uint64_t entries = session.status().entries;
    EXPECT_EQ(entries, lines) << when;
    for (const std::uint64_t number : {std::uint64_t{0}, entries / 2, entries - 1}) {
      if (entries == 0) break;
      const std::vector<finder::entry> shown = session.matches(number, 1);
      ASSERT_EQ(shown.size(), 1u) << number;
      EXPECT_EQ(shown[0].path, "C:\\" + std::to_string(number))
          << number << " of " << entries << ", " << when;
    }
  };
  for (const std::size_t lines_left : {200000u, 150000u, 0u}) {
    here.dir().write("file_arranged.txt", list);
    finder::search_session session(2);
    ASSERT_TRUE(session.load("file_arranged.txt"));
    std::error_code error;
    for (std::size_t kept = line_ends.size(); kept > lines_left; kept -= kept / 4 + 1) {
      std::filesystem::resize_file("file_arranged.txt", line_ends[kept - 1], error);
    }
    if (lines_left == 0) std::filesystem::resize_file("file_arranged.txt", 0, error);
    session.wait();
    const std::uint64_t entries = session.status().entries;
    EXPECT_LE(entries, line_ends.size()) << lines_left;
    EXPECT_EQ(session.status().found, entries) << lines_left;
    EXPECT_EQ(session.matches(entries == 0 ? 0 : entries - 1, 2).size(), entries == 0 ? 0u : 1u)
        << lines_left;
    if (!session.list_changed()) expect_whole_lines(session, line_ends.size(), "never cut");
    if (lines_left == 0) {
      EXPECT_TRUE(session.list_changed());
    }

    session.reload();
    session.wait();
    expect_whole_lines(session, lines_left == 0 ? 0 : line_ends.size(), "read again");
  }
}

// A read that fails part way, as one from a network share that drops out:
// the list is the whole lines before the failure, never the cut line after
// the last of them, and the session says it could not read the list whole.
TEST(FinderSession, KeepsTheWholeLinesBeforeAFailedRead) {
  std::string list;
  std::vector<std::size_t> line_ends;
  const auto add_line = [&](const std::string& name, const std::string& path) {
    list += name + "|" + path + "\n";
    line_ends.push_back(list.size());
  };
  for (int i = 0; i < 100000; ++i) add_line("n" + std::to_string(i), "C:\\" + std::to_string(i));
  add_line(std::string(1 << 20, 'L'), "C:\\long");  // longer than the first chunks
  for (int i = 100001; i < 150000; ++i)
    add_line("n" + std::to_string(i), "C:\\" + std::to_string(i));
  // Where the path part of the line numbered `line` begins: a cut there
  // leaves a line that looks like an entry.
  const auto path_of_line = [&](std::size_t line) {
    return list.find('|', line == 0 ? 0 : line_ends[line - 1]) + 1;
  };
  const struct {
    const char* label;
    std::size_t fails_at;  // the bytes given before the read fails
  } cases[] = {
      {"at the first read", 0},
      {"inside a path of the first chunk", path_of_line(10) + 3},
      {"inside a path chunks later", path_of_line(90000) + 2},
      {"right after a line feed", line_ends[50000]},
      {"inside the path of a line longer than a chunk", path_of_line(100000) + 4},
  };
  for (const auto& row : cases) {
    const in_scratch_dir here;
    here.dir().write("file_arranged.txt", list);
    std::size_t given = 0;
    const finder::list_read failing = [&](std::FILE* file, char* to, std::size_t count) {
      finder::read_outcome outcome =
          finder::read_list_bytes(file, to, std::min(count, row.fails_at - given));
      given += outcome.size;
      outcome.failed = given == row.fails_at;
      return outcome;
    };
    finder::search_session session(2, engine::start_thread, failing);
    ASSERT_TRUE(session.load("file_arranged.txt")) << row.label;
    session.wait();
    const std::size_t whole_lines = static_cast<std::size_t>(
        std::upper_bound(line_ends.begin(), line_ends.end(), row.fails_at) - line_ends.begin());
    const std::string read_whole =
        whole_lines == 0 ? "" : list.substr(0, line_ends[whole_lines - 1]);
    EXPECT_EQ(session.status().entries, whole_lines) << row.label;
    EXPECT_EQ(session.status().stopped_reading, "The list could not be read whole.") << row.label;
    EXPECT_TRUE(finder::write_results_file(session));
    EXPECT_TRUE(here.dir().read("results.txt") == searcher_results(read_whole, "")) << row.label;
  }
}

// The first `count` lines of `text`, each with its line break.
std::string first_lines(const std::string& text, std::uint64_t count) {
  std::size_t end = 0;
  for (std::uint64_t line = 0; line < count; ++line) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

// Memory runs out while the list is read or searched: the session keeps the
// whole lines it read and indexed before, says so, and a search that cannot
// get memory ends with the matches it found before, saying so. Once memory
// is back, searches answer over what was read as the searcher does.
TEST(FinderSession, KeepsWhatItReadAndFoundWhenMemoryRunsOut) {
  std::string list;
  for (int i = 0; i < 300000; ++i)
    list += "n" + std::to_string(i) + "|C:\\" + std::to_string(i) + "\n";
  constexpr std::size_t unlimited = SIZE_MAX;
  const struct {
    const char* label;
    std::size_t loading;    // the memory the session's threads get while it reads the list
    std::size_t searching;  // and then while it searches
  } cases[] = {
      {"none while reading", 0, unlimited},
      {"less than the list's index", 1 << 20, unlimited},
      {"none while searching", unlimited, 0},
      {"less than the matches take", unlimited, 128 << 10},
  };
  for (const auto& row : cases) {
    const in_scratch_dir here;
    here.dir().write("file_arranged.txt", list);
    finder::search_session session(2);
    std::optional<testing_support::allocation_limit> limit;
    if (row.loading != unlimited) limit.emplace(row.loading);
    ASSERT_TRUE(session.load("file_arranged.txt")) << row.label;
    session.wait();
    limit.reset();
    const std::uint64_t entries = session.status().entries;
    EXPECT_TRUE(session.status().loaded) << row.label;
    if (row.loading == 0) {
      EXPECT_EQ(entries, 0u) << row.label;
    }
    if (row.loading != unlimited) {
      EXPECT_LT(entries, 300000u) << row.label;
      EXPECT_EQ(session.status().stopped_reading, "The list is read up to where memory ran out.")
          << row.label;
    }
    const std::string read = first_lines(list, entries);

    if (row.searching != unlimited) limit.emplace(row.searching);
    session.search("1");
    session.wait();
    limit.reset();
    const finder::session_status searched = session.status();
    if (row.searching != unlimited) {
      EXPECT_FALSE(searched.complete) << row.label;
      EXPECT_EQ(searched.stopped_searching,
                "The search ran out of memory: the matches are those found before.")
          << row.label;
    }
    EXPECT_TRUE(finder::write_results_file(session));
    EXPECT_TRUE(here.dir().read("results.txt") ==
                first_lines(searcher_results(read, "1"), searched.found))
        << row.label;

    for (const std::string query : {"2", "12"}) {  // fresh, then narrowed
      session.search(query);
      session.wait();
      EXPECT_TRUE(session.status().complete) << row.label;
      EXPECT_TRUE(session.status().stopped_searching.empty()) << row.label;
      EXPECT_TRUE(finder::write_results_file(session));
      EXPECT_TRUE(here.dir().read("results.txt") == searcher_results(read, query))
          << row.label << ", query " << query;
    }
  }
}

// Enter once memory ran out: the results leave with what memory is left,
// path by path where there is no room for a piece of them.
TEST(FinderSession, WritesTheResultsWithLittleMemory) {
  const in_scratch_dir here;
  std::string list;
  for (int i = 0; i < 100000; ++i)
    list += "n" + std::to_string(i) + "|C:\\" + std::to_string(i) + "\n";
  here.dir().write("file_arranged.txt", list);
  finder::search_session session(2);
  ASSERT_TRUE(session.load("file_arranged.txt"));
  session.search("1");
  session.wait();
  bool written;
  {
    const testing_support::allocation_limit limit(64 << 10, true);
    written = finder::write_results_file(session);
  }
  EXPECT_TRUE(written);
  EXPECT_TRUE(here.dir().read("results.txt") == searcher_results(list, "1"));
}

}  // namespace
