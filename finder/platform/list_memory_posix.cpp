#include <sys/mman.h>

#include <algorithm>
#include <new>

#include "list_memory.h"

namespace finder {

void list_memory_release::operator()(char* pages) const {
  if (pages != nullptr) munmap(pages, size);
}

list_memory take_list_memory(std::size_t size, std::size_t filled) {
  size = std::max<std::size_t>(size, 1);
  void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_POPULATE_WRITE
  // The pages to be read into, taken in one call: a page fault for each page
  // of the list was a large part of the loading. A system without it (before
  // Linux 5.14) refuses, and the pages come with the faults as before.
  const std::size_t to_fill = std::min(size, filled);
  if (to_fill > 0) madvise(pages, to_fill, MADV_POPULATE_WRITE);
#else
  (void)filled;
#endif
  return list_memory(static_cast<char*>(pages), list_memory_release{size});
}

}  // namespace finder
