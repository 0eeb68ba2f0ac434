// The change log beside the lists (file_arranged.txt ->
// file_arranged.changes): what a keeper (`lister --watch`) has seen change
// on the disk since it last wrote the lists, for running finders to show
// within a second, long before the lists are written again.
//
// Text, one record a line, each ended by "\n" (a "\r" before it is part of
// the line end). The first line ties the log to the arranged list it
// follows, as the details file does (details_file.h):
//   "lister changes 1 <list size> <list write time> <serial>"
// with the arranged list's byte size and last write time (ticks,
// entry_details.h) in decimal, and a serial that differs for every log a
// keeper starts. Then, in the order they happened:
//   "+<size_and_kind> <write time> <arranged line>"  an entry that is new,
//      or whose size or time changed: its line of the arranged list
//      ("NAME|PATH") and its details record's two numbers in decimal
//      (entry_details.h: bits 0-61 the size, bit 62 unknown, bit 63 a
//      folder)
//   "-<arranged line>"  an entry gone (deleted, or renamed or moved away:
//      the new name comes as a "+")
// A line not of these forms is skipped. A keeper starts a new log each time
// it has written the lists (the old one then no longer matches them), under
// a partial name put in place in one step, and appends to it whole records
// only; a reader reads only up to the last "\n".
#ifndef ENGINE_CHANGE_LOG_H_
#define ENGINE_CHANGE_LOG_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/entry_details.h"

namespace engine {

// The change log of the arranged list at `arranged_path`: its name with a
// last ".txt" taken off, then ".changes".
std::string change_log_path_for(const std::string& arranged_path);

struct logged_change {
  bool added = false;     // true: new, or its details changed; false: gone
  entry_details details;  // when added
  std::string line;       // its arranged line, without a line end
};

// The keeper's side.
class change_log_writer {
 public:
  change_log_writer() = default;
  change_log_writer(const change_log_writer&) = delete;
  change_log_writer& operator=(const change_log_writer&) = delete;
  ~change_log_writer();

  // Starts a new log at `path` for the arranged list `list` describes (its
  // size and write time, file_details.h), put in place whole. False when it
  // cannot be written.
  bool start(const std::string& path, const entry_details& list);

  // Appends `changes` as whole records in one write, handed to the system
  // at once (not forced to the disk). False when the write failed.
  bool append(const std::vector<logged_change>& changes);

 private:
  std::FILE* file_ = nullptr;
};

// A finder's side: reads what is new in a log as it grows.
class change_log_reader {
 public:
  // Reads the complete records added to the log at `path` since the last
  // call, when the log follows the arranged list `list` describes (its size
  // and write time when the finder read it), appending them to *changes in
  // order. Returns true when the records were read (none or more); false
  // when there is no log for that list (none, another list's, or one that
  // cannot be read). A log started anew (another serial, or shorter than
  // what was read) is read from its start. Opens and closes the file on each
  // call, so a keeper can always replace it.
  bool read_new(const std::string& path, const entry_details& list,
                std::vector<logged_change>* changes);

 private:
  std::string header_;        // the first line of the log being read
  std::uint64_t offset_ = 0;  // bytes of it read, up to a record's end
};

}  // namespace engine

#endif  // ENGINE_CHANGE_LOG_H_
