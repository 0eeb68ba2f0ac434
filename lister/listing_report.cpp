// What the lister tells of a listing.
#include "listing_report.h"

#include <cstdio>

#include "console/cut_text.h"
#include "console/status_line.h"
#include "console/terminal_text.h"
#include "engine/output.h"
#include "toolkit/decode.h"

namespace lister {
namespace {

// The last characters of UTF-8 `text`, at most `count` of them, after "..."
// when some were cut.
std::string tail(const std::string& text, std::size_t count) {
  const int room = static_cast<int>(count);
  if (console::text_room(text, console::one_per_character) <= room) return text;
  return console::cut_front(text, room, console::one_per_character);
}

}  // namespace

std::string progress_line(const engine::list_progress& progress, double seconds) {
  const auto rate = static_cast<unsigned long long>(seconds > 0 ? progress.files / seconds : 0);
  std::string line = std::to_string(progress.folders) + " folders, " +
                     std::to_string(progress.files) + " files, " + std::to_string(rate) +
                     " files/s, reading ";
  const std::size_t room = line.size() < status_width - 10 ? status_width - 3 - line.size() : 10;
  line += tail(console::terminal_text(progress.current_folder, /*unicode=*/true), room);
  return line;
}

// A message that names a folder, as standard error may take it: on a
// terminal, with no character in it that would act on the terminal.
std::string shown_message(const std::string& text) {
  return console::status_is_terminal() ? console::terminal_text(text, /*unicode=*/true) : text;
}

// Erases a progress line of `width` columns.
void clear_status() { console::write_status("\r" + std::string(status_width, ' ') + "\r"); }

// Writes the paths of the folders that could not be read, one a line, as the
// lists are written; or takes away an old such file when there are none.
bool write_skipped(const std::vector<std::string>& folders) {
  if (folders.empty()) {
    std::remove(skipped_path);
    return true;
  }
  std::FILE* file = engine::open_output_file(skipped_path);
  if (file == nullptr) return false;
  std::string text(toolkit::utf8_mark);
  for (const std::string& folder : folders) text.append(folder).append(engine::line_end);
  const bool written = engine::write_piece(file, text.data(), text.size());
  return (std::fclose(file) == 0) && written;
}

// "1 file", "2 files".
std::string counted(std::uint64_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string summary(const engine::list_outcome& outcome, double seconds) {
  char time[32];
  std::snprintf(time, sizeof time, "%.1f", seconds);
  std::string line = "Listed " + counted(outcome.files, "file") + " and " +
                     counted(outcome.folders, "folder") +
                     " into file.txt and file_arranged.txt in " + time + " seconds.";
  if (!outcome.unreadable.empty()) {
    line += " " + counted(outcome.unreadable.size(), "folder") +
            " could not be read: their paths are in " + skipped_path + ".";
  }
  if (outcome.renamed != 0) {
    line += " " + counted(outcome.renamed, "name") +
            " with characters Windows forbids (\\ : * ? \" < > |) written with WSL's stand-ins "
            "(U+F000 plus the character).";
  }
  if (outcome.left_out != 0) {
    line += " " + counted(outcome.left_out, "name") + " with a line break left out.";
  }
  return line + "\n";
}

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

void show_progress(engine::list_request* listing, std::chrono::steady_clock::time_point start) {
  if (!console::status_is_terminal()) return;
  listing->on_progress = [start](const engine::list_progress& progress) {
    clear_status();
    console::write_status(progress_line(progress, seconds_since(start)));
  };
}

bool report_listing(const engine::list_outcome& outcome,
                    std::chrono::steady_clock::time_point start) {
  if (console::status_is_terminal()) clear_status();
  if (!outcome.written) {
    const std::string why = outcome.interrupted ? std::string("interrupted.") : outcome.error;
    console::write_status("lister: " + shown_message(why) +
                          (outcome.old_lists_kept ? lists_kept : "") + "\n");
    return false;
  }
  if (!write_skipped(outcome.unreadable)) {
    console::write_status(std::string("lister: ") + skipped_path + " couldn't be written.\n");
  }
  console::write_status(summary(outcome, seconds_since(start)));
  return true;
}

}  // namespace lister
