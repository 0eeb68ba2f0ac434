// What the lister tells of a listing, whether it lists once or keeps the
// lists: its progress line, its summary, the folders it could not read.
#ifndef LISTER_LISTING_REPORT_H_
#define LISTER_LISTING_REPORT_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/tree_list.h"

namespace lister {

constexpr char skipped_path[] = "lister_skipped.txt";
constexpr std::size_t status_width = 79;  // columns of a progress line
constexpr char lists_kept[] =
    " The previous file.txt and file_arranged.txt were left as they were.";

std::string progress_line(const engine::list_progress& progress, double seconds);

// A message that names a folder, as standard error may take it: on a
// terminal, with no character in it that would act on the terminal.
std::string shown_message(const std::string& text);

// Erases a progress line.
void clear_status();

// Writes the paths of the folders that could not be read, one a line, as the
// lists are written; or takes away an old such file when there are none.
bool write_skipped(const std::vector<std::string>& folders);

// "1 file", "2 files".
std::string counted(std::uint64_t count, const char* noun);

// Shows the progress of `listing`, started at `start`, on a terminal.
void show_progress(engine::list_request* listing, std::chrono::steady_clock::time_point start);

// Tells how a listing started at `start` ended: why the lists were not
// written, or the folders it could not read (written to skipped_path) and
// its summary. True when the lists were written.
bool report_listing(const engine::list_outcome& outcome,
                    std::chrono::steady_clock::time_point start);

// The line that tells what a listing wrote, with its line break.
std::string summary(const engine::list_outcome& outcome, double seconds);

}  // namespace lister

#endif  // LISTER_LISTING_REPORT_H_
