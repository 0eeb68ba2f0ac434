// The search of the arranged list under the "words" rule (words_query.h):
// whole blocks scanned for the text of the query's rarest term, the lines
// found judged by every term, and the paths of those that match written out
// as the name search writes them.
#ifndef ENGINE_WORDS_SEARCH_H_
#define ENGINE_WORDS_SEARCH_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/details_stream.h"
#include "engine/drive.h"
#include "engine/name_search.h"
#include "engine/words_query.h"
#include "toolkit/lines.h"

namespace engine {

class candidate_scan;

// The words search as an engine for drive_engine (drive.h): for every line
// of a block that has a path part and whose entry matches the query, its
// path and the platform's line end, in list order.
// Example: query "a !b" on "a.txt|C:\\a.txt\nab|C:\\ab\n" => "C:\\a.txt\n"
class words_search {
 public:
  explicit words_search(const words_query& query);
  ~words_search();
  words_search(const words_search&) = delete;
  words_search& operator=(const words_search&) = delete;

  static std::size_t output_room(std::size_t block_size) {
    return name_search::output_room(block_size);
  }

  char* operator()(const char* begin, const char* end, char* out) const;

 private:
  const words_query& query_;
  std::unique_ptr<const candidate_scan> scan_;  // how blocks are scanned for candidates
};

// The words search of a query with filters: as words_search, each line it
// judges taken with the details of its line number. It counts the line feeds
// of the blocks it is handed, which must be every block of the list in order.
class words_details_search {
 public:
  words_details_search(const words_query& query, details_stream& details);
  ~words_details_search();
  words_details_search(const words_details_search&) = delete;
  words_details_search& operator=(const words_details_search&) = delete;

  static std::size_t output_room(std::size_t block_size) {
    return name_search::output_room(block_size);
  }

  char* operator()(const char* begin, const char* end, char* out) const;

  // The lines of the blocks searched so far: their line feeds, and one more
  // when the last ends without one.
  std::uint64_t lines() const { return line_feeds_ + (open_line_ ? 1 : 0); }

 private:
  const words_query& query_;
  details_stream& details_;  // read forward as the lines go by
  std::unique_ptr<const candidate_scan> scan_;
  // Counted as the blocks go by, which drive_engine hands to a const engine.
  mutable std::uint64_t line_feeds_ = 0;
  mutable bool open_line_ = false;
};

// Searches every block of `list` under the words rule for `query_line` (the
// first line of the query file, without its line break), comparing letter
// case by the list's encoding, and hands the found paths to `write` as
// drive_engine does. Returns false as soon as `write` does.
// Example: on "2014 Budget.xlsx|C:\\2014 Budget.xlsx\n", "budget 2014" =>
//          "C:\\2014 Budget.xlsx\n"
bool search_list_words(toolkit::block_reader& list, const std::string& query_line,
                       const piece_writer& write, std::size_t piece_size = default_piece_size);

// The same for a query already read (for the list's encoding), judged
// without details.
bool search_list_words(toolkit::block_reader& list, const words_query& query,
                       const piece_writer& write, std::size_t piece_size = default_piece_size);

// The same for a query already read (for the list's encoding). A query with
// filters judges each line with the details of its line number in
// `details`, and sets `*line_count` to the number of lines of the list, for
// details_stream::check_line_count; a query without them leaves both alone.
bool search_list_words(toolkit::block_reader& list, const words_query& query,
                       details_stream& details, const piece_writer& write,
                       std::uint64_t* line_count, std::size_t piece_size = default_piece_size);

}  // namespace engine

#endif  // ENGINE_WORDS_SEARCH_H_
