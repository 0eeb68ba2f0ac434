// The arranged list's file as the finder reads it: its text in order, and
// what tells that it changed on disk.
#ifndef FINDER_LIST_FILE_H_
#define FINDER_LIST_FILE_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "list_read.h"
#include "toolkit/lines.h"

namespace finder {

// The identity of the list file on disk, to tell when it changed.
struct file_stamp {
  bool exists = false;
  std::uintmax_t size = 0;
  std::filesystem::file_time_type written{};

  bool operator==(const file_stamp& other) const {
    return exists == other.exists && size == other.size && written == other.written;
  }
};

// The stamp of the file at `path` now; one that does not exist when it is gone.
file_stamp stamp_of(const std::string& path);

// The text of the list file in order: 8-bit and UTF-8 bytes straight from
// the file (without a mark) through `read`, UTF-16 decoded to UTF-8 by the
// block reader, which reads the file itself.
class list_text_reader {
 public:
  // Takes `file`, open for reading at its start, and closes it at the end;
  // its first bytes tell its encoding.
  explicit list_text_reader(std::FILE* file, list_read read = read_list_bytes);
  ~list_text_reader() { std::fclose(file_); }
  list_text_reader(const list_text_reader&) = delete;
  list_text_reader& operator=(const list_text_reader&) = delete;

  toolkit::text_encoding encoding() const { return encoding_; }

  // Reads up to `count` bytes of text to `to`; fewer only at the end, which
  // a read error also makes.
  std::size_t read(char* to, std::size_t count);

  // True once a read failed: the text ends before the file does, maybe
  // inside a line.
  bool failed() const { return failed_ || std::ferror(file_) != 0; }

 private:
  std::FILE* file_;
  list_read read_;
  bool failed_ = false;
  toolkit::text_encoding encoding_ = toolkit::text_encoding::bytes;
  char head_[toolkit::encoding_head_size] = {};
  std::size_t head_size_ = 0;
  std::size_t head_at_ = 0;
  std::unique_ptr<toolkit::block_reader> decoded_;  // UTF-16 only
  char* run_ = nullptr;
  char* run_end_ = nullptr;
};

}  // namespace finder

#endif  // FINDER_LIST_FILE_H_
