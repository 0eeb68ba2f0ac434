#include "interaction.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "actions.h"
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
  bool edit(const console::key& pressed) {
    switch (pressed.kind) {
      case console::key_kind::text:
        text.insert(cursor, pressed.text);
        cursor += pressed.text.size();
        return true;
      case console::key_kind::backspace: {
        if (cursor == 0) return false;
        const std::size_t from = previous_start(cursor);
        text.erase(from, cursor - from);
        cursor = from;
        return true;
      }
      case console::key_kind::delete_forward: {
        if (cursor == text.size()) return false;
        text.erase(cursor, next_start(cursor) - cursor);
        return true;
      }
      case console::key_kind::clear_line:
        if (text.empty()) return false;
        text.clear();
        cursor = 0;
        return true;
      case console::key_kind::delete_word: {
        std::size_t from = cursor;
        while (from > 0 && text[from - 1] == ' ') --from;
        while (from > 0 && text[from - 1] != ' ') --from;
        if (from == cursor) return false;
        text.erase(from, cursor - from);
        cursor = from;
        return true;
      }
      case console::key_kind::left:
        cursor = previous_start(cursor);
        return false;
      case console::key_kind::right:
        cursor = next_start(cursor);
        return false;
      case console::key_kind::home:
        cursor = 0;
        return false;
      case console::key_kind::end:
        cursor = text.size();
        return false;
      default:
        return false;
    }
  }
};

// How often the view looks whether the list on disk changed, and how often
// whether the new list read meanwhile is ready to be swapped in.
constexpr int list_watch_ms = 500;
constexpr int new_list_watch_ms = 100;
// How often it reads what a keeper logged of the changes to the list.
constexpr int changes_watch_ms = 250;

// How far the matches of a new list are looked through for the path that
// was selected in the old one.
constexpr std::size_t selection_search_limit = 4096;

// Where the selection goes once a new list is swapped in: on the path that
// was selected where it is among the first matches, else the first row.
std::uint64_t selection_on_new_list(const search_session& session, const std::string& path) {
  if (path.empty()) return 0;
  const std::vector<entry> first = session.matches(0, selection_search_limit);
  for (std::size_t at = 0; at < first.size(); ++at) {
    if (first[at].path == path) return at;
  }
  return 0;
}

// Where the selection goes once the changes a keeper logged are applied
// and searched: on the path that was selected, looked for among the matches
// around the row it was on, else that row.
std::uint64_t selection_after_changes(const search_session& session, const std::string& path,
                                      std::uint64_t row) {
  const std::uint64_t first =
      row > selection_search_limit / 2 ? row - selection_search_limit / 2 : 0;
  const std::vector<entry> around = session.matches(first, selection_search_limit);
  for (std::size_t at = 0; at < around.size(); ++at) {
    if (around[at].path == path) return first + at;
  }
  return row;
}

// How many seconds ago the list shown was written; -1 when unknown.
std::int64_t list_age_seconds(const session_status& status) {
  if (!status.written_known) return -1;
  const auto age = std::filesystem::file_time_type::clock::now() - status.written;
  return std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(age).count());
}

// Where the selection goes for a moving key. `found` matches are known, and
// they are all when `complete`; else the selection may go past them, and it
// is brought back once the count is known.
std::uint64_t moved_selection(console::key_kind kind, std::uint64_t selected, std::uint64_t found,
                              bool complete, int page) {
  const std::uint64_t last = !complete ? UINT64_MAX : found == 0 ? 0 : found - 1;
  const auto step = static_cast<std::uint64_t>(std::max(1, page));
  switch (kind) {
    case console::key_kind::up:
      return selected == 0 ? 0 : selected - 1;
    case console::key_kind::down:
      return std::min(last, selected + 1);
    case console::key_kind::page_up:
      return selected < step ? 0 : selected - step;
    case console::key_kind::page_down:
      return std::min(last, selected + step);
    default:
      return selected;
  }
}

// The order a sorting key asks for, from `now`: its own order, or the same
// reversed when it is the one shown; F9 the list's own.
std::optional<engine::entry_order> ordered_by_key(console::key_kind kind, engine::entry_order now) {
  engine::order_by by;
  switch (kind) {
    case console::key_kind::sort_by_name:
      by = engine::order_by::name;
      break;
    case console::key_kind::sort_by_size:
      by = engine::order_by::size;
      break;
    case console::key_kind::sort_by_date:
      by = engine::order_by::date;
      break;
    case console::key_kind::list_order:
      return engine::entry_order{};
    default:
      return std::nullopt;
  }
  return engine::entry_order{by, now.by == by && !now.reversed};
}

}  // namespace

choice interact(console::terminal& screen, search_session& session, console::opener& opener) {
  query_line query;
  std::uint64_t selected = 0;
  std::uint64_t top = 0;  // the match on the first row of paths
  std::optional<frame> shown;
  auto last_look = std::chrono::steady_clock::now();
  auto last_changes_look = last_look;
  // The path selected when changes were applied, kept selected once their
  // search ends unless a key comes first; and the row it was on.
  std::string kept_path;
  std::uint64_t kept_row = 0;
  std::string notice;  // how the last action on a path went, until the next key
  for (;;) {
    const console::terminal_size size = screen.size();
    const session_status status = session.status();
    if (!kept_path.empty() && (status.complete || !status.stopped_searching.empty())) {
      selected = selection_after_changes(session, kept_path, kept_row);
      kept_path.clear();
    }
    const auto rows = static_cast<std::uint64_t>(path_rows(size));
    if (status.complete && selected >= status.found)
      selected = status.found == 0 ? 0 : status.found - 1;
    // Past the matches found so far, the last of them shows as selected.
    const std::uint64_t shown_selected =
        status.found > 0 && selected >= status.found ? status.found - 1 : selected;
    if (shown_selected < top) top = shown_selected;
    if (rows > 0 && shown_selected >= top + rows) top = shown_selected - rows + 1;

    view_state state;
    state.query = query.text;
    state.cursor = query.cursor;
    state.found = status.found;
    state.complete = status.complete;
    state.entries = status.entries;
    state.bytes_read = status.bytes_read;
    state.loaded = status.loaded;
    state.list_note = status.list_note;
    state.reading_new = status.reading_new;
    state.list_age_seconds = list_age_seconds(status);
    state.kept_current = status.kept_current;
    state.stopped_reading = status.stopped_reading;
    state.stopped_searching = status.stopped_searching;
    state.notice = notice;
    state.order = session.order();
    state.details = status.details;
    state.no_details = status.no_details;
    state.query_problem = status.query_problem;
    state.size = size;
    state.selected = static_cast<std::size_t>(shown_selected - top);
    const std::vector<entry> matches = session.matches(top, static_cast<std::size_t>(rows));
    for (const entry& match : matches) state.paths.push_back(path_with_match(match));
    state.unicode = session.unicode();
    frame next = make_frame(state);
    if (!shown || shown->rows != next.rows || shown->cursor_column != next.cursor_column) {
      if (!screen.write(draw(shown ? &*shown : nullptr, next))) return choice{};
      shown = std::move(next);
    }

    // Every key that is already waiting is taken before the next frame. The
    // edits among them change the query alone, and one search for it starts
    // after the last (a paste is one search, not one per character); a key
    // of any other kind (a move, Enter, an action on a path) first starts
    // the search for the query as it stands, so that it acts on its answer.
    const bool ended = status.complete || !status.stopped_searching.empty();
    const bool busy = !(ended && status.loaded);
    const int watch_ms = status.reading_new ? new_list_watch_ms : list_watch_ms;
    int timeout = busy ? busy_redraw_ms : std::min(watch_ms, changes_watch_ms);
    bool edited = false;  // the query changed since its last search started
    const auto search_edited = [&] {
      if (edited) session.search(query.text);
      edited = false;
    };
    for (;;) {
      const console::terminal_event event = screen.next_event(timeout);
      if (event.what == console::terminal_event::kind::timeout) break;
      if (event.what == console::terminal_event::kind::closed) return choice{};
      if (event.what == console::terminal_event::kind::resize) {
        shown.reset();
        break;
      }
      const console::key_kind kind = event.key.kind;
      if (kind == console::key_kind::escape || kind == console::key_kind::interrupt)
        return choice{};
      timeout = 0;
      notice.clear();
      kept_path.clear();
      if (query.edit(event.key)) {
        edited = true;
        selected = top = 0;
        continue;
      }
      search_edited();
      if (kind == console::key_kind::enter) return choice{true, query.text, selected};
      if (is_path_action(kind)) {
        notice = act_on_selected(kind, session, selected, opener);
      } else if (const std::optional<engine::entry_order> order =
                     ordered_by_key(kind, session.order())) {
        session.set_order(*order);
        selected = top = 0;
      } else if (kind == console::key_kind::reload) {
        session.reload();
        session.search(query.text);
        selected = top = 0;
      }
      const session_status now = session.status();
      selected = moved_selection(kind, selected, now.found, now.complete, static_cast<int>(rows));
    }
    search_edited();
    const auto now = std::chrono::steady_clock::now();
    const bool changes_due = now - last_changes_look >= std::chrono::milliseconds(changes_watch_ms);
    const bool list_due = now - last_look >= std::chrono::milliseconds(watch_ms);
    if (!changes_due && !list_due) continue;
    // The views of the matches end with changes applied or a new list
    // swapped in: the selected path is copied before.
    const std::string selected_path =
        state.selected < matches.size() ? std::string(matches[state.selected].path) : std::string();
    if (changes_due) {
      last_changes_look = now;
      // A key taken since the frame may have moved the selection off that path.
      const bool keyed = timeout == 0;
      if (session.follow_changes() && !keyed && !selected_path.empty()) {
        kept_path = selected_path;
        kept_row = selected;
      }
    }
    if (!list_due) continue;
    last_look = now;
    if (session.follow()) {
      selected = selection_on_new_list(session, selected_path);
      top = 0;
    }
  }
}
void show_and_wait(console::terminal& screen, const std::string& message) {
  if (!screen.write("\x1b[H\x1b[2J" + message + "\x1b[?25h")) return;
  for (;;) {
    const console::terminal_event event = screen.next_event(-1);
    if (event.what == console::terminal_event::kind::closed) return;
    if (event.what != console::terminal_event::kind::key) continue;
    const console::key_kind kind = event.key.kind;
    if (kind == console::key_kind::enter || kind == console::key_kind::escape ||
        kind == console::key_kind::interrupt) {
      return;
    }
  }
}

}  // namespace finder
