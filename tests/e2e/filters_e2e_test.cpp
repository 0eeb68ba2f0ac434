// `searcher --words` with filters: the real program reads the details file
// beside the arranged list and finds by sizes, dates and kinds, in 8-bit and
// Unicode lists; a filter it cannot read, or a list without valid details,
// is told in one message and leaves "results.txt" as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e.h"
#include "engine/details_file.h"
#include "engine/entry_details.h"
#include "engine/file_details.h"
#include "support/bytes.h"
#include "support/details_list.h"

namespace {

using e2e::native;
using engine::entry_details;
using testing_support::list_text;
using testing_support::listed_line;
using testing_support::records_of;
using testing_support::scratch_dir;
using testing_support::shown;

const std::string mark = "\xEF\xBB\xBF";

// Noon UTC in mid-June 2024: that day and year in every time zone.
constexpr std::int64_t june_2024 = 17184528000000000;

std::int64_t now_ticks() {
  const auto since_1970 = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::microseconds>(since_1970).count() * 10;
}

entry_details file_of(std::uint64_t size, std::int64_t time) {
  return entry_details{size, time, false, true};
}
entry_details folder_of(std::uint64_t size, std::int64_t time) {
  return entry_details{size, time, true, true};
}

const std::vector<listed_line> lines_8bit = {
    {"report 2024.xlsx|C:\\work\\report 2024.xlsx", file_of(12 * 1024, june_2024)},
    {"reports|C:\\work\\reports", folder_of(3 * 1024 * 1024, now_ticks())},
    {"draft.doc|C:\\work\\reports\\draft.doc", file_of(900, now_ticks())},
    {"no entry", file_of(0, now_ticks())},
    {"caf\xE9.doc|C:\\caf\xE9.doc", entry_details{}},
};

const std::vector<listed_line> lines_unicode = {
    {"CAFÉ|C:\\x\\CAFÉ", folder_of(4096, june_2024)},
    {"café.doc|C:\\x\\café.doc", file_of(2048, now_ticks())},
};

// Runs `searcher --words` with `query` on the list and its details file and
// checks the console and "results.txt" against `found` (paths, "\n" after
// each).
void expect_found(const std::vector<listed_line>& lines, bool unicode, const std::string& query,
                  const std::string& found) {
  scratch_dir dir;
  testing_support::write_list_with_details(dir, "file_arranged.txt",
                                           (unicode ? mark : "") + list_text(lines, "\r\n"),
                                           records_of(lines));
  dir.write("searchquery.txt", query + "\r\n");
  const auto run = e2e::run_searcher(dir, std::string(), {"--words"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(shown(run.output), shown(native(found))) << query << ": console";
  EXPECT_EQ(shown(dir.read("results.txt")), shown((unicode ? mark : "") + native(found)))
      << query << ": results.txt";
  EXPECT_FALSE(dir.exists("results.txt.partial")) << query;
}

TEST(SearcherFilters, FindBySizeDateAndKind) {
  const struct {
    const char* query;
    const char* found;
  } cases_8bit[] = {
      {"size:>1mb", "C:\\work\\reports\n"},
      {"size:<1kb", "C:\\work\\reports\\draft.doc\n"},
      {"date:2024", "C:\\work\\report 2024.xlsx\n"},
      {"date:>2025 !folder:", "C:\\work\\reports\\draft.doc\n"},
      {"report file:", "C:\\work\\report 2024.xlsx\n"},
      {"folder:report|*.doc", "C:\\work\\reports\nC:\\work\\reports\\draft.doc\nC:\\caf\xE9.doc\n"},
      {"!size:>=0", "C:\\caf\xE9.doc\n"},
      {"date:today|date:2024 *.xlsx", "C:\\work\\report 2024.xlsx\n"},
  };
  for (const auto& row : cases_8bit) {
    expect_found(lines_8bit, false, row.query, row.found);
  }
  expect_found(lines_unicode, true, "folder:café", "C:\\x\\CAFÉ\n");
  expect_found(lines_unicode, true, "file:CAFÉ date:>2025", "C:\\x\\café.doc\n");
  expect_found(lines_unicode, true, "size:2kb|size:4kb", "C:\\x\\CAFÉ\nC:\\x\\café.doc\n");
}

// Without filters a query needs no details file, and finds as always.
TEST(SearcherFilters, QueriesWithoutFiltersNeedNoDetails) {
  scratch_dir dir;
  dir.write("file_arranged.txt", list_text(lines_8bit, "\r\n"));
  dir.write("searchquery.txt", "report\n");
  const auto run = e2e::run_searcher(dir, std::string(), {"--words"});
  EXPECT_EQ(run.output, native("C:\\work\\report 2024.xlsx\nC:\\work\\reports\n"));
}

// Runs `searcher --words` for `query` in `dir`, where "results.txt" holds
// earlier results, and checks that it tells `message`, as the searcher's
// other errors, after the paths `shown` found before it could tell, and
// leaves the earlier results.
void expect_error(const scratch_dir& dir, const std::string& query, const std::string& message,
                  const std::string& shown_before = std::string()) {
  dir.write("searchquery.txt", query + "\n");
  dir.write("results.txt", "earlier results\n");
  const auto run = e2e::run_searcher(dir, std::string(), {"--words"});
  EXPECT_EQ(run.exit_code, 0) << query;
  EXPECT_EQ(run.output, native(shown_before + message + "\n")) << query;
  EXPECT_FALSE(run.read_input) << query;
  EXPECT_EQ(dir.read("results.txt"), "earlier results\n") << query;
  EXPECT_FALSE(dir.exists("results.txt.partial")) << query;
}

TEST(SearcherFilters, TellsAFilterItCannotRead) {
  scratch_dir dir;
  testing_support::write_list_with_details(dir, "file_arranged.txt", list_text(lines_8bit, "\r\n"),
                                           records_of(lines_8bit));
  expect_error(
      dir, "report size:1tb|a",
      "Error.  'size:1tb' is not a size, such as size:>10mb, size:<1.5gb or size:1kb..4kb.");
  expect_error(dir, "!date:2024-02-30",
               "Error.  'date:2024-02-30' is not a date, such as date:2024, date:>=2024-03, "
               "date:today or date:week.");
  // A word that would act on a terminal is told as a terminal may be sent it.
  expect_error(dir, "size:\x1b]0;x\x07",
               "Error.  'size:?]0;x?' is not a size, such as size:>10mb, size:<1.5gb or "
               "size:1kb..4kb.");
  // Told before the details are looked for.
  scratch_dir without_details;
  without_details.write("file_arranged.txt", list_text(lines_8bit, "\r\n"));
  expect_error(without_details, "size:",
               "Error.  'size:' is not a size, such as size:>10mb, size:<1.5gb or size:1kb..4kb.");
}

TEST(SearcherFilters, TellsAListWithoutValidDetails) {
  const std::string list = list_text(lines_8bit, "\r\n");
  const std::string told = "Error.  'file_arranged.txt' has no sizes and dates: run lister.";
  {
    scratch_dir dir;
    dir.write("file_arranged.txt", list);
    expect_error(dir, "size:>1mb", told);
  }
  {
    // The arranger rewrote the list after the details were made.
    scratch_dir dir;
    testing_support::write_list_with_details(dir, "file_arranged.txt", list,
                                             records_of(lines_8bit));
    dir.write("file_arranged.txt", list + "x|C:\\x\r\n");
    expect_error(dir, "folder:", told);
  }
  {
    // Details made for this very list, one record short: known once the
    // list is read, after the matches before.
    scratch_dir dir;
    std::vector<entry_details> records = records_of(lines_8bit);
    records.pop_back();
    testing_support::write_list_with_details(dir, "file_arranged.txt", list, records);
    expect_error(dir, "date:2024", told, "C:\\work\\report 2024.xlsx\n");
  }
}

}  // namespace
