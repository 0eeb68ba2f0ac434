// What the finder does with the selected path while it stays open: Ctrl+O
// opens the file, Ctrl+F its folder, Ctrl+Y copies the path, each through a
// replaceable opener.
#ifndef FINDER_ACTIONS_H_
#define FINDER_ACTIONS_H_

#include <cstdint>
#include <string>

#include "console/keys.h"
#include "console/opener.h"
#include "session.h"

namespace finder {

// True for the keys that act on the selected path.
bool is_path_action(console::key_kind kind);

// Does what `kind` (a path action) asks with match `selected` of the
// session's matches found so far (the last of them when `selected` lies
// past them), through `opener`, and returns the line the view shows about
// it: the opener's answer, that no path is selected, or why the path is not
// handed over (refusal_to_open, refusal_to_copy).
// Example: act_on_selected(copy_path, session, 0, opener) => "Copied."
//          after opener.copy_path({"C:\\a & calc.exe", true})
std::string act_on_selected(console::key_kind kind, const search_session& session,
                            std::uint64_t selected, console::opener& opener);

}  // namespace finder

#endif  // FINDER_ACTIONS_H_
