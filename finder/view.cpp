#include "view.h"

#include <algorithm>

#include "console/eight_bit.h"
#include "console/terminal_text.h"
#include "engine/details_text.h"
#include "text_width.h"
#include "toolkit/detail/utf8.h"

namespace finder {
namespace {

constexpr char ellipsis[] = "\xE2\x80\xA6";  // "…"
constexpr char plain_style[] = "\x1b[0m";
constexpr char found_style[] = "\x1b[1;33m";    // the matched part of a name
constexpr char selected_style[] = "\x1b[0;7m";  // the selected row
constexpr char selected_found_style[] = "\x1b[1;33;7m";
constexpr char count_style[] = "\x1b[0;2m";

// One character of a text: where it is, what it shows and how wide.
struct glyph {
  std::size_t offset, length;
  char32_t code_point;
  int width;
  bool shown_as_is;  // false for what shows as U+FFFD or "?"
};

glyph glyph_of(std::size_t offset, const toolkit::utf8::character& ch) {
  const char32_t code_point = ch.form == toolkit::utf8::form::whole ? ch.code_point : 0xfffd;
  // Controls would act on the terminal, bidi controls reorder the row
  // around them: each shows as one "?".
  const bool control = code_point < 0x20 || (code_point >= 0x7f && code_point < 0xa0) ||
                       console::is_bidi_control(code_point);
  const bool replaced = ch.form != toolkit::utf8::form::whole;
  return {offset, ch.size, code_point, control ? 1 : code_point_width(code_point),
          !control && !replaced};
}

// The glyphs of UTF-8 text: the query, the view's own lines, the paths of a
// Unicode list.
std::vector<glyph> glyphs_of(std::string_view text) {
  std::vector<glyph> glyphs;
  std::size_t offset = 0;
  for (const toolkit::utf8::character& ch : toolkit::utf8::characters(text)) {
    glyphs.push_back(glyph_of(offset, ch));
    offset += ch.size;
  }
  return glyphs;
}

// The glyphs of a path as the list holds it: an 8-bit list's read as the
// opener reads them, so that the name shown is the name opened.
std::vector<glyph> path_glyphs(std::string_view path, bool unicode) {
  if (unicode) return glyphs_of(path);
  std::vector<glyph> glyphs;
  std::size_t offset = 0;
  for (const toolkit::utf8::character& ch : console::eight_bit_characters(path)) {
    glyphs.push_back(glyph_of(offset, ch));
    offset += ch.size;
  }
  return glyphs;
}

// Builds one row, never wider than its columns, switching styles as asked.
class row_writer {
 public:
  explicit row_writer(int columns) : columns_(columns), full_width_(columns) {}

  void style(const char* sgr) {
    if (sgr != style_) {
      text_ += sgr;
      style_ = sgr;
    }
  }

  // Appends a glyph of `source`; false once the row is full.
  bool put(std::string_view source, const glyph& g) {
    if (width_ + g.width > columns_) {
      columns_ = width_;  // a wide character that does not fit ends the row
      return false;
    }
    if (g.shown_as_is) {
      toolkit::utf8::append(g.code_point, &text_);
    } else {
      // A byte that is no UTF-8 shows as U+FFFD, a control as "?".
      const bool no_utf8 = g.length == 1 && static_cast<unsigned char>(source[g.offset]) >= 0x80;
      text_ += no_utf8 ? "\xEF\xBF\xBD" : "?";
    }
    width_ += g.width;
    return true;
  }

  bool put_text(std::string_view text) {
    for (const glyph& g : glyphs_of(text)) {
      if (!put(text, g)) return false;
    }
    return true;
  }

  int width() const { return width_; }

  // Blanks up to the column `column`.
  void pad_to(int column) {
    const int blanks = std::min(column, columns_) - width_;
    if (blanks <= 0) return;
    text_.append(static_cast<std::size_t>(blanks), ' ');
    width_ += blanks;
  }

  // The row, filled with blanks to its last column: it overwrites what was
  // there without an erase, which some consoles redraw wrongly (wine's).
  std::string finish() {
    if (style_ != plain_style && style_ != nullptr) text_ += plain_style;
    text_.append(static_cast<std::size_t>(std::max(0, full_width_ - width_)), ' ');
    return std::move(text_);
  }

 private:
  int columns_;
  int full_width_;
  int width_ = 0;
  std::string text_;
  const char* style_ = nullptr;
};

// The parts of a path that show in `columns`, as byte ranges of the path,
// with an ellipsis before the second when there is one.
struct path_cut {
  std::size_t head_end;    // [0, head_end) shows first
  std::size_t tail_begin;  // then, after "…" when the two do not meet, [tail_begin, size)
};

path_cut cut_path(std::string_view path, const std::vector<glyph>& glyphs, int columns) {
  int total = 0;
  for (const glyph& g : glyphs) total += g.width;
  if (total <= columns) return {path.size(), path.size()};
  const std::size_t separator = path.find_last_of("\\/");
  const std::size_t name_begin = separator == std::string_view::npos ? 0 : separator;
  int tail_width = 0;
  for (const glyph& g : glyphs) {
    if (g.offset >= name_begin) tail_width += g.width;
  }
  if (tail_width + 1 <= columns && name_begin > 0) {
    int head_width = 0;
    std::size_t head_end = 0;
    for (const glyph& g : glyphs) {
      if (head_width + g.width > columns - 1 - tail_width) break;
      head_width += g.width;
      head_end = g.offset + g.length;
    }
    return {head_end, name_begin};
  }
  // Not even the file name fits: its end, after "…".
  int tail = 0;
  std::size_t tail_begin = path.size();
  for (auto g = glyphs.rbegin(); g != glyphs.rend(); ++g) {
    if (tail + g->width > columns - 1) break;
    tail += g->width;
    tail_begin = g->offset;
  }
  return {0, tail_begin};
}

void put_path(row_writer& row, const shown_path& shown, bool unicode, int columns, bool selected) {
  const std::vector<glyph> glyphs = path_glyphs(shown.path, unicode);
  const path_cut cut = cut_path(shown.path, glyphs, columns);
  const char* base = selected ? selected_style : plain_style;
  const char* found = selected ? selected_found_style : found_style;
  bool ellipsis_put = cut.head_end == cut.tail_begin;
  for (const glyph& g : glyphs) {
    if (g.offset >= cut.head_end && g.offset < cut.tail_begin) continue;
    if (!ellipsis_put && g.offset >= cut.tail_begin) {
      row.style(base);
      if (!row.put_text(ellipsis)) return;
      ellipsis_put = true;
    }
    const bool in_match = std::any_of(
        shown.highlights.begin(), shown.highlights.end(),
        [&g](const path_highlight& h) { return g.offset >= h.begin && g.offset < h.end; });
    row.style(in_match ? found : base);
    if (!row.put(shown.path, g)) return;
  }
  if (!ellipsis_put) {
    row.style(base);
    row.put_text(ellipsis);
  }
}

// The query's operators in one line, shown at the end of the count line
// where it has room.
constexpr char operators_hint[] = "a b: both  !a: not  a|b: either  *.pdf  \\folder\\  \"a b\"";

// A message as a sentence: its first letter upper case, a full stop after.
std::string as_sentence(std::string_view message) {
  std::string sentence(message);
  if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z') sentence[0] -= 'a' - 'A';
  return sentence + ".";
}

// The order needs sizes or dates that the list does not have.
bool order_lacks_details(const view_state& state) {
  return !state.details &&
         (state.order.by == engine::order_by::size || state.order.by == engine::order_by::date);
}

std::string count_line(const view_state& state) {
  std::string line = "  " + std::to_string(state.found) + (state.complete ? "" : "+") + " of " +
                     std::to_string(state.entries);
  const std::string order = order_text(state.order);
  if (!order.empty()) line += ", " + order;
  if (!state.loaded) {
    line += ", reading: " + std::to_string(state.bytes_read >> 20) + " MB";
  }
  if (!state.stopped_reading.empty()) line += ". " + std::string(state.stopped_reading);
  if (!state.stopped_searching.empty()) {
    line += (state.stopped_reading.empty() ? ". " : " ") + std::string(state.stopped_searching);
  }
  if (!state.query_problem.empty()) line += "  " + as_sentence(state.query_problem);
  if (order_lacks_details(state) && state.loaded) {
    line += "  No sizes or dates: " + std::string(state.no_details) + ".";
  }
  if (state.reading_new) line += "  reading the new list...";
  if (!state.list_note.empty()) line += "  " + std::string(state.list_note);
  if (!state.notice.empty()) line += "  " + std::string(state.notice);
  return line;
}

// Adds `part` to `line` when the line still fits in `columns`.
void add_if_room(std::string& line, std::string_view part, int columns) {
  if (text_width(line) + 2 + text_width(part) <= columns) line += "  " + std::string(part);
}

// The count line, with the list's age and the operators' hint at its right
// end as far as they fit, the age first.
std::string count_line_with_hint(const view_state& state, int columns) {
  std::string line = count_line(state);
  if (state.kept_current && !state.reading_new) {
    add_if_room(line, kept_current_text, columns);
  } else if (state.list_age_seconds >= 0 && !state.reading_new) {
    add_if_room(line, list_age_text(state.list_age_seconds), columns);
  }
  const int room = columns - text_width(line) - text_width(operators_hint) - 2;
  if (room >= 0) line += std::string(static_cast<std::size_t>(room) + 2, ' ') + operators_hint;
  return line;
}

}  // namespace

std::string list_age_text(std::int64_t seconds) {
  const auto ago = [](std::int64_t count, const char* unit) {
    return "list of " + std::to_string(count) + " " + unit + (count == 1 ? "" : "s") + " ago";
  };
  if (seconds < 60) return "list of just now";
  if (seconds < 3600) return ago(seconds / 60, "minute");
  if (seconds < 86400) return ago(seconds / 3600, "hour");
  return ago(seconds / 86400, "day");
}

int path_rows(console::terminal_size size) { return std::max(0, size.rows - 2); }

frame make_frame(const view_state& state) {
  const int columns = std::max(1, state.size.columns);
  const int rows = std::max(1, state.size.rows);
  frame made;

  // The query line, scrolled so that the cursor stays in the window: the
  // first glyph shown moves right until the cursor's column fits, its
  // width taken off as it goes, so that a long query costs one pass.
  const std::vector<glyph> query_glyphs = glyphs_of(state.query);
  int cursor_column = 2;  // after "> ", the glyphs from `first` to the cursor
  for (const glyph& g : query_glyphs) {
    if (g.offset >= state.cursor) break;
    cursor_column += g.width;
  }
  std::size_t first = 0;
  while (first < query_glyphs.size() && query_glyphs[first].offset < state.cursor &&
         cursor_column > columns - 1) {
    cursor_column -= query_glyphs[first].width;
    ++first;
  }
  row_writer query_row(columns);
  query_row.style(plain_style);
  query_row.put_text("> ");
  for (std::size_t i = first; i < query_glyphs.size(); ++i) {
    if (!query_row.put(state.query, query_glyphs[i])) break;
  }
  made.rows.push_back(query_row.finish());
  made.cursor_column = std::min(cursor_column, columns - 1);

  if (rows >= 2) {
    row_writer count_row(columns);
    count_row.style(count_style);
    count_row.put_text(count_line_with_hint(state, columns));
    made.rows.push_back(count_row.finish());
  }
  const int shown_rows = path_rows(state.size);
  const bool with_details = state.details && columns >= details_min_columns;
  const int path_columns = columns - 2 - (with_details ? details_columns : 0);
  for (int i = 0; i < shown_rows; ++i) {
    row_writer row(columns);
    if (static_cast<std::size_t>(i) < state.paths.size()) {
      const bool selected = static_cast<std::size_t>(i) == state.selected;
      row.style(selected ? selected_style : plain_style);
      row.put_text(selected ? "> " : "  ");
      put_path(row, state.paths[i], state.unicode, path_columns, selected);
      if (with_details) {
        row.style(selected ? selected_style : plain_style);
        row.pad_to(columns - details_columns);
        row.put_text(details_column(state.paths[i].details, state.utc_offset));
      }
    }
    made.rows.push_back(row.finish());
  }
  return made;
}

std::string draw(const frame* before, const frame& now) {
  std::string out = "\x1b[?25l";
  const bool whole = before == nullptr || before->rows.size() != now.rows.size();
  if (whole) out += "\x1b[0m\x1b[H\x1b[2J";
  for (std::size_t i = 0; i < now.rows.size(); ++i) {
    if (!whole && before->rows[i] == now.rows[i]) continue;
    out += "\x1b[" + std::to_string(i + 1) + ";1H" + now.rows[i];
  }
  out += "\x1b[" + std::to_string(now.cursor_row + 1) + ";" +
         std::to_string(now.cursor_column + 1) + "H\x1b[?25h";
  return out;
}

std::string shorten_path(std::string_view path, int columns) {
  row_writer row(columns);
  put_path(row, shown_path{path, {}, {}}, true, columns, false);
  std::string styled = row.finish();
  // Only the plain text: drop the style sequences.
  std::string plain;
  for (std::size_t i = 0; i < styled.size(); ++i) {
    if (styled[i] == '\x1b') {
      i = styled.find('m', i);
      continue;
    }
    plain += styled[i];
  }
  return plain;
}

shown_path path_with_match(const entry& match) {
  const std::string_view path = match.path;
  const std::string_view name = match.name;
  shown_path shown{path, {}, match.details};
  // Where the name shows in the path, found once.
  std::size_t name_at = std::string_view::npos;
  bool name_looked_for = false;
  for (const match_span& span : match.spans) {
    if (span.part == entry_part::path) {
      shown.highlights.push_back({span.begin, span.end});
      continue;
    }
    if (!name_looked_for) {
      name_looked_for = true;
      if (path.size() >= name.size() && path.substr(path.size() - name.size()) == name) {
        name_at = path.size() - name.size();
      } else if (!name.empty()) {
        name_at = path.rfind(name);
      }
    }
    if (name_at != std::string_view::npos) {
      shown.highlights.push_back({name_at + span.begin, name_at + span.end});
    }
  }
  return shown;
}

std::string order_text(engine::entry_order order) {
  switch (order.by) {
    case engine::order_by::list:
      return std::string();
    case engine::order_by::name:
      return order.reversed ? "by name, Z to A" : "by name, A to Z";
    case engine::order_by::size:
      return order.reversed ? "by size, smallest first" : "by size, biggest first";
    case engine::order_by::date:
      return order.reversed ? "by date, oldest first" : "by date, newest first";
  }
  return std::string();
}

std::string details_column(const engine::entry_details& details,
                           const engine::utc_offset_function& utc_offset) {
  if (!details.known) return std::string(details_columns, ' ');
  const std::string size = engine::size_text(details.size);
  const std::string date = engine::date_text(details.write_time, utc_offset);
  const int room = details_columns - 2 - static_cast<int>(date.size());
  std::string column(static_cast<std::size_t>(std::max(0, room - static_cast<int>(size.size()))),
                     ' ');
  return column + size + "  " + date;
}

}  // namespace finder
