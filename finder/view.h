// The finder's view: turns what the search session knows into a frame of
// terminal rows, and a frame into the VT bytes that redraw only the rows that
// changed. Pure code: no terminal in it.
//
// The rows, top to bottom: the query line ("> " and the query), the count
// line, then one matching path per row, the selected one marked, with its
// size and date at the right where the window is wide enough and the list
// has them.
#ifndef FINDER_VIEW_H_
#define FINDER_VIEW_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal.h"
#include "engine/entry_details.h"
#include "engine/entry_order.h"
#include "engine/local_time.h"
#include "entry.h"

namespace finder {

// A range of bytes [begin, end) of a shown path that the query matched.
struct path_highlight {
  std::size_t begin, end;
};

// A path to show, with the parts of it that the query matched (none, one or
// several, in no particular order).
struct shown_path {
  std::string_view path;
  std::vector<path_highlight> highlights;
  engine::entry_details details;  // its size and date; unknown shows blank
};

// The fewest columns in which the rows show sizes and dates.
constexpr int details_min_columns = 100;

// The columns a row's size and date take at its right: "  4.2 KB  2026-12-17 07:36".
constexpr int details_columns = 27;

struct view_state {
  std::string_view query;
  std::size_t cursor = 0;  // byte offset in the query, at a character's start
  std::uint64_t found = 0;
  bool complete = false;  // `found` counts every match
  std::uint64_t entries = 0;
  std::uint64_t bytes_read = 0;
  bool loaded = false;
  std::string_view list_note;          // why the list on disk is not the one shown; empty if it is
  bool reading_new = false;            // a new list on disk is being read, to be swapped in
  std::int64_t list_age_seconds = -1;  // how long ago the list shown was written; -1: unknown
  bool kept_current = false;           // a keeper keeps the list current: told in place of its age
  std::string_view stopped_reading;    // why the list was read only in part
  std::string_view stopped_searching;  // why the search ended before the list's end
  std::string_view notice;             // how the last action on a path went; empty for none
  engine::entry_order order;           // the order the matches show in
  bool details = false;                // the list has sizes and dates: the rows show them
  std::string_view no_details;         // why the list has none, told when the order needs them
  std::string_view query_problem;      // why the query cannot be answered as typed; empty if it can
  engine::utc_offset_function utc_offset = engine::system_utc_offset;  // the dates' zone
  std::vector<shown_path> paths;  // the rows of matches, from the top one shown
  bool unicode = true;            // the paths are UTF-8; else 8-bit, read by eight_bit_characters
  std::size_t selected = 0;       // the row in `paths` that is selected
  console::terminal_size size;
};

// One screenful: each row's text with its colours, no wider than the window.
struct frame {
  std::vector<std::string> rows;
  int cursor_row = 0;
  int cursor_column = 0;
};

// How many rows of matches a window of `size` shows.
int path_rows(console::terminal_size size);

frame make_frame(const view_state& state);

// The bytes that turn the screen showing `before` (null: unknown) into `now`:
// only the rows that differ are drawn, the cursor is hidden meanwhile and put
// at the query's cursor at the end.
std::string draw(const frame* before, const frame& now);

// The plain text a path shows in `columns`: the whole path when it fits;
// else its start, "…" and its end from the last "\" or "/" on, so that the
// file name stays visible; else "…" and as much of the file name's end as fits.
// Example: shorten_path("C:\\very\\long\\a.txt", 12) => "C:\\ve…\\a.txt"
std::string shorten_path(std::string_view path, int columns);

// The path of `match` with each of its spans that shows in the path: a span
// of the path itself, or one of the name where the path ends with the name
// (as the arranger writes it) or, else, holds it.
// Example: path_with_match({"Plan.TXT", "C:\\Docs\\Plan.TXT", {{name, 0, 2}}}) => {{8, 10}}
shown_path path_with_match(const entry& match);

// How the count line names an order: "by size, biggest first"; empty for
// the list's own.
std::string order_text(engine::entry_order order);

// What the count line says of a list a keeper keeps current.
constexpr char kept_current_text[] = "list kept current";

// How the count line tells the age of the list, from how many seconds ago
// it was written.
// Example: list_age_text(300) => "list of 5 minutes ago"
std::string list_age_text(std::int64_t seconds);

// A row's size and date as it shows them at its right, right-aligned in
// details_columns; blank where the details are unknown.
// Example: details_column({4300, t, false, true}, utc) => "  4.2 KB  2026-12-17 07:36"
std::string details_column(const engine::entry_details& details,
                           const engine::utc_offset_function& utc_offset);

}  // namespace finder

#endif  // FINDER_VIEW_H_
