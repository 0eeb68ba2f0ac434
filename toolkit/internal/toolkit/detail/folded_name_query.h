// The query of a name search in a Unicode list: folded once (case_fold.h),
// with the plan for scanning whole blocks for bytes that every name holding
// it must contain, and the test whether a name part contains it.
#ifndef TOOLKIT_DETAIL_FOLDED_NAME_QUERY_H_
#define TOOLKIT_DETAIL_FOLDED_NAME_QUERY_H_

#include <cstddef>
#include <string>
#include <vector>

#include "toolkit/case_fold.h"
#include "toolkit/detail/byte_scan.h"

namespace toolkit {

class folded_name_query {
 public:
  // True when every character of the query (the text before a NUL) is ASCII
  // and so are all its case partners: then the ASCII letter-case rule of
  // name_query finds exactly what folding finds, in any list. False for a
  // query holding `k` or `s` (the Kelvin sign and the long s fold to them),
  // or any byte above 127.
  // Examples: folds_as_ascii("Plan.pdf") => true; folds_as_ascii("desk") => false
  static bool folds_as_ascii(const std::string& query_line);

  // Takes the query from the first line of the query file, without its line
  // break, read as UTF-8. Only the text before a NUL counts.
  explicit folded_name_query(std::string query_line);

  // True when the name [name, name_end) contains the query under simple
  // case folding (folded_query::found_in).
  bool found_in(const char* name, const char* name_end) const {
    return query_.found_in(name, name_end);
  }

  // A position in [from, end) at or before which no line can contain the
  // query: the first place where bytes stand that every match holds, or
  // `from` itself when the query has no such bytes (every line must then be
  // taken apart). Null when the rest of [from, end) cannot hold a match.
  // `from` is the start of a line.
  const char* next_candidate(const char* from, const char* end) const;

 private:
  // A byte that every match holds, at a fixed distance from the scan's
  // first byte: after OR-ing `fold`, it equals `want`.
  struct fixed_byte {
    std::ptrdiff_t offset;
    char fold, want;
  };

  bool holds_fixed_bytes(const char* at, const char* from, const char* end) const;

  folded_query query_;
  bool has_scan_ = false;
  byte_pair scan_pair_{};                // first_offset 0; the scan's two bytes
  std::vector<fixed_byte> fixed_bytes_;  // all of them in the scan pair's run
  std::ptrdiff_t before_ = 0;            // how far the run reaches before the scan's first byte
  std::ptrdiff_t after_ = 0;             // and after it
};

}  // namespace toolkit

#endif  // TOOLKIT_DETAIL_FOLDED_NAME_QUERY_H_
