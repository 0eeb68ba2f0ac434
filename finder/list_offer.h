// The finder started where there is no list yet: it offers to make the
// lists there, on Windows at once from every fixed drive as the lister
// lists them, elsewhere by showing the lister command that makes them.
#ifndef FINDER_LIST_OFFER_H_
#define FINDER_LIST_OFFER_H_

#include <string>
#include <vector>

#include "console/terminal.h"
#include "engine/folder_reader.h"

namespace finder {

// Shows `missing` (the searcher's message for the missing list) and how to
// make the lists in the current folder, and waits for a key. With `roots`
// (on Windows the fixed drives), Enter lists them into file.txt and
// file_arranged.txt with the progress shown, Esc stopping the walk with the
// files left as they were; true when both lists were written. K (where a
// lister sits beside the finder) starts it as a keeper of `roots` instead
// (keeper_start.h), and waits for its lists: true once they are in place.
// Without roots it shows the lister command to run; Enter, Esc or Ctrl+C
// leaves.
bool offer_lists(console::terminal& screen, const std::string& missing,
                 const std::vector<engine::list_root>& roots);

// The folders the offer lists: every fixed drive (none off Windows). For
// tests, FINDER_LIST_ROOT=FOLDER or FOLDER=NAME (as lister takes them on
// Linux) stands for them, so that no test lists a whole drive.
std::vector<engine::list_root> roots_to_offer();

}  // namespace finder

#endif  // FINDER_LIST_OFFER_H_
