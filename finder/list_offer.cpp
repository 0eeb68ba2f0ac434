#include "list_offer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <string_view>

#include "console/cut_text.h"
#include "console/terminal_text.h"
#include "engine/tree_list.h"
#include "keeper_start.h"
#include "text_width.h"

namespace finder {
namespace {

constexpr char clear_screen[] = "\x1b[0m\x1b[H\x1b[2J";
constexpr int progress_ms = 250;  // how often the listing's progress is drawn
constexpr char arranged_list[] = "file_arranged.txt";

// Where the lines end on the screen (raw mode: the cursor back, one row down).
constexpr char row_end[] = "\r\n";

enum class answer { go, keep, leave };

bool is_keep_key(const console::key& key) {
  return key.kind == console::key_kind::text && (key.text == "k" || key.text == "K");
}

// Shows `text` (again after a resize or a stop with Ctrl+Z) and waits for
// Enter (go when `enter_goes`, else leave), K (keep when `k_keeps`) or Esc,
// Ctrl+C or the terminal gone (leave).
answer show_and_ask(console::terminal& screen, const std::string& text, bool enter_goes,
                    bool k_keeps = false) {
  if (!screen.write(std::string(clear_screen) + text + "\x1b[?25h")) return answer::leave;
  for (;;) {
    const console::terminal_event event = screen.next_event(-1);
    if (event.what == console::terminal_event::kind::closed) return answer::leave;
    if (event.what == console::terminal_event::kind::resize)
      screen.write(std::string(clear_screen) + text + "\x1b[?25h");
    if (event.what != console::terminal_event::kind::key) continue;
    const console::key_kind kind = event.key.kind;
    if (kind == console::key_kind::enter) return enter_goes ? answer::go : answer::leave;
    if (k_keeps && is_keep_key(event.key)) return answer::keep;
    if (kind == console::key_kind::escape || kind == console::key_kind::interrupt)
      return answer::leave;
  }
}

// The names of `roots` as the offer shows them, as a terminal may be sent them.
std::string root_names(const std::vector<engine::list_root>& roots) {
  std::string names;
  for (const engine::list_root& root : roots)
    names += (names.empty() ? "" : " ") + console::terminal_text(root.written, true) + "\\";
  return names;
}

// The columns of the character that `character` begins with.
int first_character_width(std::string_view character) {
  char32_t code_point;
  next_code_point(character.data(), character.data() + character.size(), &code_point);
  return code_point_width(code_point);
}

// UTF-8 `text` in at most `columns` columns: its end after "..." when cut.
std::string fitted(const std::string& text, int columns) {
  if (text_width(text) <= columns) return text;
  return console::cut_front(text, columns - 3, first_character_width);
}

// The row `row` (from 0) of the screen rewritten with `text`, the rest of
// it blank (some consoles redraw an erased line wrongly).
std::string row_text(int row, const std::string& text, int columns) {
  std::string line = fitted(text, columns);
  line.append(static_cast<std::size_t>(std::max(0, columns - text_width(line))), ' ');
  return "\x1b[" + std::to_string(row + 1) + ";1H" + line;
}

// Lists `roots` into the lists of the current folder on a thread of its own
// while the screen shows its progress and Esc stops it. True when written;
// else the screen tells why and waits for a key.
bool make_lists(console::terminal& screen, const std::vector<engine::list_root>& roots) {
  std::atomic<bool> cancel{false};
  std::mutex progress_lock;
  engine::list_progress latest;
  engine::list_request request;
  request.roots = roots;
  request.cancel = &cancel;
  request.progress_interval_ms = progress_ms;
  request.on_progress = [&](const engine::list_progress& progress) {
    const std::lock_guard<std::mutex> hold(progress_lock);
    latest = progress;
  };
  std::future<engine::list_outcome> listing =
      std::async(std::launch::async, [&request] { return engine::list_trees(request); });

  const std::string heading = std::string(clear_screen) + "Listing " + root_names(roots) +
                              " into file.txt and file_arranged.txt." + row_end + "Esc stops." +
                              "\x1b[?25l";
  screen.write(heading);
  while (listing.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    engine::list_progress now;
    {
      const std::lock_guard<std::mutex> hold(progress_lock);
      now = latest;
    }
    const int columns = screen.size().columns;
    screen.write(
        row_text(3,
                 std::to_string(now.folders) + " folders, " + std::to_string(now.files) + " files",
                 columns) +
        row_text(4,
                 "reading " + fitted(console::terminal_text(now.current_folder, true), columns - 8),
                 columns));
    const console::terminal_event event = screen.next_event(progress_ms);
    const bool leave = event.what == console::terminal_event::kind::closed ||
                       (event.what == console::terminal_event::kind::key &&
                        (event.key.kind == console::key_kind::escape ||
                         event.key.kind == console::key_kind::interrupt));
    if (leave) cancel = true;
    if (event.what == console::terminal_event::kind::resize) screen.write(heading);
  }
  const engine::list_outcome outcome = listing.get();
  if (outcome.written) return true;
  const std::string why = outcome.interrupted ? "Stopped: no list was written."
                                              : "The lists couldn't be made: " +
                                                    console::terminal_text(outcome.error, true);
  // Unless the old lists were kept, the error tells what is on disk.
  const std::string kept =
      outcome.old_lists_kept
          ? "Any file.txt and file_arranged.txt here were left as they were." + std::string(row_end)
          : std::string();
  show_and_ask(screen, why + row_end + kept + "Esc leaves.",
               /*enter_goes=*/false);
  return false;
}

// True when the arranged list is in place: a keeper puts it there whole.
bool list_in_place() {
  std::error_code error;
  return std::filesystem::is_regular_file(arranged_list, error);
}

// Waits while the started `keeper` makes its first lists of `roots`: true
// once the arranged list is in place; false on Esc (the keeper goes on) or
// when the keeper ended without it (the screen then says so and waits).
bool wait_for_keeper(console::terminal& screen, const keeper_process& keeper,
                     const std::vector<engine::list_root>& roots) {
  const std::string text = std::string(clear_screen) + "lister --watch is listing " +
                           root_names(roots) + " in its own window; the search" + row_end +
                           "starts when the lists are written. Esc leaves; the keeper goes on." +
                           "\x1b[?25l";
  screen.write(text);
  for (;;) {
    if (list_in_place()) return true;
    if (!keeper.running()) break;
    const console::terminal_event event = screen.next_event(progress_ms);
    if (event.what == console::terminal_event::kind::closed) return false;
    if (event.what == console::terminal_event::kind::resize) screen.write(text);
    if (event.what == console::terminal_event::kind::key &&
        (event.key.kind == console::key_kind::escape ||
         event.key.kind == console::key_kind::interrupt))
      return false;
  }
  if (list_in_place()) return true;
  show_and_ask(screen,
               std::string("lister --watch ended before it wrote the lists: they could not be "
                           "made.") +
                   row_end + "Its window told why. Esc leaves.",
               /*enter_goes=*/false);
  return false;
}

// What the offer says of K: the keeper it starts, or why there is none.
std::string keeper_offer(const std::string& lister, const std::string& not_started) {
  if (!not_started.empty())
    return std::string(row_end) +
           "lister --watch could not be started: " + console::terminal_text(not_started, true) +
           " Enter still lists them here.";
  if (lister.empty())
    return std::string(row_end) +
           "(lister.exe is not beside finder.exe: no keeper can be started from here.)";
  return std::string(row_end) + "Press K to list them and keep them current: lister --watch" +
         row_end + "starts in a window of its own and goes on after the finder.";
}

}  // namespace

bool offer_lists(console::terminal& screen, const std::string& missing,
                 const std::vector<engine::list_root>& roots) {
  std::string text = missing + row_end + row_end;
  if (roots.empty()) {
    text += std::string("There is no list here yet. lister makes both lists in this folder from") +
            row_end + "folders given with the Windows names they stand for, e.g. for the drive" +
            row_end + "C: of WSL:" + row_end + row_end + "    lister /mnt/c=C:\\" + row_end +
            row_end + "then start finder again (lister --help tells more; lister --watch" +
            row_end + "also keeps them current). Esc leaves.";
    show_and_ask(screen, text, /*enter_goes=*/false);
    return false;
  }
  text += std::string("There is no list here yet. Press Enter to list every fixed drive (") +
          root_names(roots) + ")" + row_end +
          "into file.txt and file_arranged.txt in this folder, as lister does; the" + row_end +
          "search starts when they are written. Esc leaves." + row_end;
  const std::string lister = lister_beside_finder();
  std::string not_started;
  for (;;) {
    const bool k_keeps = !lister.empty() && not_started.empty();
    const answer chosen = show_and_ask(screen, text + keeper_offer(lister, not_started),
                                       /*enter_goes=*/true, k_keeps);
    if (chosen == answer::leave) return false;
    if (chosen == answer::go) return make_lists(screen, roots);
    keeper_process keeper;
    if (keeper.start(lister, roots, &not_started)) return wait_for_keeper(screen, keeper, roots);
  }
}

std::vector<engine::list_root> roots_to_offer() {
  const char* asked = std::getenv("FINDER_LIST_ROOT");
  if (asked == nullptr || *asked == '\0') return engine::fixed_drive_roots();
  std::string folder = asked;
  std::string name = folder;
  const std::size_t equals = folder.find('=');
  if (equals != std::string::npos) {
    name = folder.substr(equals + 1);
    folder.resize(equals);
  }
  while (name.size() > 1 && (name.back() == '\\' || name.back() == '/')) name.pop_back();
  return {{folder, name}};
}

}  // namespace finder
