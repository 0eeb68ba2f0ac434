// The finder's conversation with the user: keys in, frames out, until the
// user takes a query with Enter or leaves.
#ifndef FINDER_INTERACTION_H_
#define FINDER_INTERACTION_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/opener.h"
#include "console/terminal.h"
#include "session.h"

namespace finder {

struct choice {
  bool taken = false;  // Enter; false for Esc, Ctrl+C, or a terminal that went away
  std::string query;
  // The selected match, counted from the first; it may lie past the last
  // match of the query when a move came before its count was known.
  std::uint64_t selected = 0;
};

// Shows the session's matches on `screen` and edits the query with each key
// until the user ends it; Ctrl+O, Ctrl+F and Ctrl+Y act on the selected path
// through `opener` and the count line tells how it went.
choice interact(console::terminal& screen, search_session& session, console::opener& opener);

// Shows `message` on `screen` and waits for Enter (or Esc, Ctrl+C).
void show_and_wait(console::terminal& screen, const std::string& message);

}  // namespace finder

#endif  // FINDER_INTERACTION_H_
