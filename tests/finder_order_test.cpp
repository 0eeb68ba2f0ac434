// The finder's sizes, dates, orders and filters: each match carries the
// details of its own line, the orders are the engine's (ties in list order,
// unknown details last), an answer in order is the engine's sorted answer,
// filters find what `searcher --words` finds, a filter that cannot be
// answered says why, and a list without fitting details works as one
// without any.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/details_file.h"
#include "engine/details_stream.h"
#include "engine/entry_order.h"
#include "engine/file_details.h"
#include "engine/output.h"
#include "engine/words_query.h"
#include "engine/words_search.h"
#include "list_chunk.h"
#include "list_memory.h"
#include "match_order.h"
#include "outputs.h"
#include "session.h"
#include "support/finder_session_support.h"
#include "support/scratch_dir.h"
#include "toolkit/lines.h"

namespace {

using engine::entry_details;
using engine::entry_order;
using engine::order_by;
using testing_support::in_scratch_dir;
using testing_support::scratch_dir;

entry_details file_of(std::uint64_t size, std::int64_t time) {
  return entry_details{size, time, false, true};
}
entry_details folder_of(std::uint64_t size, std::int64_t time) {
  return entry_details{size, time, true, true};
}

// Writes `list` as file_arranged.txt in the working folder, and beside it
// the details `lines` (one per line of the list) as the lister does.
void write_list_with_details(const scratch_dir& dir, const std::string& list,
                             const std::vector<entry_details>& lines) {
  dir.write("file_arranged.txt", list);
  engine::details_writer writer;
  ASSERT_TRUE(writer.open("file_arranged.details"));
  for (const entry_details& details : lines) ASSERT_TRUE(writer.append(details));
  ASSERT_TRUE(writer.finish(engine::file_details("file_arranged.txt")));
}

std::vector<std::string> names_of(const std::vector<finder::entry>& matches) {
  std::vector<std::string> names;
  for (const finder::entry& match : matches) names.emplace_back(match.name);
  return names;
}

// Waits until the session's answer is sorted whole in its order.
void wait_sorted(finder::search_session& session) {
  session.wait();
  session.matches(0, 1);  // starts the sorting of the complete answer
  while (!session.order_settled()) std::this_thread::yield();
}

// Eight entries and a line without a path: equal sizes, equal dates, names
// that differ only in case, a folder and entries whose details are unknown.
const char small_list[] =
    "b|C:\\x\\b\n"
    "a|C:\\y\\a\n"
    "header without a path\n"
    "B|C:\\x\\B\n"
    "d|C:\\d\n"
    "c|C:\\x\\c\n"
    "e|C:\\x\\e\n"
    "A|C:\\x\\A\n"
    "f|C:\\x\\f\n";

const std::vector<entry_details> small_details = {
    file_of(10, 300),     // b
    file_of(30, 100),     // a
    entry_details{},      // the line without a path
    file_of(10, 200),     // B
    folder_of(500, 300),  // d
    entry_details{},      // c
    file_of(30, 100),     // e
    file_of(5, 400),      // A
    entry_details{},      // f
};

TEST(FinderOrder, EachMatchCarriesTheDetailsOfItsOwnLine) {
  const in_scratch_dir here;
  write_list_with_details(here.dir(), small_list, small_details);
  finder::search_session session(2);
  ASSERT_TRUE(session.load("file_arranged.txt"));
  session.wait();
  const finder::session_status status = session.status();
  EXPECT_TRUE(status.details);
  EXPECT_EQ(status.no_details, "");
  const std::vector<finder::entry> shown = session.matches(0, 10);
  ASSERT_EQ(shown.size(), 8u);
  const std::size_t lines[] = {0, 1, 3, 4, 5, 6, 7, 8};
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const entry_details& want = small_details[lines[i]];
    EXPECT_EQ(shown[i].details.known, want.known) << shown[i].name;
    EXPECT_EQ(shown[i].details.size, want.size) << shown[i].name;
    EXPECT_EQ(shown[i].details.write_time, want.write_time) << shown[i].name;
    EXPECT_EQ(shown[i].details.is_folder, want.is_folder) << shown[i].name;
  }
}

TEST(FinderOrder, SortsByEachKeyWithTiesInListOrderAndUnknownLast) {
  struct order_case {
    entry_order order;
    std::vector<std::string> names;
  };
  const order_case cases[] = {
      {{order_by::list, false}, {"b", "a", "B", "d", "c", "e", "A", "f"}},
      // Names ignore the case of A-Z, then go by path: A (C:\x\A) before a (C:\y\a).
      {{order_by::name, false}, {"A", "a", "b", "B", "c", "d", "e", "f"}},
      {{order_by::name, true}, {"f", "e", "d", "c", "b", "B", "a", "A"}},
      {{order_by::size, false}, {"d", "a", "e", "b", "B", "A", "c", "f"}},
      {{order_by::size, true}, {"A", "b", "B", "a", "e", "d", "c", "f"}},
      {{order_by::date, false}, {"A", "b", "d", "B", "a", "e", "c", "f"}},
      {{order_by::date, true}, {"a", "e", "B", "b", "d", "A", "c", "f"}},
  };
  const in_scratch_dir here;
  write_list_with_details(here.dir(), small_list, small_details);
  finder::search_session session(2);
  ASSERT_TRUE(session.load("file_arranged.txt"));
  session.wait();
  for (const order_case& row : cases) {
    session.set_order(row.order);
    // Picked at once, and again once the whole answer is sorted.
    EXPECT_EQ(names_of(session.matches(0, 10)), row.names) << static_cast<int>(row.order.by);
    wait_sorted(session);
    EXPECT_EQ(names_of(session.matches(0, 10)), row.names) << static_cast<int>(row.order.by);
    EXPECT_EQ(names_of(session.matches(3, 2)),
              std::vector<std::string>(row.names.begin() + 3, row.names.begin() + 5));
  }
  // The order stays for the next query, and back in list order it is the list's.
  session.set_order({order_by::size, false});
  session.search("!f");
  wait_sorted(session);
  EXPECT_EQ(names_of(session.matches(0, 10)),
            (std::vector<std::string>{"d", "a", "e", "b", "B", "A", "c"}));
  session.set_order({});
  EXPECT_EQ(names_of(session.matches(0, 10)),
            (std::vector<std::string>{"b", "a", "B", "d", "c", "e", "A"}));
}

TEST(FinderOrder, ResultsStayInListOrderWhateverTheOrderShown) {
  const in_scratch_dir here;
  write_list_with_details(here.dir(), small_list, small_details);
  finder::search_session session(2);
  ASSERT_TRUE(session.load("file_arranged.txt"));
  session.search("!a");
  session.set_order({order_by::size, false});
  wait_sorted(session);
  ASSERT_TRUE(finder::write_results_file(session));
  std::string in_list_order;
  for (const char* path : {"C:\\x\\b", "C:\\x\\B", "C:\\d", "C:\\x\\c", "C:\\x\\e", "C:\\x\\f"}) {
    in_list_order += std::string(path) + engine::line_end;
  }
  EXPECT_EQ(here.dir().read("results.txt"), in_list_order);
}

TEST(FinderOrder, AListWhoseDetailsDoNotFitHasNone) {
  struct refusal_case {
    const char* what;
    std::string list_after;  // the list rewritten after the details, or empty
    std::size_t records;     // details written, of small_details
  };
  const refusal_case cases[] = {
      {"a record short", "", small_details.size() - 1},
      {"the list rewritten", std::string(small_list) + "g|C:\\g\n", small_details.size()},
  };
  for (const refusal_case& row : cases) {
    const in_scratch_dir here;
    write_list_with_details(
        here.dir(), small_list,
        std::vector<entry_details>(small_details.begin(), small_details.begin() + row.records));
    if (!row.list_after.empty()) {
      here.dir().write("file_arranged.txt", row.list_after);
    }
    finder::search_session session(2);
    ASSERT_TRUE(session.load("file_arranged.txt"));
    session.wait();
    const finder::session_status status = session.status();
    EXPECT_FALSE(status.details) << row.what;
    EXPECT_NE(status.no_details, "") << row.what;
    // Sizes and dates unknown: the list's order, whatever the key.
    session.set_order({order_by::size, false});
    const std::vector<finder::entry> shown = session.matches(0, 3);
    EXPECT_EQ(names_of(shown), (std::vector<std::string>{"b", "a", "B"})) << row.what;
    for (const finder::entry& match : shown) EXPECT_FALSE(match.details.known) << row.what;
  }
}

TEST(FinderOrder, ReloadReadsTheDetailsAgain) {
  const in_scratch_dir here;
  here.dir().write("file_arranged.txt", small_list);
  finder::search_session session(2);
  ASSERT_TRUE(session.load("file_arranged.txt"));
  session.wait();
  EXPECT_FALSE(session.status().details);
  write_list_with_details(here.dir(), small_list, small_details);
  ASSERT_TRUE(session.reload());
  session.wait();
  EXPECT_TRUE(session.status().details);
  EXPECT_EQ(session.matches(0, 1)[0].details.size, 10u);
}

// The chunks of `text` cut at line ends into `pieces`, indexed and numbered
// as the loader publishes them.
std::vector<std::unique_ptr<finder::chunk>> chunks_of(const std::string& text, int pieces) {
  std::vector<std::unique_ptr<finder::chunk>> chunks;
  std::uint64_t entries = 0, lines = 0;
  for (std::size_t begin = 0; begin < text.size();) {
    std::size_t end = text.find('\n', std::min(text.size() - 1, begin + text.size() / pieces));
    end = end == std::string::npos ? text.size() : end + 1;
    auto held = std::make_unique<finder::chunk>();
    held->text = finder::take_list_memory(end - begin, end - begin);
    std::memcpy(held->text.get(), text.data() + begin, end - begin);
    held->size = end - begin;
    finder::index_lines(*held);
    held->number = chunks.size();
    held->first_entry = entries;
    held->first_line = lines;
    entries += held->count();
    lines += held->line_count;
    chunks.push_back(std::move(held));
    begin = end;
  }
  return chunks;
}

// A random list over several chunks, with lines without a path: the first
// matches picked in one pass, and the answer put in order through every
// entry's order, are the answer sorted whole by engine::sort_lines, for
// every order, reversed or not, and every count.
TEST(FinderOrder, AnswersInOrderAreThoseEngineSortLinesGives) {
  std::mt19937 random(7);
  const char* const names[] = {"a", "A", "b", "report.pdf", "Report.PDF", "z", "x.txt"};
  std::string list;
  std::vector<entry_details> lines;
  for (int i = 0; i < 20000; ++i) {
    if (random() % 50 == 0) {
      list += "no path here\n";
      lines.push_back(file_of(1, 1));
      continue;
    }
    const std::string name = names[random() % 7];
    list += name + "|C:\\d" + std::to_string(random() % 9) + "\\" + name + "\n";
    const auto time = static_cast<std::int64_t>(random() % 30) - 15;
    lines.push_back(random() % 9 == 0
                        ? entry_details{}
                        : entry_details{random() % 40, time, random() % 4 == 0, true});
  }
  const in_scratch_dir here;
  write_list_with_details(here.dir(), list, lines);
  engine::details_file details;
  ASSERT_TRUE(details.open("file_arranged.details", "file_arranged.txt"));
  const std::vector<std::unique_ptr<finder::chunk>> chunks = chunks_of(list, 3);
  ASSERT_EQ(chunks.size(), 3u);
  ASSERT_TRUE(details.check_line_count(chunks.back()->first_line + chunks.back()->line_count));
  for (const auto& held : chunks) held->take_details(details);  // as the loader does
  finder::order_source source;
  source.details = true;
  // A search's answer: every entry but the x.txt ones, one task per chunk.
  std::vector<std::unique_ptr<finder::task_result>> results;
  for (const auto& held : chunks) {
    source.chunks.push_back(held.get());
    auto result = std::make_unique<finder::task_result>();
    result->searched_chunk = held.get();
    for (std::uint32_t i = 0; i < held->count(); ++i) {
      const char* name_end = nullptr;
      const char* name = held->name_of(i, &name_end);
      if (std::string(name, name_end) != "x.txt") result->found.push_back(i);
    }
    result->done = true;
    results.push_back(std::move(result));
  }
  const std::vector<finder::match_ref> answer = finder::refs_of(results, results.size());
  const std::uint64_t entries = chunks.back()->first_entry + chunks.back()->count();
  const std::vector<std::uint64_t> matched = finder::matched_bits(results, results.size(), entries);
  for (const order_by by : {order_by::name, order_by::size, order_by::date}) {
    const std::unique_ptr<finder::entry_index> index = finder::index_entries(by, source);
    ASSERT_EQ(index->entries.size(), entries);
    for (const bool reversed : {false, true}) {
      std::vector<finder::match_ref> sorted = answer;
      engine::sort_lines(&sorted, {by, reversed}, source.fields());
      finder::ordered_matches ordered(*index, matched, reversed);
      // Taken bit by bit, then whole.
      ASSERT_GE(ordered.first(1).size(), 1u);
      ASSERT_GE(ordered.first(100).size(), 100u);
      const std::vector<std::uint32_t>& through_index = ordered.all();
      ASSERT_EQ(through_index.size(), sorted.size());
      for (std::size_t i = 0; i < sorted.size(); ++i) {
        ASSERT_EQ(source.ref_of_entry(through_index[i]), sorted[i])
            << static_cast<int>(by) << " reversed " << reversed << " at " << i;
      }
      for (const std::size_t count : {std::size_t{1}, std::size_t{60}, answer.size()}) {
        const std::vector<finder::match_ref> picked =
            finder::first_in_order(results, results.size(), count, {by, reversed}, source);
        EXPECT_TRUE(std::equal(picked.begin(), picked.end(), sorted.begin()) &&
                    picked.size() == count)
            << static_cast<int>(by) << " reversed " << reversed << " count " << count;
      }
    }
  }
}

// What `searcher --words` writes to results.txt for `query` over the list
// and details in the working folder.
std::string searcher_results(const std::string& query) {
  engine::details_stream details;
  details.open("file_arranged.details", "file_arranged.txt");
  std::FILE* file = toolkit::open_list_file("file_arranged.txt");
  toolkit::block_reader reader(file);
  const bool unicode = toolkit::is_unicode(reader.encoding());
  std::string found = unicode ? toolkit::utf8_mark : "";
  std::uint64_t lines = 0;
  engine::search_list_words(
      reader, engine::words_query(query, unicode), details,
      [&](const char* data, std::size_t size) {
        found.append(data, size);
        return true;
      },
      &lines);
  std::fclose(file);
  return found;
}

// A list with sizes, dates and folders, searched with filters among the
// words, one query after another (each narrowing or not): the finder writes
// what the searcher writes.
TEST(FinderOrder, FiltersFindWhatTheSearcherFinds) {
  std::mt19937 random(11);
  const char* const names[] = {"a", "report.pdf", "Report 2.docx", "b", "notes"};
  std::string list;
  std::vector<entry_details> lines;
  for (int i = 0; i < 3000; ++i) {
    const std::string name = names[random() % 5];
    list += name + "|C:\\d" + std::to_string(random() % 5) + "\\" + name + "\n";
    const auto time = static_cast<std::int64_t>(random() % 4) * 86400 * engine::ticks_per_second;
    lines.push_back(random() % 10 == 0
                        ? entry_details{}
                        : entry_details{random() % 4096, time, random() % 3 == 0, true});
  }
  const in_scratch_dir here;
  write_list_with_details(here.dir(), list, lines);
  finder::search_session session(2);
  ASSERT_TRUE(session.load("file_arranged.txt"));
  for (const std::string query :
       {"size:>1kb", "size:>1kb report", "size:>1kb report !pdf", "folder:", "folder:rep",
        "file:*.pdf", "size:10..20|folder:", "!folder: a", "date:1970-01-02", "date:<1970-01-03",
        "b size:<=1kb", "size:1"}) {
    session.search(query);
    session.set_order({order_by::size, false});
    session.wait();
    EXPECT_EQ(session.status().query_problem, "") << query;
    ASSERT_TRUE(finder::write_results_file(session));
    EXPECT_TRUE(here.dir().read("results.txt") == searcher_results(query)) << query;
    // The first match shown, in order, matches and carries its spans.
    const std::vector<finder::entry> first = session.matches(0, 1);
    if (!first.empty() && query.find("file:*") != std::string::npos) {
      EXPECT_FALSE(first[0].spans.empty()) << query;
    }
  }
}

TEST(FinderOrder, TellsWhyAFilterCannotBeAnswered) {
  const in_scratch_dir here;
  write_list_with_details(here.dir(), small_list, small_details);
  here.dir().write("without.txt", small_list);
  finder::search_session with_details(2);
  ASSERT_TRUE(with_details.load("file_arranged.txt"));
  with_details.search("size:1tb b");
  with_details.wait();
  EXPECT_NE(with_details.status().query_problem.find("'size:1tb'"), std::string::npos);
  EXPECT_EQ(with_details.status().found, 0u);
  with_details.search("size:>1");
  with_details.wait();
  EXPECT_EQ(with_details.status().query_problem, "");
  EXPECT_EQ(with_details.status().found, 6u);  // all but the two unknown

  finder::search_session without(2);
  ASSERT_TRUE(without.load("without.txt"));
  without.search("size:>1");
  without.wait();
  EXPECT_NE(without.status().query_problem, "");
  EXPECT_EQ(without.status().found, 0u);
  without.search("b");
  without.wait();
  EXPECT_EQ(without.status().query_problem, "");
}

}  // namespace
