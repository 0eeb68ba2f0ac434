/*
 * Stamps a file by its size and write time, and gives out its text in order. The reader's
 * constructor takes the first bytes to recognise the encoding. Its read() then serves those bytes
 * and the file after them, or for UTF-16 the decoded runs.
 */
#include "list_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace finder {

file_stamp stamp_of(const std::string& path) {
  std::error_code error;
  file_stamp stamp;
  stamp.size = std::filesystem::file_size(path, error);
  // The failed size is the largest uintmax_t, so two stamps of a missing file still compare equal.
  if (error) return stamp;
  stamp.written = std::filesystem::last_write_time(path, error);
  stamp.exists = !error;
  return stamp;
}

read_outcome read_list_bytes(std::FILE* file, char* to, std::size_t count) {
  read_outcome outcome;
  outcome.size = std::fread(to, 1, count, file);
  outcome.failed = outcome.size < count && std::ferror(file) != 0;
  return outcome;
}

list_text_reader::list_text_reader(std::FILE* file, list_read read)
    : file_(file), read_(std::move(read)) {
  const read_outcome head = read_(file_, head_, sizeof head_);
  head_size_ = head.size;
  failed_ = head.failed;
  const toolkit::recognised_encoding found = toolkit::recognise_encoding(head_, head_size_);
  encoding_ = found.encoding;
  head_at_ = found.mark_size;
  if (encoding_ == toolkit::text_encoding::utf16le ||
      encoding_ == toolkit::text_encoding::utf16be) {
    // The head was consumed above, and the block reader needs it too.
    std::rewind(file_);
    decoded_ = std::make_unique<toolkit::block_reader>(file_);
  }
}

std::size_t list_text_reader::read(char* to, std::size_t count) {
  std::size_t got = 0;
  if (decoded_) {
    while (got < count) {
      // A run's unread rest waits for the next call.
      if (run_ == run_end_ && !decoded_->next(&run_, &run_end_)) break;
      const std::size_t part = std::min(count - got, static_cast<std::size_t>(run_end_ - run_));
      std::memcpy(to + got, run_, part);
      run_ += part;
      got += part;
    }
    return got;
  }
  if (head_at_ < head_size_) {
    got = std::min(count, head_size_ - head_at_);
    std::memcpy(to, head_ + head_at_, got);
    head_at_ += got;
  }
  // After a failure no later text may follow the gap.
  if (got < count && !failed_) {
    const read_outcome rest = read_(file_, to + got, count - got);
    got += rest.size;
    failed_ = rest.failed;
  }
  return got;
}

}  // namespace finder
