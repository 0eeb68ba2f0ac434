// The finder's view: widths of UTF-8 text, long paths shortened so that the
// file name stays, the match highlighted, windows down to one row or column,
// and only changed rows redrawn.
#include "view.h"

#include <gtest/gtest.h>

#include <string>

#include "console/opener.h"
#include "engine/entry_order.h"
#include "engine/local_time.h"
#include "support/bytes.h"
#include "text_width.h"
#include "toolkit/detail/utf8.h"

namespace {

using testing_support::shown;

// A row as it reads on the screen: the style sequences dropped, and the
// blanks that fill it to the window's width.
std::string plain(const std::string& row) {
  std::string text;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (row[i] == '\x1b') {
      i = row.find('m', i);
      continue;
    }
    text += row[i];
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(FinderView, MeasuresTextInColumns) {
  const struct {
    const char* text;
    int width;
  } cases[] = {
      {"", 0},
      {"plan.txt", 8},
      {"\xc3\xbc\xd0\x96", 2},          // ü Ж
      {"\xe6\x97\xa5\xe6\x9c\xac", 4},  // 日本
      {"\xf0\x9f\x98\x80", 2},          // an emoji
      {"e\xcc\x81", 1},                 // e and a combining acute accent
      {"\xef\xbc\xa1", 2},              // a full-width A
      {"\xff\xc3", 2},                  // bytes that are no UTF-8: one column each
      {"\xed\xa0\x80", 3},              // a surrogate in UTF-8 is no character
      // Bidi controls: one column each, drawn as "?"; joiners none, as before.
      {"\xe2\x80\x8e\xe2\x80\xae\xe2\x81\xa6\xd8\x9c", 4},
      {"\xe2\x80\x8c\xe2\x80\x8d", 0},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(finder::text_width(row.text), row.width) << shown(row.text);
  }
}

TEST(FinderView, ShortensLongPathsInTheMiddle) {
  const struct {
    const char* path;
    int columns;
    const char* expected;
  } cases[] = {
      // Fits: as it is.
      {"C:\\a\\b.txt", 10, "C:\\a\\b.txt"},
      // The start, "…", and the file name with its backslash.
      {"C:\\very\\long\\a.txt", 12, "C:\\ve\xe2\x80\xa6\\a.txt"},
      {"C:\\very\\long\\a.txt", 7, "\xe2\x80\xa6\\a.txt"},
      // Not even the file name fits: its end.
      {"C:\\d\\report-2024.pdf", 8,
       "\xe2\x80\xa6"
       "024.pdf"},
      {"C:\\d\\report-2024.pdf", 1, "\xe2\x80\xa6"},
      {"C:\\d\\report-2024.pdf", 0, ""},
      // Wide characters are never cut in half.
      {"C:\\\xe6\x97\xa5\xe6\x9c\xac\\\xe6\x97\xa5.txt", 10, "C:\xe2\x80\xa6\\\xe6\x97\xa5.txt"},
      {"C:\\\xe6\x97\xa5\xe6\x9c\xac\\\xe6\x97\xa5.txt", 11, "C:\\\xe2\x80\xa6\\\xe6\x97\xa5.txt"},
      // Forward slashes too.
      {"/home/user/projects/notes.md", 16, "/home/\xe2\x80\xa6/notes.md"},
  };
  for (const auto& row : cases) {
    const std::string result = finder::shorten_path(row.path, row.columns);
    EXPECT_EQ(result, row.expected) << shown(row.path) << " in " << row.columns;
    EXPECT_LE(finder::text_width(result), row.columns) << shown(row.path);
  }
}

// What would act on the terminal or turn the row around shows as "?", one
// column each, so that a shortened row still fits; joiners and an invalid
// byte show as before.
TEST(FinderView, ShowsControlsAndBidiControlsAsPlaceholders) {
  const struct {
    const char* path;
    int columns;
    const char* expected;
  } cases[] = {
      {"C:\\t\\invoice\xe2\x80\xae"
       "fdp.exe",
       40, "C:\\t\\invoice?fdp.exe"},
      {"C:\\t\\x\x1b]2;T\x07\x1b[2Jy", 40, "C:\\t\\x?]2;T??[2Jy"},
      {"C:\\t\\next\xc2\x9b"
       "7m.txt",
       40, "C:\\t\\next?7m.txt"},
      {"C:\\t\\a\xe2\x81\xa6"
       "b\xe2\x81\xa9\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c",
       40, "C:\\t\\a?b????"},
      // Cut in the middle, each placeholder counted as the column it takes.
      {"C:\\folder\\\xe2\x80\x8e\xe2\x80\xae\xe2\x81\xa6\xd8\x9c.txt", 12,
       "C:\xe2\x80\xa6\\????.txt"},
      // A joiner inside an emoji and a byte that is no UTF-8: as before.
      {"C:\\\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb \xff.txt", 40,
       "C:\\\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb \xef\xbf\xbd.txt"},
  };
  for (const auto& row : cases) {
    const std::string result = finder::shorten_path(row.path, row.columns);
    EXPECT_EQ(plain(result), row.expected) << shown(row.path) << " in " << row.columns;
    EXPECT_EQ(finder::text_width(result), row.columns) << shown(row.path);
  }
}

// The match the search found, placed in the path the view shows.
TEST(FinderView, PlacesTheMatchOfTheNameInThePath) {
  using finder::entry_part;
  const struct {
    const char* name;
    const char* path;
    std::vector<finder::match_span> spans;
    std::vector<std::pair<std::size_t, std::size_t>> highlights;
  } cases[] = {
      {"Plan.TXT", "C:\\Docs\\Plan.TXT", {{entry_part::name, 0, 4}}, {{8, 12}}},
      // The path ends with the name: the name's place, not the folder's.
      {"plan.txt", "C:\\plan\\plan.txt", {{entry_part::name, 0, 4}}, {{8, 12}}},
      // A name with "/" in it, as a hand-made list may have.
      {"a/b.txt", "C:\\x\\a/b.txt", {{entry_part::name, 0, 3}}, {{5, 8}}},
      // A path that holds the name elsewhere, and one that does not hold it.
      {"Plan", "C:\\Plan\\x.txt", {{entry_part::name, 1, 3}}, {{4, 6}}},
      {"other", "C:\\x.txt", {{entry_part::name, 0, 2}}, {}},
      // A span of the path itself, and no span.
      {"x", "C:\\a|b\\x", {{entry_part::path, 3, 6}}, {{3, 6}}},
      {"x", "C:\\x", {}, {}},
      // Several words: each part of the name, and a folder of the path.
      {"2014 Budget.xlsx",
       "C:\\Work\\2014 Budget.xlsx",
       {{entry_part::name, 5, 11}, {entry_part::name, 0, 4}, {entry_part::path, 2, 8}},
       {{13, 19}, {8, 12}, {2, 8}}},
  };
  for (const auto& row : cases) {
    const finder::shown_path shown = finder::path_with_match({row.name, row.path, row.spans, {}});
    std::vector<std::pair<std::size_t, std::size_t>> highlights;
    for (const finder::path_highlight& h : shown.highlights)
      highlights.emplace_back(h.begin, h.end);
    EXPECT_EQ(highlights, row.highlights) << row.path;
  }
}

finder::view_state example_state(int rows, int columns) {
  finder::view_state state;
  state.query = "pl";
  state.cursor = 2;
  state.found = 2;
  state.complete = true;
  state.entries = 10;
  state.loaded = true;
  state.paths = {{"C:\\Docs\\Plan.txt", {{8, 10}}, {}}, {"C:\\x\\apple.txt", {{7, 9}}, {}}};
  state.selected = 1;
  state.size = {rows, columns};
  return state;
}

// The query's operators show at the right of the count line where both fit,
// and never push the count away.
TEST(FinderView, ShowsTheOperatorsWhereTheCountLineHasRoom) {
  const std::string hint = "a b: both  !a: not  a|b: either  *.pdf  \\folder\\  \"a b\"";
  const std::string wide = plain(finder::make_frame(example_state(5, 80)).rows[1]);
  EXPECT_EQ(wide.substr(0, 11), "  2 of 10  ");
  EXPECT_EQ(wide.size(), 80u);
  EXPECT_EQ(wide.substr(80 - hint.size()), hint);
  EXPECT_EQ(plain(finder::make_frame(example_state(5, 60)).rows[1]), "  2 of 10");
}

TEST(FinderView, LaysOutQueryCountAndPaths) {
  const finder::frame made = finder::make_frame(example_state(5, 40));
  ASSERT_EQ(made.rows.size(), 5u);
  EXPECT_EQ(plain(made.rows[0]), "> pl");
  EXPECT_EQ(plain(made.rows[1]), "  2 of 10");
  EXPECT_EQ(plain(made.rows[2]), "  C:\\Docs\\Plan.txt");
  EXPECT_EQ(plain(made.rows[3]), "> C:\\x\\apple.txt");
  EXPECT_EQ(plain(made.rows[4]), "");
  EXPECT_EQ(made.cursor_row, 0);
  EXPECT_EQ(made.cursor_column, 4);
  // The match, and only the match, in the highlight's colours.
  EXPECT_NE(made.rows[2].find("\x1b[1;33mPl\x1b[0m"), std::string::npos) << shown(made.rows[2]);
  EXPECT_NE(made.rows[3].find("\x1b[1;33;7mpl\x1b[0;7m"), std::string::npos) << shown(made.rows[3]);
}

TEST(FinderView, TellsHowAnActionWentOnTheCountLine) {
  finder::view_state state = example_state(5, 80);
  state.notice = "Copied.";
  // The answer follows the count; the operators' hint may stand at the line's end.
  EXPECT_EQ(plain(finder::make_frame(state).rows[1]).substr(0, 18), "  2 of 10  Copied.");
  state.list_note = "The list on disk is gone: the finder keeps the list it read.";
  EXPECT_EQ(plain(finder::make_frame(state).rows[1]).substr(0, 76),
            "  2 of 10  The list on disk is gone: the finder keeps the list it read.  Cop");
  state.list_note = {};
  state.reading_new = true;
  EXPECT_EQ(plain(finder::make_frame(state).rows[1]).substr(0, 43),
            "  2 of 10  reading the new list...  Copied.");
}

// The list's age in the largest whole unit, under a minute "just now".
TEST(FinderView, TellsHowOldTheListIs) {
  const struct {
    std::int64_t seconds;
    const char* text;
  } cases[] = {
      {0, "list of just now"},
      {59, "list of just now"},
      {60, "list of 1 minute ago"},
      {300, "list of 5 minutes ago"},
      {3599, "list of 59 minutes ago"},
      {3600, "list of 1 hour ago"},
      {3 * 3600 + 59, "list of 3 hours ago"},
      {86399, "list of 23 hours ago"},
      {86400, "list of 1 day ago"},
      {3 * 86400 + 7, "list of 3 days ago"},
  };
  for (const auto& row : cases)
    EXPECT_EQ(finder::list_age_text(row.seconds), row.text) << row.seconds;
}

// The age stands after the count line's own text, before the operators'
// hint; a narrow window drops it first, then the hint, and while a new list
// is read it gives way to that.
TEST(FinderView, ShowsTheListsAgeWhereTheCountLineHasRoom) {
  finder::view_state state = example_state(5, 120);
  state.list_age_seconds = 300;
  const std::string wide = plain(finder::make_frame(state).rows[1]);
  EXPECT_EQ(wide.substr(0, 34), "  2 of 10  list of 5 minutes ago  ");
  EXPECT_NE(wide.find("a b: both"), std::string::npos) << wide;
  state.size.columns = 32;
  EXPECT_EQ(plain(finder::make_frame(state).rows[1]), "  2 of 10  list of 5 minutes ago");
  state.size.columns = 31;
  EXPECT_EQ(plain(finder::make_frame(state).rows[1]), "  2 of 10");
  state.size.columns = 120;
  state.reading_new = true;
  const std::string reading = plain(finder::make_frame(state).rows[1]);
  EXPECT_EQ(reading.substr(0, 36), "  2 of 10  reading the new list...  ");
  EXPECT_EQ(reading.find("list of"), std::string::npos) << reading;
}

// A list a keeper keeps current has no age to tell: the count line says so
// in its place, and gives way to a new list being read as the age does.
TEST(FinderView, TellsAKeptListInPlaceOfItsAge) {
  finder::view_state state = example_state(5, 120);
  state.list_age_seconds = 300;
  state.kept_current = true;
  const std::string kept = plain(finder::make_frame(state).rows[1]);
  EXPECT_EQ(kept.substr(0, 30), "  2 of 10  list kept current  ");
  EXPECT_EQ(kept.find("ago"), std::string::npos) << kept;
  state.reading_new = true;
  EXPECT_EQ(plain(finder::make_frame(state).rows[1]).find("list kept"), std::string::npos);
}

// The name shown is the name opened: an 8-bit path shows as the UTF-16 the
// opener hands the system, and a byte that reads as no character as U+FFFD,
// which the opener refuses. A Unicode list shows its bytes as UTF-8.
TEST(FinderView, ShowsAnEightBitPathAsItIsOpened) {
  const std::string paths[] = {
      "C:\\\xC3\x9C"
      "ber.docx",
      "C:\\\x9A"
      "bersicht.docx",
      "C:\\caf\xE9.txt", "C:\\plain.txt"};
  for (const std::string& path : paths) {
    finder::view_state state = example_state(3, 80);
    state.paths = {{path, {}, {}}};
    state.selected = 0;
    state.unicode = false;
    std::u16string opened;
    console::utf16_path({path, false}, &opened);
    std::string expected = "> ";
    for (std::size_t i = 0; i < opened.size(); ++i) {
      char32_t unit = opened[i];
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < opened.size()) {
        unit = 0x10000 + ((unit - 0xD800) << 10) + (opened[++i] - 0xDC00);
      }
      toolkit::utf8::append(unit, &expected);
    }
    EXPECT_EQ(plain(finder::make_frame(state).rows[2]), expected) << shown(path);
  }
  finder::view_state state = example_state(3, 80);
  state.paths = {
      {"C:\\\x9A"
       "b",
       {},
       {}}};
  state.selected = 0;
  EXPECT_EQ(plain(finder::make_frame(state).rows[2]),
            "> C:\\\xEF\xBF\xBD"
            "b");
}

// Why the list was read only in part, and why the search ended early,
// follow the count.
TEST(FinderView, TellsWhyTheListOrTheSearchStoppedOnTheCountLine) {
  const struct {
    const char* stopped_reading;
    const char* stopped_searching;
    const char* count_line;
  } cases[] = {
      {"The list could not be read whole.", "", "  2 of 10. The list could not be read whole."},
      {"", "The search ran out of memory.", "  2+ of 10. The search ran out of memory."},
      {"Memory ran out.", "The search ran out of memory.",
       "  2+ of 10. Memory ran out. The search ran out of memory."},
  };
  for (const auto& row : cases) {
    finder::view_state state = example_state(5, 60);  // too narrow for the operators' hint
    state.stopped_reading = row.stopped_reading;
    state.stopped_searching = row.stopped_searching;
    state.complete = state.stopped_searching.empty();
    EXPECT_EQ(plain(finder::make_frame(state).rows[1]), row.count_line);
  }
}

TEST(FinderView, FitsWindowsOfOneRowOrOneColumn) {
  const struct {
    int rows, columns;
    std::vector<std::string> expected;
  } cases[] = {
      {1, 40, {"> pl"}},
      {2, 40, {"> pl", "  2 of 10"}},
      {3, 1, {">", "", ""}},
      {1, 1, {">"}},
      {4, 6, {"> pl", "  2 of", "  \xe2\x80\xa6txt", "> \xe2\x80\xa6txt"}},
  };
  for (const auto& row : cases) {
    const finder::frame made = finder::make_frame(example_state(row.rows, row.columns));
    std::vector<std::string> rows;
    for (const std::string& text : made.rows) rows.push_back(plain(text));
    EXPECT_EQ(rows, row.expected) << row.rows << " x " << row.columns;
    for (const std::string& text : made.rows) {
      // Each row fills the width exactly, blanks included: it overwrites the old one.
      std::string shown_text;
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\x1b') {
          i = text.find('m', i);
          continue;
        }
        shown_text += text[i];
      }
      EXPECT_EQ(finder::text_width(shown_text), row.columns) << shown(text);
    }
    EXPECT_LT(made.cursor_column, row.columns) << row.rows << " x " << row.columns;
  }
}

// The query row scrolls only as far as the cursor needs, whole characters
// at a time, wide ones included.
TEST(FinderView, KeepsTheCursorInsideALongQuery) {
  const struct {
    std::string query;
    std::size_t cursor;
    std::string row;
    int cursor_column;
  } cases[] = {
      {"abcdefghijklmnop", 16, "> jklmnop", 9},
      {"abcdefghijklmnop", 12, "> fghijklm", 9},
      {"abcdefghijklmnop", 3, "> abcdefgh", 5},
      {"abcdefghijklmnop", 0, "> abcdefgh", 2},
      {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", 18,
       "> \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", 8},  // 日本語日本語, two columns each
      // A wide character goes whole, leaving the cursor a column short of the edge.
      {"ab\xe6\x97\xa5"
       "cdefgh",
       13, "> cdefgh", 8},
  };
  for (const auto& row : cases) {
    finder::view_state state = example_state(3, 10);
    state.query = row.query;
    state.cursor = row.cursor;
    const finder::frame made = finder::make_frame(state);
    EXPECT_EQ(plain(made.rows[0]), row.row) << shown(row.query) << " at " << row.cursor;
    EXPECT_EQ(made.cursor_column, row.cursor_column) << shown(row.query) << " at " << row.cursor;
  }
}

TEST(FinderView, RedrawsOnlyChangedRows) {
  const finder::frame before = finder::make_frame(example_state(5, 40));
  finder::view_state changed = example_state(5, 40);
  changed.selected = 0;
  const finder::frame after = finder::make_frame(changed);
  const std::string bytes = finder::draw(&before, after);
  EXPECT_EQ(bytes.find("\x1b[1;1H"), std::string::npos) << "the query row is the same";
  EXPECT_EQ(bytes.find("\x1b[2;1H"), std::string::npos) << "the count row is the same";
  EXPECT_NE(bytes.find("\x1b[3;1H"), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[4;1H"), std::string::npos);
  EXPECT_EQ(bytes.find("\x1b[5;1H"), std::string::npos);
  // With nothing before it, everything is drawn after clearing the screen.
  const std::string whole = finder::draw(nullptr, after);
  EXPECT_NE(whole.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(whole.find("\x1b[5;1H"), std::string::npos);
}

}  // namespace

namespace {

// 2026-12-17 07:36:30 UTC, in ticks.
std::int64_t example_ticks() {
  const std::int64_t days = engine::days_from_civil({2026, 12, 17});
  return ((days * 86400) + 7 * 3600 + 36 * 60 + 30) * engine::ticks_per_second;
}

std::int64_t utc(std::int64_t) { return 0; }

// A window with sizes and dates: a file, a folder with the total below it,
// and an entry whose details are unknown.
finder::view_state state_with_details(int columns) {
  finder::view_state state = example_state(5, columns);
  state.details = true;
  state.utc_offset = utc;
  state.found = 3;
  state.selected = 2;
  state.paths = {
      {"C:\\Docs\\Plan.txt", {{8, 10}}, {4300, example_ticks(), false, true}},
      {"C:\\Docs", {}, {13 * 1024 * 1024, example_ticks(), true, true}},
      {"C:\\x\\apple.txt", {{7, 9}}, {}},
  };
  return state;
}

TEST(FinderView, ShowsSizeAndDateAtTheRightOfWideWindows) {
  const finder::frame wide = finder::make_frame(state_with_details(200));
  const std::string plan = plain(wide.rows[2]);
  ASSERT_EQ(plan.size(), 200u);
  EXPECT_EQ(plan.substr(0, 19), "  C:\\Docs\\Plan.txt ");
  EXPECT_EQ(plan.substr(200 - 27), "   4.2 KB  2026-12-17 07:36");
  EXPECT_EQ(plain(wide.rows[3]).substr(200 - 27), "    13 MB  2026-12-17 07:36");
  // Unknown details leave the columns blank; the selected row keeps its colour to the end.
  EXPECT_EQ(plain(wide.rows[4]), "> C:\\x\\apple.txt");
  EXPECT_EQ(wide.rows[4].substr(wide.rows[4].size() - 4), "\x1b[0m");

  // Under 100 columns, or for a list without details, the paths alone.
  for (const int columns : {80, 99}) {
    const finder::frame narrow = finder::make_frame(state_with_details(columns));
    EXPECT_EQ(plain(narrow.rows[2]), "  C:\\Docs\\Plan.txt") << columns;
    EXPECT_EQ(plain(narrow.rows[3]), "  C:\\Docs") << columns;
  }
  finder::view_state without = state_with_details(200);
  without.details = false;
  EXPECT_EQ(plain(finder::make_frame(without).rows[2]), "  C:\\Docs\\Plan.txt");
}

TEST(FinderView, ShortensThePathToTheRoomTheDetailsLeave) {
  finder::view_state state = state_with_details(100);
  const std::string path = "C:\\" + std::string(80, 'f') + "\\report.pdf";
  state.paths[0].path = path;
  const std::string row = plain(finder::make_frame(state).rows[2]);
  ASSERT_EQ(row.size(), 100u + 2);  // "…" is three bytes in one column
  EXPECT_EQ(row.substr(2, 100 - 2 - 27 + 2), finder::shorten_path(path, 100 - 2 - 27));
  EXPECT_EQ(row.substr(row.size() - 27), "   4.2 KB  2026-12-17 07:36");
}

TEST(FinderView, TellsWhyAFilterCannotBeAnsweredOnTheCountLine) {
  finder::view_state state = example_state(5, 120);
  state.query_problem = "the list has no sizes and dates: run the lister to make them";
  EXPECT_EQ(plain(finder::make_frame(state).rows[1]).substr(0, 73),
            "  2 of 10  The list has no sizes and dates: run the lister to make them.");
  state.query_problem = "'size:1tb' is not a size, such as 10kb";
  EXPECT_EQ(plain(finder::make_frame(state).rows[1]).substr(0, 50),
            "  2 of 10  'size:1tb' is not a size, such as 10kb.");
}

TEST(FinderView, NamesTheOrderOnTheCountLine) {
  const struct {
    engine::entry_order order;
    bool details;
    const char* count_line;
  } cases[] = {
      {{engine::order_by::list, false}, true, "  2 of 10"},
      {{engine::order_by::name, false}, true, "  2 of 10, by name, A to Z"},
      {{engine::order_by::name, true}, false, "  2 of 10, by name, Z to A"},
      {{engine::order_by::size, false}, true, "  2 of 10, by size, biggest first"},
      {{engine::order_by::size, true}, true, "  2 of 10, by size, smallest first"},
      {{engine::order_by::date, false}, true, "  2 of 10, by date, newest first"},
      {{engine::order_by::date, true}, true, "  2 of 10, by date, oldest first"},
      // Sizes or dates asked of a list without them: the count line says why.
      {{engine::order_by::size, false},
       false,
       "  2 of 10, by size, biggest first  No sizes or dates: there is no details file."},
  };
  for (const auto& row : cases) {
    finder::view_state state = example_state(5, 100);
    state.order = row.order;
    state.details = row.details;
    state.no_details = row.details ? "" : "there is no details file";
    const std::string line = plain(finder::make_frame(state).rows[1]);
    EXPECT_EQ(line.substr(0, std::string(row.count_line).size()), row.count_line);
    EXPECT_EQ(line.find("No sizes") != std::string::npos,
              std::string(row.count_line).find("No sizes") != std::string::npos)
        << line;
  }
}

}  // namespace
