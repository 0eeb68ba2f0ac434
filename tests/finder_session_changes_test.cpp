// The finder's session following the changes a keeper logs beside the list:
// a created entry shows in the current answer after one look at the log, a
// deleted one goes, one whose details changed shows them, and what Enter
// writes is what the searcher finds in the list with the changes applied.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/arranged_line.h"
#include "engine/change_log.h"
#include "engine/entry_details.h"
#include "engine/file_details.h"
#include "outputs.h"
#include "session.h"
#include "support/details_list.h"
#include "support/finder_session_support.h"
#include "support/scratch_dir.h"

namespace {

using engine::entry_details;
using testing_support::in_scratch_dir;
using testing_support::list_maker;
using testing_support::listed_line;
using testing_support::searcher_results;

// The seconds in a day times the engine's ticks per second, so write times here are in the same
// unit as the list's details.
constexpr std::int64_t day = 86400 * engine::ticks_per_second;
constexpr std::int64_t some_day = 20000 * day;

// The write time is the same for each entry made here, so tests tell old details from new by the
// size alone.
entry_details file_of(std::uint64_t size) { return {size, some_day, false, true}; }

// The four sizes differ and follow neither list order nor name order: by size, largest first, it
// runs report.pdf, notes.txt, report.txt, zebra.txt. A test that sorts therefore can't pass by
// leaving the list as it stands.
const std::vector<listed_line> the_list = {
    {"report.txt|C:\\d\\report.txt", file_of(100)},
    {"notes.txt|C:\\d\\notes.txt", file_of(2000)},
    {"report.pdf|C:\\d\\report.pdf", file_of(30000)},
    {"zebra.txt|C:\\d\\zebra.txt", file_of(5)},
};

// Ties the log to one state of the list by its size and write time, both read from disk at the
// call. The list must have its final contents and time before this runs, or the header names a
// list that no longer exists.
std::string header_of(const std::string& list_path, const std::string& serial) {
  const entry_details list = engine::file_details(list_path.c_str());
  return "lister changes 1 " + std::to_string(list.size) + " " + std::to_string(list.write_time) +
         " " + serial + "\n";
}

// Gives for example "+777 <time> report 2.doc|C:\e\report 2.doc": size and time come first, so the
// spaces inside the name can't be mistaken for the ones that end the numbers.
std::string added(const std::string& line, const entry_details& details) {
  return "+" + std::to_string(details.size) + " " + std::to_string(details.write_time) + " " +
         line + "\n";
}

// A deletion carries no details, just the line itself, so it needs no knowledge of the size last
// recorded.
std::string gone(const std::string& line) { return "-" + line + "\n"; }

// Appends `records` to the log beside the list, started with `header`.
void append_log(const std::string& records) {
  // The whole file is written again with the old bytes in front, so the header and earlier records
  // stay where they were and the new records follow them.
  const std::string path = engine::change_log_path_for("file_arranged.txt");
  testing_support::write_file(path, testing_support::read_file(path) + records);
}

// Waits for the search to finish before writing, so the file holds the complete answer and not a
// part of it.
std::string results_of(finder::search_session& session, const in_scratch_dir& here) {
  session.wait();
  EXPECT_TRUE(finder::write_results_file(session));
  return here.dir().read("results.txt");
}

// The same, its line ends as LF on every platform.
std::string results_lf(finder::search_session& session, const in_scratch_dir& here) {
  // Lets the expected text be spelled with "\n" alone, since the results file may hold CR LF.
  std::string results = results_of(session, here);
  results.erase(std::remove(results.begin(), results.end(), '\r'), results.end());
  return results;
}

// Shows at most the first hundred matches; a longer answer is cut there, so its full length has to
// be checked another way.
std::vector<std::string> paths_shown(finder::search_session& session) {
  session.wait();
  std::vector<std::string> paths;
  for (const finder::entry& match : session.matches(0, 100)) paths.emplace_back(match.path);
  return paths;
}

// A session over the_list, loaded and searched for `query`, and the log
// begun for it.
class FinderSessionChanges : public ::testing::Test {
 protected:
  // The order matters: the list goes to disk first because header_of reads its size and time, and
  // the log is there before the session loads. A failed load ends the set-up, and the test body is
  // then not run.
  void SetUp() override {
    testing_support::write_list_with_details(here.dir(), "file_arranged.txt",
                                             testing_support::list_text(the_list),
                                             testing_support::records_of(the_list));
    testing_support::write_file(engine::change_log_path_for("file_arranged.txt"),
                                header_of("file_arranged.txt", "1"));
    ASSERT_TRUE(session.load("file_arranged.txt"));
    session.wait();
    // One look is taken before the test starts, so a later true from follow_changes comes from
    // records the test itself appended.
    EXPECT_FALSE(session.follow_changes()) << "an empty log changes nothing";
  }

  // Declared before the session, so it is made first and destroyed last: the session is gone
  // before its directory is.
  in_scratch_dir here;
  finder::search_session session{2};
};

// The query is set before the record is logged, so the entry has to join an answer already found,
// without a new search.
TEST_F(FinderSessionChanges, ShowsACreatedEntryWithinOneLookAtTheLog) {
  session.search("report");
  EXPECT_EQ(paths_shown(session),
            (std::vector<std::string>{"C:\\d\\report.txt", "C:\\d\\report.pdf"}));
  append_log(added("report 2.doc|C:\\e\\report 2.doc", file_of(777)));
  EXPECT_TRUE(session.follow_changes());
  const std::vector<std::string> expected = {"C:\\d\\report.txt", "C:\\d\\report.pdf",
                                             "C:\\e\\report 2.doc"};
  EXPECT_EQ(paths_shown(session), expected);
  // Asks for one match from index 2, the third, which is the added entry behind the two listed
  // ones.
  const std::vector<finder::entry> shown = session.matches(2, 1);
  ASSERT_EQ(shown.size(), 1u);
  // The size can come only from the record, as the list on disk has no such entry; the spans show
  // that the match in its name was worked out too.
  EXPECT_EQ(shown[0].details.size, 777u);
  EXPECT_FALSE(shown[0].spans.empty());
  EXPECT_EQ(session.status().found, 3u);
  EXPECT_FALSE(session.follow_changes()) << "nothing new";
  // The answer Enter writes holds it too, and a new query finds it.
  EXPECT_EQ(results_lf(session, here),
            "C:\\d\\report.txt\nC:\\d\\report.pdf\nC:\\e\\report 2.doc\n");
  session.search("2.doc");
  EXPECT_EQ(paths_shown(session), std::vector<std::string>{"C:\\e\\report 2.doc"});
}

// Covers the three orders of records for one entry: deleted, created then deleted, and deleted
// then created again. The last record decides.
TEST_F(FinderSessionChanges, DropsADeletedEntryFromTheAnswerTheCountAndTheResults) {
  session.search("");
  session.wait();
  EXPECT_EQ(session.status().found, 4u);
  append_log(gone("notes.txt|C:\\d\\notes.txt"));
  EXPECT_TRUE(session.follow_changes());
  EXPECT_EQ(
      paths_shown(session),
      (std::vector<std::string>{"C:\\d\\report.txt", "C:\\d\\report.pdf", "C:\\d\\zebra.txt"}));
  EXPECT_EQ(session.status().found, 3u);
  EXPECT_EQ(results_lf(session, here), "C:\\d\\report.txt\nC:\\d\\report.pdf\nC:\\d\\zebra.txt\n");
  // Nor among the entries, once they are counted.
  for (int look = 0; look < 5000 && session.status().entries != 3; ++look) {
    // The number found is right at once, but the number of entries may lag behind, so it is polled
    // for about five seconds at least before the check below fails.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(session.status().entries, 3u);
  // Created, then deleted again: never shown.
  append_log(added("new.txt|C:\\d\\new.txt", file_of(1)) + gone("new.txt|C:\\d\\new.txt"));
  // True although nothing visible changed: the look reports that records were taken in, not that
  // the answer differs.
  EXPECT_TRUE(session.follow_changes());
  session.search("new");
  EXPECT_TRUE(paths_shown(session).empty());
  // Deleted, then created again: shown.
  append_log(added("notes.txt|C:\\d\\notes.txt", file_of(9)));
  // The earlier deletion of notes.txt is still in the log; this later record has to win over it.
  EXPECT_TRUE(session.follow_changes());
  session.search("notes");
  EXPECT_EQ(paths_shown(session), std::vector<std::string>{"C:\\d\\notes.txt"});
}

// A change of details is logged as a plain "+" record for an entry the list already holds. It must
// replace the listed one: a second copy would give two matches and five entries instead of one and
// four.
TEST_F(FinderSessionChanges, ShowsAnEntryWithItsNewDetailsOnce) {
  append_log(added("notes.txt|C:\\d\\notes.txt", file_of(5000000)));
  EXPECT_TRUE(session.follow_changes());
  session.search("notes");
  session.wait();
  const std::vector<finder::entry> shown = session.matches(0, 10);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].details.size, 5000000u);
  // One entry still, counted once.
  for (int look = 0; look < 5000 && session.status().entries != 4; ++look) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(session.status().entries, 4u);
  // Filters judge it by them.
  session.search("size:>1mb");
  // The listed size of 2000 would fail this filter, and 5000000 passes it, so the match proves
  // that the filter reads the new size.
  EXPECT_EQ(paths_shown(session), std::vector<std::string>{"C:\\d\\notes.txt"});
  append_log(added("notes.txt|C:\\d\\notes.txt", file_of(10)));
  // With the filter still set, the size drops from 5000000 to 10 and the entry must leave the
  // current answer without a new search.
  EXPECT_TRUE(session.follow_changes());
  EXPECT_TRUE(paths_shown(session).empty());
  session.search("notes");
  session.wait();
  // Two "+" records for notes.txt have now been read, and it still shows once, with the details of
  // the later one.
  ASSERT_EQ(session.matches(0, 10).size(), 1u);
  EXPECT_EQ(session.matches(0, 10)[0].details.size, 10u);
}

// An added entry is judged by the current query before it joins the answer. The look still returns
// true, as a record was read.
TEST_F(FinderSessionChanges, LeavesOutAnAddedEntryTheQueryDoesNotMatch) {
  session.search("report");
  append_log(added("holiday.jpg|C:\\p\\holiday.jpg", file_of(1)));
  EXPECT_TRUE(session.follow_changes());
  EXPECT_EQ(paths_shown(session),
            (std::vector<std::string>{"C:\\d\\report.txt", "C:\\d\\report.pdf"}));
  EXPECT_EQ(session.status().found, 2u);
}

TEST_F(FinderSessionChanges, IgnoresTheLogOfAnotherList) {
  session.search("");
  const entry_details list = engine::file_details("file_arranged.txt");
  // Replaces the log from the set-up with one whose header has the right time but a size one too
  // large. Neither its addition nor its deletion may take effect, so four entries remain.
  testing_support::write_file(
      engine::change_log_path_for("file_arranged.txt"),
      "lister changes 1 " + std::to_string(list.size + 1) + " " + std::to_string(list.write_time) +
          " 2\n" + added("x.txt|C:\\x.txt", file_of(1)) + gone("notes.txt|C:\\d\\notes.txt"));
  EXPECT_FALSE(session.follow_changes());
  EXPECT_EQ(paths_shown(session).size(), 4u);
}

// One entry is new and the other, notes.txt, is listed already but gets a new size, so it loses
// its old place and counts as added.
TEST_F(FinderSessionChanges, PutsAddedEntriesInTheirPlaceInEachOrder) {
  append_log(added("apple.txt|C:\\d\\apple.txt", file_of(1000)) +
             added("notes.txt|C:\\d\\notes.txt", file_of(1)));
  EXPECT_TRUE(session.follow_changes());
  session.search("");
  const auto shown_in = [&](engine::entry_order order) {
    // The new order is not in force when set_order returns, so this polls until it has settled;
    // reading the paths sooner could show the former order.
    session.set_order(order);
    for (int look = 0; look < 5000 && !session.order_settled(); ++look) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(session.order_settled());
    return paths_shown(session);
  };
  // In list order after the list's own entries, as they came.
  EXPECT_EQ(shown_in({}),
            (std::vector<std::string>{"C:\\d\\report.txt", "C:\\d\\report.pdf", "C:\\d\\zebra.txt",
                                      "C:\\d\\apple.txt", "C:\\d\\notes.txt"}));
  // With false, names run from a to z.
  EXPECT_EQ(shown_in({engine::order_by::name, false}),
            (std::vector<std::string>{"C:\\d\\apple.txt", "C:\\d\\notes.txt", "C:\\d\\report.pdf",
                                      "C:\\d\\report.txt", "C:\\d\\zebra.txt"}));
  // With false, sizes run from the largest down, unlike names: 30000, 1000, 100, 5, then 1 for the
  // changed notes.txt.
  EXPECT_EQ(shown_in({engine::order_by::size, false}),
            (std::vector<std::string>{"C:\\d\\report.pdf", "C:\\d\\apple.txt", "C:\\d\\report.txt",
                                      "C:\\d\\zebra.txt", "C:\\d\\notes.txt"}));
  // A change while sorted: its new place at once.
  append_log(added("zebra.txt|C:\\d\\zebra.txt", file_of(99999)));
  // The size order is still set when zebra.txt goes from 5 to 99999, so it has to move from fourth
  // place to first.
  EXPECT_TRUE(session.follow_changes());
  EXPECT_EQ(shown_in({engine::order_by::size, false}),
            (std::vector<std::string>{"C:\\d\\zebra.txt", "C:\\d\\report.pdf", "C:\\d\\apple.txt",
                                      "C:\\d\\report.txt", "C:\\d\\notes.txt"}));
}

// Most of a list gone, in an order: the answer is put in order over every
// entry numbered, those gone among them.
TEST(FinderSessionChangesOrder, SortsAListMostlyGone) {
  const in_scratch_dir here;
  std::string list;
  std::string log;
  for (int i = 100; i < 400; ++i) {
    // The numbers 100 to 399 all have three digits, so order by name is also order by number. The
    // 200 below 300 are logged as gone, which leaves 100 and the added a.txt.
    const std::string line = "f" + std::to_string(i) + ".txt|C:\\f" + std::to_string(i) + ".txt";
    list += line + "\n";
    if (i < 300) log += gone(line);
  }
  here.dir().write("file_arranged.txt", list);
  testing_support::write_file(
      engine::change_log_path_for("file_arranged.txt"),
      header_of("file_arranged.txt", "1") + log + added("a.txt|C:\\a.txt", file_of(1)));
  finder::search_session session(2);
  ASSERT_TRUE(session.load("file_arranged.txt"));
  session.wait();
  ASSERT_TRUE(session.follow_changes());
  for (int look = 0; look < 5000 && session.status().entries != 101; ++look) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(session.status().entries, 101u);
  // With true the names run backwards, f399 first and a.txt last.
  session.set_order({engine::order_by::name, true});
  for (int look = 0; look < 5000 && !session.order_settled(); ++look) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(session.order_settled());
  const std::vector<std::string> shown = paths_shown(session);
  ASSERT_EQ(shown.size(), 100u);  // the first hundred of 101
  EXPECT_EQ(shown.front(), "C:\\f399.txt");
  EXPECT_EQ(shown.back(), "C:\\f300.txt");
  // Ten are asked for from index 100, but one is left, so the answer is cut to what exists.
  EXPECT_EQ(session.matches(100, 10).size(), 1u);
  EXPECT_EQ(session.matches(100, 10)[0].path, "C:\\a.txt");
}

// Changes belong to the list they were logged for: a swap discards them, and the new list's log
// takes effect at the next look.
TEST_F(FinderSessionChanges, DropsTheChangesWithTheListAndReadsTheNewListsLog) {
  session.search("");
  append_log(added("apple.txt|C:\\d\\apple.txt", file_of(1000)));
  EXPECT_TRUE(session.follow_changes());
  EXPECT_EQ(paths_shown(session).size(), 5u);
  // A keeper writes the lists anew, and begins a new log for them.
  const auto written = std::filesystem::last_write_time("file_arranged.txt");
  here.dir().write("file_arranged.txt", "apple.txt|C:\\d\\apple.txt\nb.txt|C:\\d\\b.txt\n");
  // Moves the time on by two seconds so the rewrite shows even where file times are coarse. It has
  // to come before the log is written, because the header takes the list's time from disk.
  std::filesystem::last_write_time("file_arranged.txt", written + std::chrono::seconds(2));
  testing_support::write_file(engine::change_log_path_for("file_arranged.txt"),
                              header_of("file_arranged.txt", "2") + gone("b.txt|C:\\d\\b.txt"));
  bool swapped = false;
  for (int look = 0; look < 20000 && !swapped; ++look) {
    // A wait of zero accepts the list without asking it to have been still for a while; true comes
    // on the look that swaps it in.
    swapped = session.follow(std::chrono::milliseconds(0));
    if (!swapped) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(swapped);
  session.wait();
  // b.txt still shows, though the new log already says it is gone: the swap alone does not apply
  // the log. The look below does.
  EXPECT_EQ(paths_shown(session), (std::vector<std::string>{"C:\\d\\apple.txt", "C:\\d\\b.txt"}));
  EXPECT_TRUE(session.follow_changes());
  EXPECT_EQ(paths_shown(session), std::vector<std::string>{"C:\\d\\apple.txt"});
}

// The list's lines with the records applied, as a keeper would leave it:
// every entry a record names (its name and path parts) taken out, then the lines added, in
// the order they came.
std::string applied(const std::vector<std::string>& lines,
                    const std::vector<std::pair<bool, std::string>>& records) {
  // Holds the name and path of entries named by any record, added or deleted. Their listed lines
  // are dropped either way, so an entry added again moves from its old place to the end.
  std::set<std::string> named;
  std::vector<std::string> added_lines;
  // Reduces a line to "name|path" so that lines compare by these parts alone, and gives an empty
  // string for a line without a path. The line must end in "\n", which the callers put back.
  const auto entry_of = [](const std::string& line) {
    const engine::block_line parts =
        engine::take_line_apart(line.data(), line.data() + line.size());
    return parts.parts.has_path() ? std::string(parts.parts.name, parts.parts.name_end) + "|" +
                                        std::string(parts.parts.path, parts.parts.path_end)
                                  : std::string();
  };
  for (const auto& [adds, line] : records) {
    named.insert(entry_of(line + "\n"));
    for (auto at = added_lines.begin(); at != added_lines.end(); ++at) {
      if (*at == line) {
        // Erasing makes the iterator invalid, so the loop has to stop right after it. One pass is
        // enough, as a line is never held twice.
        if (!adds) added_lines.erase(at);
        break;
      }
    }
    // A line added twice keeps its first place: +a +b +a gives a, b. Deleted in between, it goes
    // to the end: +a +b -a +a gives b, a.
    if (adds && std::find(added_lines.begin(), added_lines.end(), line) == added_lines.end()) {
      added_lines.push_back(line);
    }
  }
  std::string text;
  for (const std::string& line : lines) {
    const std::string listed = entry_of(line + "\n");
    // Lines without a path are kept whatever the records say, since their empty key names no
    // entry.
    if (listed.empty() || named.count(listed) == 0) text += line + "\n";
  }
  for (const std::string& line : added_lines) text += line + "\n";
  return text;
}

// The lines of `text`, each without its "\n".
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    // A last line without "\n" is still taken, while a "\n" at the very end adds no empty line.
    // Empty lines in the middle are kept.
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// A line as a keeper writes it: an entry, no CR, NUL or separators first.
bool plain(const std::string& line) {
  // The length 2 is needed: without it the string would end at the NUL, and only CR would be
  // looked for. The check for an empty line comes first because front and back need a character.
  return !line.empty() && line.find_first_of(std::string("\r\0", 2)) == std::string::npos &&
         line.front() != '|' && line.find('|') != std::string::npos && line.back() != '|';
}

// Checks the session against a simple model: the records are applied to the list's text, and the
// searcher's results on that text must equal the session's, byte for byte. The seeds are fixed, so
// a failure can be repeated.
TEST(FinderSessionChangesModel, FindsWhatTheSearcherFindsInTheListWithTheChangesApplied) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    list_maker make(seed * 31);
    const std::string text = make.list(3000);
    const std::vector<std::string> lines = lines_of(text);
    const in_scratch_dir here;
    here.dir().write("file_arranged.txt", text);
    finder::search_session session(2);
    ASSERT_TRUE(session.load("file_arranged.txt"));
    session.wait();
    // Records of some of the list's lines, and of new ones.
    std::vector<std::string> candidates;
    for (std::size_t i = 0; i < 60; ++i) candidates.push_back(lines[make.below(lines.size())]);
    for (const std::string& line : lines_of(make.list(60))) candidates.push_back(line);
    // Lines a keeper could not log are taken out, so the log and the model are given the same
    // well-formed records.
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [](const std::string& line) { return !plain(line); }),
                     candidates.end());
    std::vector<std::pair<bool, std::string>> records;
    std::string log = header_of("file_arranged.txt", std::to_string(seed));
    for (int i = 0; i < 80 && !candidates.empty(); ++i) {
      const bool adds = make.below(3) != 0;
      // Up to 80 records are drawn from at most 120 candidates, so lines tend to recur, which
      // brings in repeated additions, deletions of added lines and additions after a deletion.
      const std::string& line = candidates[make.below(candidates.size())];
      records.emplace_back(adds, line);
      log += adds ? added(line, file_of(i)) : gone(line);
    }
    testing_support::write_file(engine::change_log_path_for("file_arranged.txt"), log);
    const std::string changed = applied(lines, records);
    for (int q = 0; q < 8; ++q) {
      const std::string query = q == 0 ? std::string() : q == 1 ? "!e" : make.query(text);
      session.search(query);
      // The log is read once, after the first search has been asked for, so the records join an
      // existing answer; the later queries then search the list with the changes already in it.
      if (q == 0) {
        ASSERT_TRUE(session.follow_changes()) << seed;
      }
      // Compared as a plain truth value, so a failure prints the seed and the query and not two
      // texts that may be thousands of lines long.
      EXPECT_TRUE(results_of(session, here) == searcher_results(changed, query))
          << "seed " << seed << " query '" << query << "'";
    }
  }
}

}  // namespace
