// Filters on an entry's details, read from one word of a query: its size
// (`size:>10mb`), its last write date (`date:2024-03`), its kind (`file:`,
// `folder:`). The finder and `searcher --words` read them alike.
//
//   size:V  size:>V  size:<V  size:>=V  size:<=V  size:A..B
//     V: digits with an optional .fraction, then b, kb, mb or gb (1024-based;
//     none: bytes). A value stands for its last digit's whole step: 1mb for
//     [1 MiB, 2 MiB), 1.5mb for [1.5 MiB, 1.6 MiB), 10 for 10 bytes. > and <
//     leave that step out, >= and <= take it in, A..B takes both ends' steps.
//   date: the same forms on YYYY, YYYY-MM, YYYY-MM-DD, today, yesterday and
//     week (today and the six days before), each a stretch of local time.
//   file: / folder:  files only / folders only; file:TEXT and folder:TEXT
//     also ask for TEXT as a word of the query.
//
// Letters are read in either case. Folders have the size of the files below
// them; an entry whose details are unknown meets no size or date filter.
#ifndef ENGINE_ENTRY_FILTER_H_
#define ENGINE_ENTRY_FILTER_H_

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "engine/entry_details.h"
#include "engine/local_time.h"

namespace engine {

class entry_filter {
 public:
  // Accepts every entry until narrowed.
  entry_filter() = default;

  bool accepts(const entry_details& details) const {
    if ((kinds_ & (details.is_folder ? folder_kind : file_kind)) == 0) return false;
    if (!has_size_ && !has_date_) return true;
    if (!details.known) return false;
    if (has_size_ && (details.size < size_from_ || details.size >= size_to_)) return false;
    return !has_date_ || (details.write_time >= time_from_ && details.write_time < time_to_);
  }

  // Keeps only entries both filters accept.
  void narrow(const entry_filter& other);

  void keep_files_only() { kinds_ &= file_kind; }
  void keep_folders_only() { kinds_ &= folder_kind; }
  // Sizes in [from, to) bytes; times in [from, to) ticks.
  void keep_sizes(std::uint64_t from, std::uint64_t to);
  void keep_times(std::int64_t from, std::int64_t to);

 private:
  static constexpr unsigned file_kind = 1;
  static constexpr unsigned folder_kind = 2;

  unsigned kinds_ = file_kind | folder_kind;
  bool has_size_ = false;
  bool has_date_ = false;
  std::uint64_t size_from_ = 0;
  std::uint64_t size_to_ = std::numeric_limits<std::uint64_t>::max();
  std::int64_t time_from_ = std::numeric_limits<std::int64_t>::min();
  std::int64_t time_to_ = std::numeric_limits<std::int64_t>::max();
};

// Whether `word` is a filter: it begins with size:, date:, file: or folder:
// in any case.
bool is_filter_word(std::string_view word);

struct parsed_filter {
  entry_filter filter;
  // file:TEXT and folder:TEXT: the TEXT, for the caller to read as a word
  // of the query; empty otherwise.
  std::string text;
  // Why the word cannot be read as a filter, for a message; empty when it
  // can.
  std::string error;
};

// Reads the filter word `word` (is_filter_word), with dates in the time and
// zone of `clock`.
parsed_filter parse_filter(std::string_view word, const local_clock& clock);

}  // namespace engine

#endif  // ENGINE_ENTRY_FILTER_H_
