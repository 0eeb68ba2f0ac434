#include "interaction.h"

#include <algorithm>
#include <optional>

#include "toolkit/detail/utf8.h"
#include "view.h"

namespace finder {
namespace {

// How long the view waits for a key while the search or the reading goes on
// before it shows what is new.
constexpr int busy_redraw_ms = 15;

// The query being edited, with the cursor as a byte offset at a character's start.
struct query_line {
  std::string text;
  std::size_t cursor = 0;

  std::size_t previous_start(std::size_t at) const {
    return toolkit::utf8::previous_start(text.data(), at);
  }
  std::size_t next_start(std::size_t at) const {
    return toolkit::utf8::next_start(text.data(), text.size(), at);
  }

  // Applies an editing key; true when the text changed.
  bool edit(const toolkit::key& pressed) {
    switch (pressed.kind) {
      case toolkit::key_kind::text:
        text.insert(cursor, pressed.text);
        cursor += pressed.text.size();
        return true;
      case toolkit::key_kind::backspace: {
        if (cursor == 0) return false;
        const std::size_t from = previous_start(cursor);
        text.erase(from, cursor - from);
        cursor = from;
        return true;
      }
      case toolkit::key_kind::delete_forward: {
        if (cursor == text.size()) return false;
        text.erase(cursor, next_start(cursor) - cursor);
        return true;
      }
      case toolkit::key_kind::clear_line:
        if (text.empty()) return false;
        text.clear();
        cursor = 0;
        return true;
      case toolkit::key_kind::delete_word: {
        std::size_t from = cursor;
        while (from > 0 && text[from - 1] == ' ') --from;
        while (from > 0 && text[from - 1] != ' ') --from;
        if (from == cursor) return false;
        text.erase(from, cursor - from);
        cursor = from;
        return true;
      }
      case toolkit::key_kind::left:
        cursor = previous_start(cursor);
        return false;
      case toolkit::key_kind::right:
        cursor = next_start(cursor);
        return false;
      case toolkit::key_kind::home:
        cursor = 0;
        return false;
      case toolkit::key_kind::end:
        cursor = text.size();
        return false;
      default:
        return false;
    }
  }
};

// Where the selection goes for a moving key; `found` matches are known.
std::size_t moved_selection(toolkit::key_kind kind, std::size_t selected, std::uint64_t found,
                            int page) {
  const std::size_t last = found == 0 ? 0 : static_cast<std::size_t>(found - 1);
  const std::size_t step = static_cast<std::size_t>(std::max(1, page));
  switch (kind) {
    case toolkit::key_kind::up:
      return selected == 0 ? 0 : selected - 1;
    case toolkit::key_kind::down:
      return std::min(last, selected + 1);
    case toolkit::key_kind::page_up:
      return selected < step ? 0 : selected - step;
    case toolkit::key_kind::page_down:
      return std::min(last, selected + step);
    default:
      return selected;
  }
}

}  // namespace

choice interact(toolkit::terminal& screen, search_session& session) {
  query_line query;
  std::size_t selected = 0;
  std::size_t top = 0;  // the match on the first row of paths
  std::optional<frame> shown;
  bool searching_changed = false;
  for (;;) {
    if (searching_changed) {
      session.search(query.text);
      selected = top = 0;
      searching_changed = false;
    }
    const toolkit::terminal_size size = screen.size();
    const session_status status = session.status();
    const auto rows = static_cast<std::size_t>(path_rows(size));
    if (status.found > 0 && selected >= status.found)
      selected = static_cast<std::size_t>(status.found - 1);
    if (selected < top) top = selected;
    if (rows > 0 && selected >= top + rows) top = selected - rows + 1;

    view_state state;
    state.query = query.text;
    state.cursor = query.cursor;
    state.found = status.found;
    state.complete = status.complete;
    state.entries = status.entries;
    state.bytes_read = status.bytes_read;
    state.loaded = status.loaded;
    state.size = size;
    state.selected = selected - top;
    for (const entry& match : session.matches(top, rows)) {
      state.paths.push_back(highlight_range(match.path, query.text, session.unicode()));
    }
    frame next = make_frame(state);
    if (!shown || shown->rows != next.rows || shown->cursor_column != next.cursor_column) {
      if (!screen.write(draw(shown ? &*shown : nullptr, next))) return choice{};
      shown = std::move(next);
    }

    // Every key that is already waiting is taken before the next search.
    int timeout = status.complete && status.loaded ? -1 : busy_redraw_ms;
    for (;;) {
      const toolkit::terminal_event event = screen.next_event(timeout);
      if (event.what == toolkit::terminal_event::kind::timeout) break;
      if (event.what == toolkit::terminal_event::kind::closed) return choice{};
      if (event.what == toolkit::terminal_event::kind::resize) {
        shown.reset();
        break;
      }
      const toolkit::key_kind kind = event.key.kind;
      if (kind == toolkit::key_kind::escape || kind == toolkit::key_kind::interrupt)
        return choice{};
      if (kind == toolkit::key_kind::enter) return choice{true, query.text, selected};
      if (query.edit(event.key)) searching_changed = true;
      selected = moved_selection(kind, selected, session.status().found, static_cast<int>(rows));
      timeout = 0;
    }
  }
}

void show_and_wait(toolkit::terminal& screen, const std::string& message) {
  if (!screen.write("\x1b[H\x1b[2J" + message + "\x1b[?25h")) return;
  for (;;) {
    const toolkit::terminal_event event = screen.next_event(-1);
    if (event.what == toolkit::terminal_event::kind::closed) return;
    if (event.what != toolkit::terminal_event::kind::key) continue;
    const toolkit::key_kind kind = event.key.kind;
    if (kind == toolkit::key_kind::enter || kind == toolkit::key_kind::escape ||
        kind == toolkit::key_kind::interrupt) {
      return;
    }
  }
}

}  // namespace finder
