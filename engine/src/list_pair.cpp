// The source list, the arranged list and its details put in place as one.
#include "engine/list_pair.h"

#include <sys/stat.h>

#include <cstdio>

#include "engine/file_replace.h"

namespace engine {

std::string beside_arranged_list(const std::string& arranged_path, const char* ending) {
  const std::string suffix = ".txt";
  const bool ends_in_txt =
      arranged_path.size() >= suffix.size() &&
      arranged_path.compare(arranged_path.size() - suffix.size(), suffix.size(), suffix) == 0;
  return (ends_in_txt ? arranged_path.substr(0, arranged_path.size() - suffix.size())
                      : arranged_path) +
         ending;
}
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

// A file of the old set kept under a second name while the new one takes
// its place, so that it can be put back.
struct kept_file {
  std::string path;
  std::string old_path;
  bool had = false;         // there was a file at `path`
  bool moved_away = false;  // it left `path` for `old_path`, which is empty meanwhile
  bool replaced = false;    // the new file took its place
};

// Gives the file at `path` its second name; where the file system has no
// such names it moves there, and `path` is empty for a moment. False when
// it could do neither: the file stays as it was.
bool keep(kept_file* file, const file_moves& moves) {
  remove_file(file->old_path);
  file->had = exists(file->path);
  if (!file->had || moves.link(file->path.c_str(), file->old_path.c_str())) return true;
  if (!moves.replace(file->path.c_str(), file->old_path.c_str())) return false;
  file->moved_away = true;
  return true;
}

// The kept file back in its place, or none where there was none.
bool put_back(const kept_file& file, const file_moves& moves) {
  if (!file.replaced && !file.moved_away) {
    // Still in its place: only its second name goes (a rename onto another
    // name of the same file would do nothing).
    remove_file(file.old_path);
    return true;
  }
  if (!file.had) return remove_file(file.path);
  return moves.replace(file.old_path.c_str(), file.path.c_str());
}

}  // namespace

file_moves system_file_moves() { return {replace_file, link_file}; }

pair_outcome replace_list_pair(const list_pair_paths& paths, const file_moves& moves,
                               std::string* message) {
  const std::string not_replaced = "the new lists couldn't replace the old ones.";
  kept_file arranged{paths.arranged, paths.old_arranged()};
  kept_file details{paths.details, paths.old_details()};
  // Old details that cannot come back are taken away: none is better than
  // another list's.
  const auto put_back_details = [&] {
    if (!put_back(details, moves)) remove_file(paths.details);
  };
  const auto give_up = [&] {
    remove_file(paths.new_list());
    remove_file(paths.new_arranged());
    remove_file(paths.new_details());
    remove_file(arranged.old_path);
    *message = not_replaced;
    return pair_outcome::old_kept;
  };
  // A folder in a file's place is never moved nor replaced.
  if (is_folder(paths.arranged) || is_folder(paths.list) || is_folder(paths.details)) {
    return give_up();
  }
  if (!keep(&details, moves)) return give_up();
  if (!keep(&arranged, moves)) {
    put_back_details();
    return give_up();
  }
  arranged.replaced = moves.replace(paths.new_arranged().c_str(), paths.arranged.c_str());
  if (!arranged.replaced) {
    if (arranged.moved_away && !put_back(arranged, moves)) {
      *message = not_replaced + " " + paths.list + " was left as it was; the previous " +
                 paths.arranged + " is now named " + arranged.old_path + ".";
      remove_file(paths.new_list());
      remove_file(paths.new_arranged());
      remove_file(paths.new_details());
      put_back_details();
      return pair_outcome::mixed;
    }
    put_back_details();
    return give_up();
  }
  details.replaced = moves.replace(paths.new_details().c_str(), paths.details.c_str());
  const bool all_replaced =
      details.replaced && moves.replace(paths.new_list().c_str(), paths.list.c_str());
  if (!all_replaced) {
    if (put_back(arranged, moves)) {
      put_back_details();
      return give_up();
    }
    const std::string previous_arranged = arranged.had
                                              ? "the previous arranged list is " + arranged.old_path
                                              : "there was none before";
    *message = not_replaced + " " + paths.arranged + " is the new arranged list but " + paths.list +
               " the previous source list (the new one is " + paths.new_list() + ", " +
               previous_arranged + "): run lister again.";
    remove_file(paths.new_details());
    return pair_outcome::mixed;
  }
  remove_file(arranged.old_path);
  remove_file(details.old_path);
  return pair_outcome::replaced;
}

}  // namespace engine
