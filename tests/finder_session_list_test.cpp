// The finder's session over the list on disk: the list changed, shrinking,
// failing or out of memory while it is read, entries numbered across chunks;
// what it keeps and writes is still the searcher's answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/output.h"
#include "engine/words_search.h"
#include "outputs.h"
#include "session.h"
#include "support/allocation_limit.h"
#include "support/bytes.h"
#include "support/finder_session_support.h"
#include "support/scratch_dir.h"
#include "toolkit/lines.h"

namespace {

using testing_support::in_scratch_dir;
using testing_support::list_maker;
using testing_support::scratch_dir;
using testing_support::searcher_results;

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
