// The details file read a window of records at a time, forward only.
#include "engine/details_stream.h"

#include <algorithm>

#include "engine/details_file.h"
#include "file_seek.h"

namespace engine {
namespace {

// Records read at once: few where the lines asked for lie far apart, so
// that little more is read than taken; twice as many each time the next
// line asked for lies within a window's reach, up to many where nearly
// every line is, so that the file is read in few calls.
constexpr std::uint64_t fewest_records = 256;
constexpr std::uint64_t most_records = 16384;

}  // namespace

details_stream::~details_stream() {
  if (file_ != nullptr) std::fclose(file_);
}

bool details_stream::open(const char* details_path, const char* list_path) {
  file_ = open_details_for(details_path, list_path, &count_, &reason_);
  available_ = file_ != nullptr;
  if (available_) reason_.clear();
  return available_;
}

bool details_stream::check_line_count(std::uint64_t lines) {
  if (available_ && lines != count_) {
    available_ = false;
    reason_ = "the details describe another number of lines";
  }
  return available_;
}

entry_details details_stream::read_window(std::uint64_t line) {
  held_ = 0;
  if (!available_ || line >= count_) return entry_details{};
  // Near the last window the file reads on from where it is, skipped
  // records and all; from afar it is placed at the line.
  const bool near = line >= next_read_ && line - next_read_ < window_records_;
  window_records_ = near ? std::min(window_records_ * 2, most_records) : fewest_records;
  const std::uint64_t first = near ? next_read_ : line;
  const std::uint64_t records =
      std::min(count_ - first, std::max(window_records_, line - first + 1));
  window_.resize(static_cast<std::size_t>(records * details_record_size));
  const bool placed =
      first == next_read_ || seek_to(file_, details_header_size + first * details_record_size);
  if (!placed || std::fread(window_.data(), 1, window_.size(), file_) != window_.size()) {
    available_ = false;
    reason_ = "the details file couldn't be read";
    return entry_details{};
  }
  first_ = first;
  held_ = records;
  next_read_ = first + records;
  return decode_details(&window_[(line - first) * details_record_size]);
}

}  // namespace engine
