// Block reading of list files.
#include "toolkit/lines.h"

#include <sys/stat.h>

namespace toolkit {
namespace {

// The last line feed in [begin, end), or null.
char* find_last_feed(char* begin, char* end) {
  while (end > begin) {
    if (*--end == '\n') return end;
  }
  return nullptr;
}

}  // namespace

std::FILE* open_list_file(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return nullptr;
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

block_reader::block_reader(std::FILE* file, std::size_t block_size)
    : file_(file), buffer_((block_size == 0 ? 1 : block_size) + 1) {}

bool block_reader::next(char** begin, char** end) {
  // Keep the unfinished line, if any, at the front of the buffer.
  std::memmove(buffer_.data(), buffer_.data() + start_, filled_ - start_);
  filled_ -= start_;
  start_ = 0;
  for (;;) {
    char* data = buffer_.data();
    char* last_feed = find_last_feed(data, data + filled_);
    if (last_feed != nullptr || (at_end_ && filled_ > 0)) {
      start_ = last_feed != nullptr ? static_cast<std::size_t>(last_feed + 1 - data) : filled_;
      *begin = data;
      *end = data + start_;
      return true;
    }
    if (at_end_) return false;
    if (filled_ == buffer_.size() - 1) buffer_.resize(2 * buffer_.size() - 1);  // a longer line
    fill();
  }
}

void block_reader::fill() {
  const std::size_t room = buffer_.size() - 1 - filled_;
  const std::size_t got = std::fread(buffer_.data() + filled_, 1, room, file_);
  filled_ += got;
  if (got < room) at_end_ = true;  // end of file, or a read error that ends it early
}

}  // namespace toolkit
