// The finder's search session: its matches are the searcher's, byte for byte
// in results.txt, whatever the list, its encoding and the order of queries;
// a narrowed or cancelled search answers as a fresh one does.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "outputs.h"
#include "session.h"
#include "support/bytes.h"
#include "support/scratch_dir.h"
#include "toolkit/detail/name_search.h"
#include "toolkit/detail/output.h"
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

// What the searcher writes to results.txt for `query` over `list`.
std::string searcher_results(const std::string& list, const std::string& query) {
  const scratch_dir dir;
  dir.write("file_arranged.txt", list);
  std::FILE* file = toolkit::open_list_file((dir / "file_arranged.txt").string().c_str());
  toolkit::block_reader reader(file);
  std::string found = toolkit::is_unicode(reader.encoding()) ? toolkit::utf8_mark : "";
  toolkit::search_list(reader, query, [&](const char* data, std::size_t size) {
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
                           bool wait_between, unsigned workers = 2) {
  const in_scratch_dir here;
  here.dir().write("file_arranged.txt", list);
  finder::search_session session(workers);
  session.load("file_arranged.txt");
  for (const std::string& query : queries) {
    session.search(query);
    if (wait_between) session.wait();
  }
  session.wait();
  EXPECT_TRUE(finder::write_results_file(session));
  return here.dir().read("results.txt");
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

}  // namespace
