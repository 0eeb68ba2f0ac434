// Memory for the list's text, taken from the system in runs of pages: the
// list's hundreds of megabytes are taken in one call per run rather than one
// page fault per page as the text is read in.
#ifndef FINDER_LIST_MEMORY_H_
#define FINDER_LIST_MEMORY_H_

#include <cstddef>
#include <memory>

namespace finder {

// Gives the pages of a list_memory back to the system.
struct list_memory_release {
  std::size_t size = 0;
  void operator()(char* pages) const;
};

// A run of pages holding `size` bytes of the list, given back when it goes.
using list_memory = std::unique_ptr<char[], list_memory_release>;

// A run of `size` bytes whose first `filled` bytes are about to be written:
// their pages are taken at once where the system can (on Linux), the rest
// when first written. Throws std::bad_alloc when the system has no room.
// Example: list_memory text = take_list_memory(16 << 20, 16 << 20);
list_memory take_list_memory(std::size_t size, std::size_t filled);

}  // namespace finder

#endif  // FINDER_LIST_MEMORY_H_
