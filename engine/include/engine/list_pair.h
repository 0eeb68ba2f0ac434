// Putting a new source list and its arranged list in the place of the old
// pair as one: both replaced, or the old pair kept, so that line i of the
// arranged list always belongs to line i of the source list.
#ifndef ENGINE_LIST_PAIR_H_
#define ENGINE_LIST_PAIR_H_

#include <string>

namespace engine {

// The files of a pair being replaced, named after the lists' paths.
struct list_pair_paths {
  std::string list;      // the source list, e.g. "file.txt"
  std::string arranged;  // the arranged list, e.g. "file_arranged.txt"

  // The new lists, complete, before they take the old ones' place.
  std::string new_list() const { return list + ".partial"; }
  std::string new_arranged() const { return arranged + ".partial"; }
  // The old arranged list, kept while the new pair goes in.
  std::string old_arranged() const { return arranged + ".old"; }
};

// What is on disk after replace_list_pair.
enum class pair_outcome {
  replaced,  // the new pair; nothing else left behind
  old_kept,  // the old pair as it was; the new lists taken away
  mixed,     // neither pair whole, when the old arranged list could not be
             // put back: the message tells which file is where
};

// What replace_list_pair asks of the system: replace_file and link_file
// (file_replace.h), or stand-ins that fail on purpose in tests.
struct file_moves {
  bool (*replace)(const char* from, const char* to);
  bool (*link)(const char* path, const char* link_path);
};

// The system's own moves.
file_moves system_file_moves();

// Puts new_list() and new_arranged() (complete and on the disk) in the place
// of the pair. The arranged list goes first, as readers hold it open most;
// the old one is kept at old_arranged() (a second name where the file system
// has them) until the source list is in place too, and is put back when the
// source list cannot be replaced. Unless the pair was replaced, *message
// tells why, and for a mixed pair also what is on disk, for the user.
// Example: old pair (a, b), new pair (A, B), the source list held by a
// program: => old_kept, files (a, b), new_list() and new_arranged() gone.
pair_outcome replace_list_pair(const list_pair_paths& paths, const file_moves& moves,
                               std::string* message);

}  // namespace engine

#endif  // ENGINE_LIST_PAIR_H_
