// The finder's session following the list on disk: a new list, renamed into
// place or rewritten in place, is read in the background and swapped in once
// whole, the old answer kept until then; a read that fails or a list that is
// gone keeps the old one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "outputs.h"
#include "session.h"
#include "support/finder_session_support.h"
#include "support/scratch_dir.h"

namespace {

using testing_support::in_scratch_dir;
using testing_support::list_maker;
using testing_support::searcher_results;

constexpr std::chrono::milliseconds at_once{0};

// How the reads of the list go: as usual, held until let go, or failing.
enum class reads { flow, held, fail };

// The list's reads as `mode` says, for every list the session reads; the
// first bytes, which the caller's thread reads for the encoding, are never held.
finder::list_read reads_as(const std::atomic<reads>& mode) {
  const std::thread::id caller = std::this_thread::get_id();
  return [&mode, caller](std::FILE* file, char* to, std::size_t count) {
    while (mode.load() == reads::held && std::this_thread::get_id() != caller) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (mode.load() == reads::fail) return finder::read_outcome{0, true};
    return finder::read_list_bytes(file, to, count);
  };
}

std::string results_of(finder::search_session& session, const in_scratch_dir& here) {
  session.wait();
  EXPECT_TRUE(finder::write_results_file(session));
  return here.dir().read("results.txt");
}

// Looks until the new list is swapped in; false when it never is.
bool follow_until_swapped(finder::search_session& session) {
  for (int look = 0; look < 20000; ++look) {
    if (session.follow(at_once)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Writes `text` as the list: renamed over it, or rewritten in place; its time
// moved on for the change to show whatever the clock's step.
void replace_list(const in_scratch_dir& here, const std::string& text, bool by_rename,
                  int seconds_later) {
  const auto written = std::filesystem::last_write_time("file_arranged.txt");
  const char* name = by_rename ? "file_arranged.txt.new" : "file_arranged.txt";
  here.dir().write(name, text);
  std::filesystem::last_write_time(name, written + std::chrono::seconds(seconds_later));
  if (by_rename) std::filesystem::rename(name, "file_arranged.txt");
}

TEST(FinderSessionFollow, SwapsInAReplacedListOnceItIsWhole) {
  list_maker make(21);
  const std::string first = make.list(40000);
  const std::string second = make.list(60000);
  for (const bool by_rename : {true, false}) {
    const char* label = by_rename ? "renamed into place" : "rewritten in place";
    const in_scratch_dir here;
    here.dir().write("file_arranged.txt", first);
    std::atomic<reads> mode{reads::flow};
    finder::search_session session(2, engine::start_thread, reads_as(mode));
    ASSERT_TRUE(session.load("file_arranged.txt"));
    session.search("e");
    EXPECT_TRUE(results_of(session, here) == searcher_results(first, "e")) << label;
    EXPECT_FALSE(session.follow(at_once)) << label;
    EXPECT_FALSE(session.status().reading_new) << label;

    mode = reads::held;
    replace_list(here, second, by_rename, 2);
    // A list not yet still for the time asked is not read.
    EXPECT_FALSE(session.follow(std::chrono::hours(1))) << label;
    EXPECT_FALSE(session.status().reading_new) << label;
    EXPECT_FALSE(session.follow(at_once)) << label;
    EXPECT_TRUE(session.status().reading_new) << label;
    // The old answer meanwhile, for a new query too.
    EXPECT_FALSE(session.follow(at_once)) << label;
    session.search("a");
    EXPECT_TRUE(results_of(session, here) == searcher_results(first, "a")) << label;

    mode = reads::flow;
    ASSERT_TRUE(follow_until_swapped(session)) << label;
    const finder::session_status now = session.status();
    EXPECT_FALSE(now.reading_new) << label;
    EXPECT_TRUE(now.list_note.empty()) << label;
    EXPECT_GT(now.entries, 40000u) << label;  // more than the old list has lines
    EXPECT_TRUE(results_of(session, here) == searcher_results(second, "a")) << label;
    EXPECT_FALSE(session.list_changed()) << label;
  }
}

TEST(FinderSessionFollow, KeepsTheOldListWhenTheNewOneFailsOrIsGone) {
  list_maker make(22);
  const std::string first = make.list(30000);
  const in_scratch_dir here;
  here.dir().write("file_arranged.txt", first);
  std::atomic<reads> mode{reads::flow};
  finder::search_session session(2, engine::start_thread, reads_as(mode));
  ASSERT_TRUE(session.load("file_arranged.txt"));
  session.search("e");
  const std::string before = searcher_results(first, "e");
  EXPECT_TRUE(results_of(session, here) == before);

  // A new list that fails to read: the old one stays, and the same file is
  // not read again.
  mode = reads::fail;
  replace_list(here, make.list(500), true, 2);
  EXPECT_FALSE(session.follow(at_once));
  for (int look = 0; look < 2000 && session.status().reading_new; ++look) {
    session.follow(at_once);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(session.status().reading_new);
  EXPECT_FALSE(session.status().list_note.empty());
  EXPECT_TRUE(results_of(session, here) == before);
  mode = reads::flow;
  EXPECT_FALSE(session.follow(at_once));
  EXPECT_FALSE(session.status().reading_new);

  // The list gone: the old one stays, and the count line says so.
  std::filesystem::remove("file_arranged.txt");
  EXPECT_FALSE(session.follow(at_once));
  EXPECT_NE(session.status().list_note.find("gone"), std::string::npos);
  EXPECT_TRUE(results_of(session, here) == before);

  // The next list comes back whole: it is read.
  const std::string third = make.list(700);
  here.dir().write("file_arranged.txt", third);
  std::filesystem::last_write_time(
      "file_arranged.txt",
      std::filesystem::file_time_type::clock::now() + std::chrono::seconds(10));
  ASSERT_TRUE(follow_until_swapped(session));
  EXPECT_TRUE(session.status().list_note.empty());
  EXPECT_TRUE(results_of(session, here) == searcher_results(third, "e"));
}

}  // namespace
