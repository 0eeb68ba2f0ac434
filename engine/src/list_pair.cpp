// The source list and the arranged list put in place as a pair.
#include "engine/list_pair.h"

#include <sys/stat.h>

#include <cstdio>

#include "engine/file_replace.h"

namespace engine {
namespace {

bool exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

bool is_folder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Takes `path` away; true when it is gone.
bool remove_file(const std::string& path) {
  return std::remove(path.c_str()) == 0 || !exists(path);
}

}  // namespace

file_moves system_file_moves() { return {replace_file, link_file}; }

pair_outcome replace_list_pair(const list_pair_paths& paths, const file_moves& moves,
                               std::string* message) {
  const std::string old_arranged = paths.old_arranged();
  const std::string not_replaced = "the new lists couldn't replace the old ones.";
  const auto give_up = [&] {
    remove_file(paths.new_list());
    remove_file(paths.new_arranged());
    *message = not_replaced;
    return pair_outcome::old_kept;
  };
  // A folder in a list's place is never moved nor replaced.
  if (is_folder(paths.arranged) || is_folder(paths.list)) return give_up();
  remove_file(old_arranged);
  // The old arranged list under a second name; where the file system has no
  // such names it moves there, and the name is empty for a moment.
  const bool had_arranged = exists(paths.arranged);
  bool moved_away = false;
  if (had_arranged && !moves.link(paths.arranged.c_str(), old_arranged.c_str())) {
    if (!moves.replace(paths.arranged.c_str(), old_arranged.c_str())) return give_up();
    moved_away = true;
  }
  // The old arranged list back in its place, or none where there was none.
  const auto put_back = [&] {
    if (!had_arranged) return remove_file(paths.arranged);
    return moves.replace(old_arranged.c_str(), paths.arranged.c_str());
  };
  if (!moves.replace(paths.new_arranged().c_str(), paths.arranged.c_str())) {
    if (moved_away && !put_back()) {
      *message = not_replaced + " " + paths.list + " was left as it was; the previous " +
                 paths.arranged + " is now named " + old_arranged + ".";
      remove_file(paths.new_list());
      remove_file(paths.new_arranged());
      return pair_outcome::mixed;
    }
    remove_file(old_arranged);
    return give_up();
  }
  if (!moves.replace(paths.new_list().c_str(), paths.list.c_str())) {
    if (put_back()) return give_up();
    const std::string previous_arranged =
        had_arranged ? "the previous arranged list is " + old_arranged : "there was none before";
    *message = not_replaced + " " + paths.arranged + " is the new arranged list but " + paths.list +
               " the previous source list (the new one is " + paths.new_list() + ", " +
               previous_arranged + "): run lister again.";
    return pair_outcome::mixed;
  }
  remove_file(old_arranged);
  return pair_outcome::replaced;
}

}  // namespace engine
