// The name search over whole blocks of the arranged list: finds every line
// whose name part (see arranged_line.h) contains the query, blind to the
// case of ASCII letters, and writes its path part.
#ifndef TOOLKIT_DETAIL_NAME_SEARCH_H_
#define TOOLKIT_DETAIL_NAME_SEARCH_H_

#include <cstddef>

#include "toolkit/detail/name_query.h"
#include "toolkit/detail/output.h"

namespace toolkit {

// Writes the path and the platform's line end to `out` for every line of the
// block [begin, end) (whole lines; the last may lack its line break) whose
// name part contains the query and that has a path part, in list order, and
// returns the end of what it wrote. `out` has room for
// name_search::output_room(end - begin) bytes and copy_slack more. The
// block's bytes are left as they are.
// Example: "a.txt|C:\\a.txt\nb|C:\\b\n" with query "A" => "C:\\a.txt\n"
char* search_block(const char* begin, const char* end, const name_query& query, char* out);

// The name search as an engine for drive_engine (drive.h).
class name_search {
 public:
  explicit name_search(const name_query& query) : query_(query) {}

  // The most a block's found paths take: a path is shorter than its line,
  // and only the last line, without a break of its own, gets a break that
  // is longer than its line's.
  static std::size_t output_room(std::size_t block_size) { return block_size + line_end_size; }

  char* operator()(const char* begin, const char* end, char* out) const {
    return search_block(begin, end, query_, out);
  }

 private:
  const name_query& query_;
};

}  // namespace toolkit

#endif  // TOOLKIT_DETAIL_NAME_SEARCH_H_
