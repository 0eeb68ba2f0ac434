// Mapping a file on POSIX systems: mmap, its pages brought in range by range.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "toolkit/detail/mapped_file.h"

namespace toolkit {

mapped_file::mapped_file(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    const auto size = static_cast<std::size_t>(info.st_size);
    void* mapping = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapping != MAP_FAILED) {
      madvise(mapping, size, MADV_SEQUENTIAL);
      data_ = static_cast<const char*>(mapping);
      size_ = size;
    }
  }
  ::close(fd);
}

void mapped_file::read_ahead(const char* from, std::size_t size) const {
  // Whole pages: madvise takes an address on a page boundary.
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(from) / page * page;
  const auto length = reinterpret_cast<std::uintptr_t>(from) + size - start;
#ifdef MADV_POPULATE_READ
  if (madvise(reinterpret_cast<void*>(start), length, MADV_POPULATE_READ) == 0) return;
#endif
  madvise(reinterpret_cast<void*>(start), length, MADV_WILLNEED);
}

mapped_file::~mapped_file() {
  if (data_ != nullptr) munmap(const_cast<char*>(data_), size_);
}

}  // namespace toolkit
