// The details of the lines the walk has written, in their order: a folder's
// record waits until the files below it are all written and its total is
// known; the records before the first that waits go on to the details file.
// So that a tree of a million entries below one folder is not all held, the
// oldest go on anyway when too many wait, a folder's total then changed in
// the file when it comes.
// Private to the walk (tree_list.cpp).
#ifndef ENGINE_SRC_LISTED_DETAILS_H_
#define ENGINE_SRC_LISTED_DETAILS_H_

#include <cstdint>
#include <deque>
#include <unordered_map>

#include "engine/details_file.h"
#include "engine/entry_details.h"

namespace engine {

class listed_details {
 public:
  explicit listed_details(details_writer* file) : file_(file) {}

  // Adds the details of the next line; returns its line number (from 0).
  std::uint64_t add(const entry_details& details);

  // Sets the size of line `line`: a folder's total. A line whose details
  // are not known keeps size 0.
  void set_size(std::uint64_t line, std::uint64_t size);

  // Passes on to the details file the records of the lines before `line`;
  // false once a write failed.
  bool pass_before(std::uint64_t line);
  // Passes on every record held.
  bool pass_all() { return pass_before(first_held_ + held_.size()); }

 private:
  // One record as the file holds it: 16 bytes a line, while it waits.
  struct record {
    unsigned char bytes[details_record_size];
    bool settled = false;  // its size set
  };

  bool pass_front(std::size_t count);

  details_writer* file_;
  std::deque<record> held_;
  std::uint64_t first_held_ = 0;  // the line of held_.front()
  // Folders passed on before their size was set, by line.
  std::unordered_map<std::uint64_t, record> passed_unsettled_;
  bool failed_ = false;
};

}  // namespace engine

#endif  // ENGINE_SRC_LISTED_DETAILS_H_
