// The searcher's work on a whole list: finds every line of the arranged list
// whose name part contains the query, without regard to the case of ASCII
// letters, and hands on its path part.
//
// How a line splits: separators "|" at its start are skipped; the name part
// runs from there to the next "|" (or the line's end); the path part is all
// after that one "|", unchanged, and is missing when nothing follows it. A NUL
// ends a line's usable text.
#ifndef SEARCHER_SEARCH_H_
#define SEARCHER_SEARCH_H_

#include <functional>
#include <string>
#include <vector>

#include "byte_scan.h"
#include "line_index.h"
#include "toolkit/lines.h"
#include "toolkit/output.h"

namespace searcher {

// The query as the search uses it: upper-cased (a-z only), cut at a NUL, with
// the plan for scanning whole blocks for it.
class name_query {
 public:
  explicit name_query(std::string query_line);

  bool empty() const { return text_.empty(); }

  // True when the name [name, name_end) contains the query. Upper-cases the
  // name in place (a-z only) on the way.
  bool found_in(char* name, char* name_end) const;

  // True when the name [name, name_end) contains the query, judged with the
  // possible starts of the query that `index` holds for the name. Leaves the
  // name as it is, except for a query longer than the direct comparison
  // takes, which is looked for as found_in does.
  bool found_in(char* name, char* name_end, const line_index& index) const {
    if (text_.size() <= 1) return text_.empty() || index.any_start(name, name_end);
    return found_in_indexed(name, name_end, index);
  }

  // The query's first byte as the line index looks for it.
  line_index::first_byte first_byte() const { return first_byte_; }

  // The first position in [from, end) where the query may start, judged by
  // two of its least common bytes and then its first few; null when there is
  // none. Not for the empty query.
  const char* next_candidate(const char* from, const char* end) const;

 private:
  bool found_in_upper(const char* name, const char* name_end) const;
  bool found_in_indexed(char* name, char* name_end, const line_index& index) const;

  std::string text_;
  std::vector<int> fallback_;  // Knuth-Morris-Pratt table for long queries
  byte_pair scan_pair_{};      // the two bytes the block scan looks for
  line_index::first_byte first_byte_{};
};

// Writes the path and the platform's line end to `out` for every line of the
// block [begin, end) (whole lines; the last may lack its line break) whose
// name part contains the query, and returns the end of what it wrote. `out`
// has room for block_output_room(begin, end) bytes and toolkit::copy_slack
// more. Name parts inside the block are upper-cased in place.
char* search_block(char* begin, char* end, const name_query& query, char* out);

// The most a block's found paths take: a path is shorter than its line, and
// only the last line, without a break of its own, gets a break that is
// longer than its line's.
inline std::size_t block_output_room(const char* begin, const char* end) {
  return static_cast<std::size_t>(end - begin) + toolkit::line_end_size;
}

// Hands on one piece of the found paths.
using piece_writer = std::function<void(const char* data, std::size_t size)>;

// Searches every block of `list` and hands the output to `emit` in pieces of
// whole lines, each once about `piece_size` bytes are pending, in list order.
void search_list(toolkit::block_reader& list, const name_query& query, const piece_writer& emit,
                 std::size_t piece_size = toolkit::default_piece_size);

}  // namespace searcher

#endif  // SEARCHER_SEARCH_H_
