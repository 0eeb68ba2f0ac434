#include <windows.h>

#include <algorithm>
#include <new>

#include "list_memory.h"

namespace finder {

void list_memory_release::operator()(char* pages) const {
  if (pages != nullptr) VirtualFree(pages, 0, MEM_RELEASE);
}

// Committed pages are taken when first written: ReadFile fills them.
list_memory take_list_memory(std::size_t size, std::size_t /*filled*/) {
  size = std::max<std::size_t>(size, 1);
  void* pages = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (pages == nullptr) throw std::bad_alloc();
  return list_memory(static_cast<char*>(pages), list_memory_release{size});
}

}  // namespace finder
