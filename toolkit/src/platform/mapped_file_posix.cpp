// Mapping a file on POSIX systems: mmap, its pages read ahead at once.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "toolkit/detail/mapped_file.h"

namespace toolkit {

mapped_file::mapped_file(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    const auto size = static_cast<std::size_t>(info.st_size);
    int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
    flags |= MAP_POPULATE;
#endif
    void* mapping = mmap(nullptr, size, PROT_READ, flags, fd, 0);
    if (mapping != MAP_FAILED) {
      madvise(mapping, size, MADV_SEQUENTIAL);
      data_ = static_cast<const char*>(mapping);
      size_ = size;
    }
  }
  ::close(fd);
}

mapped_file::~mapped_file() {
  if (data_ != nullptr) munmap(const_cast<char*>(data_), size_);
}

}  // namespace toolkit
