// The name search over whole blocks of the arranged list: finds every line
// whose name part (see arranged_line.h) contains the query and writes its
// path part. Letter case: in an 8-bit list only A-Z and a-z match in either
// case (name_query); in a Unicode list every letter does, under simple case
// folding (folded_name_query), and a byte that is not valid UTF-8 matches
// only itself.
#ifndef ENGINE_NAME_SEARCH_H_
#define ENGINE_NAME_SEARCH_H_

#include <cstddef>
#include <string>

#include "engine/drive.h"
#include "engine/folded_name_query.h"
#include "engine/name_query.h"
#include "engine/output.h"
#include "toolkit/lines.h"

namespace engine {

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

// search_block for a Unicode list: the same output for every line whose
// name part contains the folded query.
char* search_block_folded(const char* begin, const char* end, const folded_name_query& query,
                          char* out);

// The name search in a Unicode list as an engine for drive_engine.
class folded_name_search {
 public:
  explicit folded_name_search(const folded_name_query& query) : query_(query) {}

  static std::size_t output_room(std::size_t block_size) {
    return name_search::output_room(block_size);
  }

  char* operator()(const char* begin, const char* end, char* out) const {
    return search_block_folded(begin, end, query_, out);
  }

 private:
  const folded_name_query& query_;
};

// Whether a list of `encoding` is searched for `query_line` under Unicode
// folding (folded_name_query) rather than the ASCII rule (name_query): for a
// Unicode list, unless every character of the query has only ASCII case
// partners, where the ASCII rule finds exactly the same.
// Example: uses_folding(text_encoding::utf8, "desk") => true
inline bool uses_folding(toolkit::text_encoding encoding, const std::string& query_line) {
  return toolkit::is_unicode(encoding) && !folded_name_query::folds_as_ascii(query_line);
}

// Searches every block of `list` for the query `query_line` (the first line
// of the query file, without its line break) by the letter-case rule of the
// list's encoding, and hands the found paths to `write` as drive_engine
// does. Returns false as soon as `write` does. A Unicode list and a query
// whose characters all have only ASCII case partners take the 8-bit engine,
// which then finds exactly the same.
// Example: on a UTF-8 list "CAFÉ.doc|C:\\CAFÉ.doc\n", query "café" => "C:\\CAFÉ.doc\n"
bool search_list(toolkit::block_reader& list, const std::string& query_line,
                 const piece_writer& write, std::size_t piece_size = default_piece_size);

}  // namespace engine

#endif  // ENGINE_NAME_SEARCH_H_
