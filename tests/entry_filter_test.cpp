// Filter words (size:, date:, file:, folder:) read on a fixed clock and held
// against a small table of entries.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/entry_filter.h"
#include "engine/local_time.h"

namespace {

using engine::entry_details;

// Units are powers of 1024 and signed 64-bit, so 3 * gib is computed without overflowing int.
constexpr std::int64_t kib = 1024;
constexpr std::int64_t mib = 1024 * kib;
constexpr std::int64_t gib = 1024 * mib;
constexpr std::int64_t hour = 3600;

// Local time here is UTC+1 all year.
std::int64_t one_hour_east(std::int64_t) { return hour; }

// Ticks of a local time in UTC+1.
std::int64_t local_ticks(int year, int month, int day, int hours, int minutes) {
  // days_from_civil counts from 1970-01-01, so this is first the local wall time in seconds;
  // taking the hour off gives UTC. Midnight of 2026-12-17 is 20804 * 86400 = 1797465600 local
  // seconds, hence 1797462000 in UTC, which is still the 16th there.
  const std::int64_t local =
      engine::days_from_civil({year, month, day}) * 86400 + hours * hour + minutes * 60;
  return (local - hour) * engine::ticks_per_second;
}

// Now: Thursday 2026-12-17 10:00 local.
engine::local_clock fixed_clock() {
  // A fixed now keeps the expected results of today, yesterday and week the same on whatever day
  // the tests run. In UTC it is 09:00.
  return engine::local_clock{local_ticks(2026, 12, 17, 10, 0), one_hour_east};
}

// The name is only a label for the expected lists. It must hold no space, because accepted() joins
// names with spaces.
struct model_entry {
  const char* name;
  entry_details details;
};

// Builds a file whose details are known. Size is signed to match the unit constants and must not
// be negative, or the cast turns it into a huge value.
entry_details file_of(std::int64_t size, std::int64_t time) {
  return entry_details{static_cast<std::uint64_t>(size), time, false, true};
}

// Entries sit on the edges the tests probe, and their order is the order of names in every
// expected string, so a new or moved entry changes those strings. For example 1677722 is the first
// whole byte at or above 1.6 * 1048576 = 1677721.6, just outside the step of 1.5mb. The last two
// entries have no known size or date, yet one is a file and the other a folder.
const std::vector<model_entry>& model() {
  static const std::vector<model_entry> entries = {
      {"empty", file_of(0, local_ticks(2026, 12, 17, 0, 0))},
      {"ten", file_of(10, local_ticks(2026, 12, 16, 23, 59) + 599999999)},
      {"eleven", file_of(11, local_ticks(2026, 12, 16, 0, 0))},
      {"kib_edge", file_of(kib - 1, local_ticks(2026, 12, 11, 0, 0))},
      {"one_kib", file_of(kib, local_ticks(2026, 12, 10, 23, 59))},
      {"mib", file_of(mib, local_ticks(2026, 1, 1, 0, 0))},
      {"mib_end", file_of(2 * mib - 1, local_ticks(2025, 12, 31, 23, 59))},
      {"two_mib", file_of(2 * mib, local_ticks(2024, 2, 29, 12, 0))},
      {"one_and_half", file_of(mib + mib / 2, local_ticks(2024, 3, 1, 0, 0))},
      {"one_six", file_of(1677722, local_ticks(2023, 6, 15, 12, 0))},
      {"folder_big", entry_details{3 * gib, local_ticks(2026, 12, 17, 9, 59), true, true}},
      {"unknown", entry_details{}},
      {"unknown_folder", entry_details{0, 0, true, false}},
  };
  return entries;
}

// The names of the model's entries `filter` accepts, space-separated.
std::string accepted(const engine::entry_filter& filter) {
  // The space goes in only before a second or later name, so a filter that accepts nothing yields
  // an empty string.
  std::string names;
  for (const model_entry& entry : model()) {
    if (!filter.accepts(entry.details)) continue;
    if (!names.empty()) names += ' ';
    names += entry.name;
  }
  return names;
}

// Shorthand for words that must parse cleanly and leave no text over. The checks don't stop the
// test, so the names are compared even after a parse error.
std::string accepted(const std::string& word) {
  const engine::parsed_filter parsed = engine::parse_filter(word, fixed_clock());
  EXPECT_EQ(parsed.error, "") << word;
  EXPECT_EQ(parsed.text, "") << word;
  return accepted(parsed.filter);
}

struct filter_case {
  const char* word;
  const char* finds;
};

// Leaves out the two entries without known details: even size:>=0 must not find them.
const char* const all_known =
    "empty ten eleven kib_edge one_kib mib mib_end two_mib one_and_half one_six folder_big";

// A size stands for a whole step of its last written digit. 1mb covers 1048576 to 2097151, so
// mib_end matches, while 1.5mb covers 1572864 to 1677721 and 1.50mb a step ten times finer.
// Comparisons work from the ends of the step: > begins after its last byte, < stops before its
// first, and a range runs from the start of its first step to the end of its second. A range the
// wrong way round is no error but finds nothing. The last row exceeds 64 bits once multiplied and
// must not wrap round to a small limit.
TEST(EntryFilter, SizesTakeTheirValuesWholeStep) {
  const filter_case cases[] = {
      {"size:10", "ten"},
      {"size:0", "empty"},
      {"size:11b", "eleven"},
      {"size:1kb", "one_kib"},
      {"size:<1kb", "empty ten eleven kib_edge"},
      {"size:<=1kb", "empty ten eleven kib_edge one_kib"},
      {"size:>1kb", "mib mib_end two_mib one_and_half one_six folder_big"},
      {"size:>=1kb", "one_kib mib mib_end two_mib one_and_half one_six folder_big"},
      {"size:1mb", "mib mib_end one_and_half one_six"},
      {"SIZE:1MB", "mib mib_end one_and_half one_six"},
      {"size:1.5mb", "one_and_half"},
      {"size:>1.5mb", "mib_end two_mib one_six folder_big"},
      {"size:<1.5mb", "empty ten eleven kib_edge one_kib mib"},
      {"size:1.50mb", "one_and_half"},
      {"size:10..1kb", "ten eleven kib_edge one_kib"},
      {"size:1mb..1mb", "mib mib_end one_and_half one_six"},
      {"size:2kb..1kb", ""},
      {"size:>2gb", "folder_big"},
      {"size:3Gb", "folder_big"},
      {"size:0.5kb..1023", "kib_edge"},
      {"size:>=0", all_known},
      {"size:>999999999999999999gb", ""},
  };
  for (const filter_case& each : cases) EXPECT_EQ(accepted(each.word), each.finds) << each.word;
}

// Each date word covers a stretch from local midnight to local midnight, and the comparisons work
// from its ends as they do for sizes. The entry mib lies at 2026-01-01 00:00 local, which is 23:00
// UTC the day before, so it lands in 2026 only if the offset is applied. Week means the seven days
// ending today, from 2026-12-11: kib_edge at its midnight is in, one_kib a minute earlier is out.
// Entries without known details match no date, not even with <.
TEST(EntryFilter, DatesAreStretchesOfLocalTime) {
  const filter_case cases[] = {
      {"date:today", "empty folder_big"},
      {"date:Today", "empty folder_big"},
      {"date:yesterday", "ten eleven"},
      {"date:week", "empty ten eleven kib_edge folder_big"},
      {"date:<week", "one_kib mib mib_end two_mib one_and_half one_six"},
      {"date:>=yesterday", "empty ten eleven folder_big"},
      {"date:2026", "empty ten eleven kib_edge one_kib mib folder_big"},
      {"date:2025-12", "mib_end"},
      {"date:2025-12-31", "mib_end"},
      {"date:2024-02-29", "two_mib"},
      {"date:2024-3-1", "one_and_half"},
      {"date:>2025", "empty ten eleven kib_edge one_kib mib folder_big"},
      {"date:>=2025", "empty ten eleven kib_edge one_kib mib mib_end folder_big"},
      {"date:<2024-03", "two_mib one_six"},
      {"date:<=2024-03", "two_mib one_and_half one_six"},
      {"date:2024..2025", "mib_end two_mib one_and_half"},
      {"date:2023-06-15", "one_six"},
      {"date:2026-12-11..yesterday", "ten eleven kib_edge"},
      {"date:>today", ""},
  };
  for (const filter_case& each : cases) EXPECT_EQ(accepted(each.word), each.finds) << each.word;
}

// A kind needs no known size or date, so unknown and unknown_folder are found here. Whatever
// follows the first colon comes back untouched, further colons and bars included.
TEST(EntryFilter, KindsKeepFilesOrFoldersAndHandBackTheirText) {
  const struct {
    const char* word;
    const char* finds;
    const char* text;
  } cases[] = {
      {"file:",
       "empty ten eleven kib_edge one_kib mib mib_end two_mib one_and_half one_six unknown", ""},
      {"folder:", "folder_big unknown_folder", ""},
      {"FOLDER:", "folder_big unknown_folder", ""},
      {"File:report",
       "empty ten eleven kib_edge one_kib mib mib_end two_mib one_and_half one_six "
       "unknown",
       "report"},
      {"folder:a:b|c", "folder_big unknown_folder", "a:b|c"},
  };
  for (const auto& each : cases) {
    // Parsed by hand because the accepted() overload for words insists on empty text.
    const engine::parsed_filter parsed = engine::parse_filter(each.word, fixed_clock());
    EXPECT_EQ(parsed.error, "") << each.word;
    EXPECT_EQ(accepted(parsed.filter), each.finds) << each.word;
    EXPECT_EQ(parsed.text, each.text) << each.word;
  }
}

// narrow() changes the filter it is called on to the overlap of both. size:<1mb with size:>=10
// leaves 10 to 1048575 bytes; limits or kinds that exclude each other leave a filter that accepts
// nothing.
TEST(EntryFilter, FiltersNarrowedTogetherKeepWhatBothKeep) {
  const auto filter_of = [](const char* word) {
    return engine::parse_filter(word, fixed_clock()).filter;
  };
  const struct {
    const char* first;
    const char* second;
    const char* finds;
  } cases[] = {
      {"size:>1kb", "folder:", "folder_big"},
      {"size:>1kb", "date:2024", "two_mib one_and_half"},
      {"size:1kb", "size:10", ""},
      {"size:<1mb", "size:>=10", "ten eleven kib_edge one_kib"},
      {"date:week", "date:<today", "ten eleven kib_edge"},
      {"file:", "folder:", ""},
  };
  for (const auto& each : cases) {
    engine::entry_filter filter = filter_of(each.first);
    filter.narrow(filter_of(each.second));
    EXPECT_EQ(accepted(filter), each.finds) << each.first << " " << each.second;
  }
  // A default filter accepts everything, so unknown entries drop out only once a size or date is
  // asked for.
  EXPECT_EQ(accepted(engine::entry_filter{}), std::string(all_known) + " unknown unknown_folder");
}

// Near misses of the accepted forms: a unit, digit or range end is missing, a sign or blank is
// added, or the day doesn't exist. The 19-digit size is refused, whereas the 18-digit one in the
// size test parses.
TEST(EntryFilter, TellsWhyAWordIsNoFilter) {
  const char* const words[] = {
      "size:",           "size:abc",
      "size:1tb",        "size:1.",
      "size:.5",         "size:>",
      "size:>=",         "size:1kb..",
      "size:..1kb",      "size:1..2..3",
      "size:=1",         "size:1 kb",
      "size:-1",         "size:1234567890123456789",
      "date:",           "date:2024-13",
      "date:2023-02-29", "date:24",
      "date:2024-1-",    "date:2024/01",
      "date:tomorrow",   "date:2024-01-01x",
      "date:2024-00",    "date:>",
      "date:20240",
  };
  for (const char* word : words) {
    const engine::parsed_filter parsed = engine::parse_filter(word, fixed_clock());
    // The message has to quote the word as typed. An empty error fails here too, since it contains
    // no word.
    EXPECT_NE(parsed.error.find(word), std::string::npos) << word << ": " << parsed.error;
  }
}

// Only the beginning up to the colon counts, not whether the rest parses: size: alone is a filter
// word, although parse_filter reports an error for it. A leading ! or quote makes it an ordinary
// word.
TEST(EntryFilter, KnowsItsWordsInAnyCase) {
  for (const char* word :
       {"size:", "Size:1", "DATE:today", "file:", "fIlE:x", "folder:", "FOLDER:y"}) {
    EXPECT_TRUE(engine::is_filter_word(word)) << word;
  }
  for (const char* word :
       {"size", "sizes:1", "dat:", "files:", "folderx:", "", "!size:1", "\"size:1"}) {
    EXPECT_FALSE(engine::is_filter_word(word)) << word;
  }
}

// Clocks go forward at 2026-03-29 01:00 UTC, from UTC+1 to UTC+2.
std::int64_t summer_from_march_29(std::int64_t utc_seconds) {
  const std::int64_t change = engine::days_from_civil({2026, 3, 29}) * 86400 + hour;
  return utc_seconds < change ? hour : 2 * hour;
}

TEST(EntryFilter, ADayStartsAtLocalMidnightOnBothSidesOfAClockChange) {
  // Now can be 0, as the word names its own date.
  const engine::local_clock clock{0, summer_from_march_29};
  const engine::entry_filter day = engine::parse_filter("date:2026-03-29", clock).filter;
  // The day runs from 23:00 UTC on the 28th to 22:00 UTC on the 29th, only 23 hours. Each midnight
  // needs the offset in force at that moment; one offset for both would shift an end by an hour.
  const std::int64_t day_start =
      (engine::days_from_civil({2026, 3, 29}) * 86400 - hour) * engine::ticks_per_second;
  const std::int64_t day_end =
      (engine::days_from_civil({2026, 3, 30}) * 86400 - 2 * hour) * engine::ticks_per_second;
  EXPECT_FALSE(day.accepts(file_of(1, day_start - 1)));
  EXPECT_TRUE(day.accepts(file_of(1, day_start)));
  EXPECT_TRUE(day.accepts(file_of(1, day_end - 1)));
  EXPECT_FALSE(day.accepts(file_of(1, day_end)));

  // "today" is the local day of the clock's now: half an hour after local
  // midnight, 22:30 UTC on the 29th, it is the 30th.
  const engine::local_clock late{day_end + 30 * 60 * engine::ticks_per_second,
                                 summer_from_march_29};
  // With the winter offset, 22:30 UTC would be 23:30 on the 29th and today would be the wrong day.
  const engine::entry_filter today = engine::parse_filter("date:today", late).filter;
  EXPECT_FALSE(today.accepts(file_of(1, day_end - 1)));
  EXPECT_TRUE(today.accepts(file_of(1, day_end)));
}

// Days before 1970 are negative. The cases cover a century year that is a leap year, 2000, and one
// that isn't, 2100.
TEST(LocalTime, CountsDaysOfTheCalendarBothWays) {
  const struct {
    engine::civil_date date;
    std::int64_t days;
  } cases[] = {
      {{1970, 1, 1}, 0},     {{1969, 12, 31}, -1},    {{2000, 2, 29}, 11016},
      {{2000, 3, 1}, 11017}, {{2026, 12, 17}, 20804}, {{1601, 1, 1}, -134774},
      {{2100, 3, 1}, 47541},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(engine::days_from_civil(each.date), each.days) << each.days;
    const engine::civil_date back = engine::civil_from_days(each.days);
    EXPECT_EQ(back.year, each.date.year);
    EXPECT_EQ(back.month, each.date.month);
    EXPECT_EQ(back.day, each.date.day);
  }
  EXPECT_EQ(engine::days_in_month(2024, 2), 29);
  EXPECT_EQ(engine::days_in_month(2100, 2), 28);
  EXPECT_EQ(engine::days_in_month(2000, 2), 29);
  EXPECT_EQ(engine::days_in_month(2026, 4), 30);
  // Seconds round down, not toward zero as plain integer division would, which gives 0 here. An
  // exact negative second must stay as it is.
  EXPECT_EQ(engine::seconds_of_ticks(-1), -1);
  EXPECT_EQ(engine::seconds_of_ticks(engine::ticks_per_second), 1);
  EXPECT_EQ(engine::seconds_of_ticks(-engine::ticks_per_second), -1);
}

}  // namespace
