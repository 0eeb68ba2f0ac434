// Putting a new source list, its arranged list and the arranged list's
// details file in the place of the old ones as one: all replaced, or the
// old ones kept, so that line i of the arranged list always belongs to line
// i of the source list, and the details beside the arranged list are its
// own or none.
#ifndef ENGINE_LIST_PAIR_H_
#define ENGINE_LIST_PAIR_H_

#include <string>

namespace engine {

// A file kept beside the arranged list at `arranged_path`, named after it:
// its name with a last ".txt" taken off, then `ending`.
// Example: beside_arranged_list("file_arranged.txt", ".lock") => "file_arranged.lock"
std::string beside_arranged_list(const std::string& arranged_path, const char* ending);

// The files of a pair being replaced, named after the lists' paths.
struct list_pair_paths {
  std::string list;      // the source list, e.g. "file.txt"
  std::string arranged;  // the arranged list, e.g. "file_arranged.txt"
  std::string details;   // its details, e.g. "file_arranged.details" (details_file.h)

  // The new files, complete, before they take the old ones' place.
  std::string new_list() const { return list + ".partial"; }
  std::string new_arranged() const { return arranged + ".partial"; }
  std::string new_details() const { return details + ".partial"; }
  // The old arranged list and details, kept while the new ones go in.
  std::string old_arranged() const { return arranged + ".old"; }
  std::string old_details() const { return details + ".old"; }
};

// What is on disk after replace_list_pair.
enum class pair_outcome {
  replaced,  // the new files; nothing else left behind
  old_kept,  // the old lists as they were; the new files taken away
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

// Puts new_list(), new_arranged() and new_details() (complete and on the
// disk) in the place of the old ones. The arranged list goes first, as
// readers hold it open most, then its details, then the source list; the
// old arranged list and details are kept at old_arranged() and
// old_details() (second names where the file system has them) until the
// source list is in place too, and are put back when a later file cannot
// be replaced. Unless all were replaced, *message tells why, and for a mixed
// pair also what is on disk, for the user. Details that cannot be put back
// are taken away (a reader finds none rather than another list's).
// Example: old files (a, b, c), new files (A, B, C), the source list held by
// a program: => old_kept, files (a, b, c), the new files gone.
pair_outcome replace_list_pair(const list_pair_paths& paths, const file_moves& moves,
                               std::string* message);

}  // namespace engine

#endif  // ENGINE_LIST_PAIR_H_
