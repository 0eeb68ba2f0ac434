#include "actions.h"

#include <vector>

namespace finder {

bool is_path_action(toolkit::key_kind kind) {
  return kind == toolkit::key_kind::open_file || kind == toolkit::key_kind::open_folder ||
         kind == toolkit::key_kind::copy_path;
}

std::string act_on_selected(toolkit::key_kind kind, const search_session& session,
                            std::uint64_t selected, toolkit::opener& opener) {
  const std::uint64_t found = session.status().found;
  if (found == 0) return "No path is selected.";
  const std::vector<entry> match = session.matches(selected < found ? selected : found - 1, 1);
  if (match.empty()) return "No path is selected.";
  const toolkit::held_path path{match[0].path, session.unicode()};
  switch (kind) {
    case toolkit::key_kind::open_file:
    case toolkit::key_kind::open_folder: {
      const std::string refusal = toolkit::refusal_to_open(path);
      if (!refusal.empty()) return refusal;
      return kind == toolkit::key_kind::open_file ? opener.open_file(path).message
                                                  : opener.open_folder(path).message;
    }
    case toolkit::key_kind::copy_path: {
      const std::string refusal = toolkit::refusal_to_copy(path);
      return refusal.empty() ? opener.copy_path(path).message : refusal;
    }
    default:
      return "";
  }
}

}  // namespace finder
