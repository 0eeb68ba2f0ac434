// The finder's view: widths of UTF-8 text, long paths shortened so that the
// file name stays, the match highlighted, windows down to one row or column,
// and only changed rows redrawn.
#include "view.h"

#include <gtest/gtest.h>

#include <string>

#include "support/bytes.h"
#include "text_width.h"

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

TEST(FinderView, HighlightsTheMatchInTheFileName) {
  const struct {
    const char* path;
    const char* query;
    bool folded;
    std::size_t begin, end;
  } cases[] = {
      {"C:\\Docs\\Plan.TXT", "plan", false, 8, 12},
      {"C:\\plan\\plan.txt", "PLAN", false, 8, 12},  // in the file name, not the folder
      {"C:\\Docs\\x.txt", "docs", false, 0, 0},
      {"C:\\a.txt", "", false, 0, 0},
      // A Unicode list: folded, the match's bytes may differ in length.
      {"C:\\Daten\\\xc3\x9c"
       "ber uns.docx",
       "\xc3\xbc"
       "ber",
       true, 9, 14},
      {"C:\\Daten\\\xc3\x9c"
       "ber uns.docx",
       "\xc3\xbc"
       "ber",
       false, 0, 0},
      {"C:\\\xe2\x84\xaa"
       "elvin.txt",
       "kel", true, 3, 8},
  };
  for (const auto& row : cases) {
    const finder::shown_path found = finder::highlight_range(row.path, row.query, row.folded);
    EXPECT_EQ(found.highlight_begin, row.begin) << row.path << " " << row.query;
    EXPECT_EQ(found.highlight_end, row.end) << row.path << " " << row.query;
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
  state.paths = {finder::highlight_range("C:\\Docs\\Plan.txt", "pl", false),
                 finder::highlight_range("C:\\x\\apple.txt", "pl", false)};
  state.selected = 1;
  state.size = {rows, columns};
  return state;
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

TEST(FinderView, KeepsTheCursorInsideALongQuery) {
  finder::view_state state = example_state(3, 10);
  state.query = "abcdefghijklmnop";
  state.cursor = 16;
  const finder::frame made = finder::make_frame(state);
  EXPECT_EQ(made.cursor_column, 9);
  EXPECT_EQ(plain(made.rows[0]), "> jklmnop");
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
