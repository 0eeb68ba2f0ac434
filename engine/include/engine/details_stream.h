// The details of an arranged list read a piece at a time as its lines go by
// in order: for a search, which takes the details of some of its lines, each
// once, and never holds the whole file in memory.
#ifndef ENGINE_DETAILS_STREAM_H_
#define ENGINE_DETAILS_STREAM_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/entry_details.h"

namespace engine {

class details_stream {
 public:
  details_stream() = default;
  details_stream(const details_stream&) = delete;
  details_stream& operator=(const details_stream&) = delete;
  ~details_stream();

  // Opens `details_path` when it describes the arranged list at `list_path`
  // as that list is now (open_details_for, details_file.h). False (and
  // reason() says why) when it does not.
  bool open(const char* details_path, const char* list_path);

  // Keeps the details only if the arranged list, as read, has as many lines
  // as they describe, and every record asked for could be read. Called once
  // its lines are counted.
  bool check_line_count(std::uint64_t lines);

  bool available() const { return available_; }
  // Why there are no details, for a message; empty while there are.
  const std::string& reason() const { return reason_; }

  // The details of line `line` (from 0), which is never less than in the
  // call before; unknown without details or past the last line.
  entry_details at(std::uint64_t line) {
    if (line - first_ < held_)
      return decode_details(&window_[(line - first_) * details_record_size]);
    return read_window(line);
  }

 private:
  entry_details read_window(std::uint64_t line);

  std::FILE* file_ = nullptr;
  std::uint64_t count_ = 0;
  std::vector<unsigned char> window_;  // records [first_, first_ + held_)
  std::uint64_t first_ = 0;
  std::uint64_t held_ = 0;
  std::uint64_t next_read_ = 0;       // the record the file is placed at
  std::uint64_t window_records_ = 0;  // records of the last window read
  bool available_ = false;
  std::string reason_ = "no details were read";
};

}  // namespace engine

#endif  // ENGINE_DETAILS_STREAM_H_
