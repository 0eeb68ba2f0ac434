// Filters in the words rule: size:, date:, file: and folder: words among the
// other terms, judged with each entry's details on a fixed clock, and the
// search of a list with its details file, which must give every line the
// details of its own line number at every block size.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/arranged_line.h"
#include "engine/details_file.h"
#include "engine/details_stream.h"
#include "engine/entry_details.h"
#include "engine/local_time.h"
#include "engine/words_query.h"
#include "engine/words_search.h"
#include "support/bytes.h"
#include "support/details_list.h"
#include "support/scratch_dir.h"
#include "toolkit/lines.h"

namespace {

using engine::entry_details;
using testing_support::list_text;
using testing_support::listed_line;
using testing_support::records_of;
using testing_support::shown;

constexpr std::int64_t hour = 3600;
constexpr std::uint64_t kib = 1024;
constexpr std::uint64_t mib = 1024 * kib;
constexpr std::uint64_t gib = 1024 * mib;

// Local time here is UTC+1 all year.
std::int64_t one_hour_east(std::int64_t) { return hour; }

// Ticks of a local time in UTC+1.
std::int64_t local_ticks(int year, int month, int day, int hours) {
  const std::int64_t local = engine::days_from_civil({year, month, day}) * 86400 + hours * hour;
  return (local - hour) * engine::ticks_per_second;
}

// Now: Thursday 2026-12-17 10:00 local.
engine::local_clock fixed_clock() {
  return engine::local_clock{local_ticks(2026, 12, 17, 10), one_hour_east};
}

entry_details file_of(std::uint64_t size, std::int64_t time) {
  return entry_details{size, time, false, true};
}
entry_details folder_of(std::uint64_t size, std::int64_t time) {
  return entry_details{size, time, true, true};
}

const std::vector<listed_line> list_8bit = {
    {"report 2024.xlsx|C:\\work\\report 2024.xlsx",
     file_of(12 * kib, local_ticks(2024, 3, 15, 12))},
    {"reports|C:\\work\\reports", folder_of(3 * mib, local_ticks(2026, 12, 17, 9))},
    {"report draft.doc|C:\\work\\reports\\report draft.doc",
     file_of(900, local_ticks(2026, 12, 16, 15))},
    {"notes.txt|C:\\home\\notes.txt", file_of(0, local_ticks(2026, 12, 11, 8))},
    {"Photos|C:\\home\\Photos", folder_of(2 * gib, local_ticks(2023, 7, 1, 12))},
    {"big.iso|C:\\home\\big.iso", file_of(gib + gib / 2, local_ticks(2025, 6, 1, 12))},
    {"old.doc|C:\\old\\old.doc", entry_details{}},
    {"no path here", file_of(1, local_ticks(2026, 12, 17, 9))},
    {"caf\xE9.doc|C:\\home\\caf\xE9.doc", file_of(kib, local_ticks(2026, 12, 17, 8))},
};

const std::vector<listed_line> list_unicode = {
    {"CAFÉ|C:\\x\\CAFÉ", folder_of(4 * kib, local_ticks(2026, 12, 17, 9))},
    {"Straße.txt|C:\\x\\Straße.txt", file_of(5, local_ticks(2020, 1, 1, 12))},
    {"café.doc|C:\\x\\café.doc", file_of(2 * kib, local_ticks(2026, 12, 16, 10))},
};

// The names of the lines whose entries match, by the query's own judgement
// with each line's details (or none), joined by ", ".
std::string judged(const engine::words_query& query, const std::vector<listed_line>& lines,
                   bool with_details) {
  std::string names;
  for (const listed_line& each : lines) {
    const char* begin = each.line.data();
    const engine::arranged_line parts =
        engine::split_arranged_line(begin, begin + each.line.size(), false);
    if (!parts.has_path() || !query.matches(parts.name, parts.name_end, parts.path, parts.path_end,
                                            with_details ? &each.details : nullptr)) {
      continue;
    }
    if (!names.empty()) names += ", ";
    names.append(parts.name, parts.name_end);
  }
  return names;
}

// The names in a search's output of paths, joined by ", ".
std::string names_of_paths(const std::string& found) {
  std::string names;
  std::size_t start = 0;
  while (start < found.size()) {
    const std::size_t feed = found.find('\n', start);
    std::string path = found.substr(start, feed - start);
    if (!path.empty() && path.back() == '\r') path.pop_back();
    if (!names.empty()) names += ", ";
    names += path.substr(path.rfind('\\') + 1);
    start = feed + 1;
  }
  return names;
}

// The search of a list file with its details file beside it, in blocks of
// `block_size`: the paths found, and the lines it counted.
struct details_search_run {
  std::string found;
  std::uint64_t lines = 0;
};

details_search_run search_with_details(const std::string& list,
                                       const std::vector<entry_details>& records,
                                       const engine::words_query& query, std::size_t block_size) {
  testing_support::scratch_dir dir;
  testing_support::write_list_with_details(dir, "file_arranged.txt", list, records);
  const std::string list_path = (dir / "file_arranged.txt").string();
  engine::details_stream details;
  EXPECT_TRUE(details.open(engine::details_path_for(list_path).c_str(), list_path.c_str()))
      << details.reason();
  std::FILE* in = std::fopen(list_path.c_str(), "rb");
  toolkit::block_reader reader(in, block_size);
  details_search_run run;
  EXPECT_TRUE(engine::search_list_words(
      reader, query, details,
      [&run](const char* data, std::size_t size) {
        run.found.append(data, size);
        return true;
      },
      &run.lines, /*piece_size=*/16));
  std::fclose(in);
  return run;
}

struct filter_case {
  const char* query;
  const char* finds;
};

// Every filter form, negated, as alternatives and among text and
// wildcards: the query's judgement and the search of the list with its
// details file agree with the table.
void expect_finds(const std::vector<listed_line>& lines, bool unicode,
                  const std::vector<filter_case>& cases) {
  const std::string list = (unicode ? "\xEF\xBB\xBF" : "") + list_text(lines);
  for (const filter_case& each : cases) {
    const engine::words_query query(each.query, unicode, fixed_clock());
    EXPECT_EQ(query.problem(true), "") << each.query;
    EXPECT_EQ(judged(query, lines, true), each.finds) << each.query;
    for (const std::size_t block_size : {std::size_t{7}, std::size_t{4096}}) {
      const details_search_run run =
          search_with_details(list, records_of(lines), query, block_size);
      EXPECT_EQ(names_of_paths(run.found), each.finds)
          << each.query << ", blocks of " << block_size;
    }
  }
}

TEST(WordsFilters, FindWhatTheirDetailsSayIn8BitLists) {
  expect_finds(
      list_8bit, false,
      {
          {"size:>1mb", "reports, Photos, big.iso"},
          {"size:<1kb", "report draft.doc, notes.txt"},
          {"size:1kb", "caf\xE9.doc"},
          {"size:>=12kb", "report 2024.xlsx, reports, Photos, big.iso"},
          {"size:<=900", "report draft.doc, notes.txt"},
          {"size:10kb..2mb", "report 2024.xlsx"},
          {"Size:1.5GB", "big.iso"},
          {"size:>=0",
           "report 2024.xlsx, reports, report draft.doc, notes.txt, Photos, big.iso, "
           "caf\xE9.doc"},
          {"date:today", "reports, caf\xE9.doc"},
          {"date:yesterday", "report draft.doc"},
          {"date:week", "reports, report draft.doc, notes.txt, caf\xE9.doc"},
          {"date:2024", "report 2024.xlsx"},
          {"date:2024-03", "report 2024.xlsx"},
          {"date:2024-03-15", "report 2024.xlsx"},
          {"date:>2025", "reports, report draft.doc, notes.txt, caf\xE9.doc"},
          {"date:<=2024", "report 2024.xlsx, Photos"},
          {"date:2023..2025-06", "report 2024.xlsx, Photos, big.iso"},
          {"file:", "report 2024.xlsx, report draft.doc, notes.txt, big.iso, old.doc, caf\xE9.doc"},
          {"folder:", "reports, Photos"},
          {"FOLDER:REPORTS", "reports"},
          {"folder:report", "reports"},
          {"file:report", "report 2024.xlsx, report draft.doc"},
          {"file:*.doc", "report draft.doc, old.doc, caf\xE9.doc"},
          {"file:caf?.doc", "caf\xE9.doc"},
          {"folder:\\work\\", "reports"},
          // Negated: an entry without details meets no size or date.
          {"!size:<1kb", "report 2024.xlsx, reports, Photos, big.iso, old.doc, caf\xE9.doc"},
          {"!size:>=0", "old.doc"},
          {"!file:*.doc", "report 2024.xlsx, reports, notes.txt, Photos, big.iso"},
          {"report !folder:", "report 2024.xlsx, report draft.doc"},
          // Alternatives of filters, and of filters and text.
          {"date:today|date:yesterday", "reports, report draft.doc, caf\xE9.doc"},
          {"folder:report|*.doc", "reports, report draft.doc, old.doc, caf\xE9.doc"},
          {"size:>1mb|date:today", "reports, Photos, big.iso, caf\xE9.doc"},
          {"report|size:0", "report 2024.xlsx, reports, report draft.doc, notes.txt"},
          // With text and wildcards, every term must match.
          {"report date:<2025 *.xlsx", "report 2024.xlsx"},
          {"report date:week *.xlsx", ""},
          {"*.doc size:<1kb", "report draft.doc"},
          {"file: folder:", ""},
          // Quoted, a filter word is text.
          {"\"size:1kb\"", ""},
      });
}

TEST(WordsFilters, FindWhatTheirDetailsSayInUnicodeLists) {
  expect_finds(list_unicode, true,
               {
                   {"folder:café", "CAFÉ"},
                   {"file:café", "café.doc"},
                   {"folder:?afé", "CAFÉ"},
                   {"file:STRASSE", ""},
                   {"file:STRAẞE date:<2021", "Straße.txt"},
                   {"size:2kb|size:4kb", "CAFÉ, café.doc"},
                   {"!folder: café", "café.doc"},
                   {"date:week É", "CAFÉ, café.doc"},
               });
}

// Without details every entry is as one whose details are unknown, of a
// file; such a query tells its problem.
TEST(WordsFilters, TakeAListWithoutDetailsAsUnknownFiles) {
  const filter_case cases[] = {
      {"file:",
       "report 2024.xlsx, reports, report draft.doc, notes.txt, Photos, big.iso, "
       "old.doc, caf\xE9.doc"},
      {"folder:", ""},
      {"size:>=0", ""},
      {"report !date:2024", "report 2024.xlsx, reports, report draft.doc"},
  };
  for (const filter_case& each : cases) {
    const engine::words_query query(each.query, false, fixed_clock());
    EXPECT_EQ(judged(query, list_8bit, false), each.finds) << each.query;
    EXPECT_EQ(query.problem(false), "the list has no sizes and dates: run the lister to make them")
        << each.query;
  }
  const engine::words_query plain("report", false, fixed_clock());
  EXPECT_FALSE(plain.has_filters());
  EXPECT_EQ(plain.problem(false), "");
}

// A filter word that cannot be read is kept and told, the first one when
// there are several; never taken as text.
TEST(WordsFilters, TellWhyAWordIsNoFilter) {
  const filter_case cases[] = {
      {"size:1tb", "'size:1tb' is not a size, such as size:>10mb, size:<1.5gb or size:1kb..4kb"},
      {"report !size:", "'size:' is not a size, such as size:>10mb, size:<1.5gb or size:1kb..4kb"},
      {"a|date:2024-13",
       "'date:2024-13' is not a date, such as date:2024, date:>=2024-03, date:today or date:week"},
      {"date:*",
       "'date:*' is not a date, such as date:2024, date:>=2024-03, date:today or date:week"},
      {"size:x date:y", "'size:x' is not a size, such as size:>10mb, size:<1.5gb or size:1kb..4kb"},
      {"\"size:x\"", ""},
      {"size:1kb", ""},
  };
  for (const filter_case& each : cases) {
    const engine::words_query query(each.query, false, fixed_clock());
    EXPECT_EQ(query.problem(true), each.finds) << each.query;
    EXPECT_EQ(query.problem(false).empty(), !query.has_filters()) << each.query;
  }
  // An unread filter passes no entry, even where its text would match.
  const engine::words_query unread("size:1tb|size", false, fixed_clock());
  EXPECT_EQ(judged(unread, list_8bit, true), "");
}

// Random lists with lines of every kind (empty, no entry, leading separators, CR,
// NUL, a last line without its line feed) and random details: the search
// judges each line with the details of its own number, in blocks of every
// size, and, for a query with filters, counts the lines the details file
// must describe.
TEST(WordsFilters, SearchJudgesEveryLineWithItsOwnDetails) {
  std::mt19937 random(21);
  const auto below = [&random](std::size_t n) { return random() % n; };
  const char* const words[] = {"ab",      "b",        "size:<4",   "size:>=4",
                               "file:",   "folder:a", "date:2026", "!date:2026",
                               "file:*b", "a|size:2", "!b",        "*"};
  const char* const names[] = {"a", "b", "ab", "ba", "bb", "x"};
  for (int round = 0; round < 1500; ++round) {
    std::string list;
    std::vector<listed_line> lines;
    for (std::size_t n = below(14); n > 0; --n) {
      std::string line;
      const std::string name = names[below(std::size(names))];
      switch (below(7)) {
        case 0:
          line = name;
          break;
        case 1:
          break;  // empty
        case 2:
          line = "||" + name + "|C:\\" + name;
          break;
        case 3:
          line = name + "|C:\\" + name + std::string(1, '\0') + "|z";
          break;
        default:
          line = name + "|C:\\" + name;
      }
      const entry_details details =
          below(8) == 0 ? entry_details{}
                        : entry_details{below(8), below(2) ? local_ticks(2026, 1, 1, 12) : 0,
                                        below(3) == 0, true};
      lines.push_back({line, details});
      list += line + (below(4) == 0 ? "\r\n" : "\n");
    }
    // The last line feed, after a line that is not empty.
    if (!lines.empty() && !lines.back().line.empty() && below(3) == 0) list.pop_back();
    if (!list.empty() && list.back() == '\r') list.pop_back();
    const std::string query_line =
        std::string(words[below(std::size(words))]) + " " + words[below(std::size(words))];
    const engine::words_query query(query_line, false, fixed_clock());
    // The model: each line's text up to a NUL or CR, judged with its details.
    std::vector<listed_line> model_lines;
    for (const listed_line& each : lines) {
      model_lines.push_back({each.line.substr(0, each.line.find('\0')), each.details});
    }
    const std::string expected = judged(query, model_lines, true);
    const std::size_t block_size = std::size_t{1} << below(8);
    const details_search_run run = search_with_details(list, records_of(lines), query, block_size);
    ASSERT_EQ(names_of_paths(run.found), expected)
        << "round " << round << ", query " << shown(query_line) << ", list " << shown(list);
    if (!query.has_filters()) continue;
    ASSERT_EQ(run.lines, lines.size()) << "round " << round << ", list " << shown(list);
  }
}

}  // namespace
