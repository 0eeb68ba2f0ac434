// Replacing a file whole on POSIX systems: a rename is one step, fsync takes
// the file through to the disk.
#include <unistd.h>

#include <cstdio>

#include "engine/file_replace.h"

namespace engine {

bool replace_file(const char* from, const char* to) { return std::rename(from, to) == 0; }

std::FILE* open_partial_file(const char* path) {
  std::FILE* file = std::fopen(path, "wb");
  if (file != nullptr) std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

bool flush_to_disk(std::FILE* file) { return std::fflush(file) == 0 && fsync(fileno(file)) == 0; }

bool link_file(const char* path, const char* link_path) {
  unlink(link_path);
  return link(path, link_path) == 0;
}

}  // namespace engine
