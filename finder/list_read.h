// How the finder reads the bytes of the list file, replaceable where a test
// needs a read that fails, as one from a network share that drops out does.
#ifndef FINDER_LIST_READ_H_
#define FINDER_LIST_READ_H_

#include <cstddef>
#include <cstdio>
#include <functional>

namespace finder {

// What one read gave: its bytes, and whether it stopped at a read error
// rather than at the file's end.
struct read_outcome {
  std::size_t size = 0;
  bool failed = false;
};

// Reads up to `count` bytes of `file` to `to`; fewer only at the file's end
// or on a read error.
using list_read = std::function<read_outcome(std::FILE* file, char* to, std::size_t count)>;

// The usual read: std::fread, its error told by std::ferror.
read_outcome read_list_bytes(std::FILE* file, char* to, std::size_t count);

}  // namespace finder

#endif  // FINDER_LIST_READ_H_
