/*
 * Turns a key that acts on a path into one call on the opener and one line of text to show.
 * act_on_selected reads a single match from the session, asks whether its path may be handed over,
 * and passes it on only when no refusal comes back.
 */
#include "actions.h"

#include <vector>

namespace finder {

bool is_path_action(console::key_kind kind) {
  return kind == console::key_kind::open_file || kind == console::key_kind::open_folder ||
         kind == console::key_kind::copy_path;
}

std::string act_on_selected(console::key_kind kind, const search_session& session,
                            std::uint64_t selected, console::opener& opener) {
  const std::uint64_t found = session.status().found;
  if (found == 0) return "No path is selected.";
  // With found 3 and selected 7 this asks for match 2; the zero check above keeps found - 1 from
  // wrapping.
  const std::vector<entry> match = session.matches(selected < found ? selected : found - 1, 1);
  if (match.empty()) return "No path is selected.";
  const console::held_path path{match[0].path, session.unicode()};
  switch (kind) {
    case console::key_kind::open_file:
    case console::key_kind::open_folder: {
      const std::string refusal = console::refusal_to_open(path);
      if (!refusal.empty()) return refusal;
      return kind == console::key_kind::open_file ? opener.open_file(path).message
                                                  : opener.open_folder(path).message;
    }
    case console::key_kind::copy_path: {
      const std::string refusal = console::refusal_to_copy(path);
      return refusal.empty() ? opener.copy_path(path).message : refusal;
    }
    default:
      return "";
  }
}

}  // namespace finder
