// The query of a name search in a Unicode list: folded once (case_fold.h),
// with the plan for scanning whole blocks for bytes that every name holding
// it must contain, and the test whether a name part contains it.
#ifndef ENGINE_FOLDED_NAME_QUERY_H_
#define ENGINE_FOLDED_NAME_QUERY_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/case_fold.h"
#include "toolkit/detail/byte_scan.h"

namespace engine {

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

  // Where found_in finds the query in the name (folded_query::find_in).
  toolkit::folded_query::match find_in(const char* name, const char* name_end) const {
    return query_.find_in(name, name_end);
  }

  // The candidates of one block, in order: places that a line holding the
  // query must contain.
  class block_candidates {
   public:
    block_candidates(const folded_name_query& query, const char* block_end)
        : query_(query), end_(block_end) {}

    // The first candidate in [from, block_end), where `from` is the start
    // of a line and never less than in the call before: no line that
    // starts at or after `from` and ends before it holds the query. Null
    // when no line from `from` on holds it.
    const char* next(const char* from);

   private:
    const char* scan(const char* from) const;

    const folded_name_query& query_;
    const char* end_;
    // The last candidate found, kept until the lines pass it: the first
    // from every `from` up to it.
    const char* found_ = nullptr;
    bool found_known_ = false;
  };

 private:
  // A byte that every match holds at a fixed distance from the scan's first
  // byte, in the usual forms of its characters: after OR-ing `fold`, it
  // equals `want`.
  struct fixed_byte {
    std::ptrdiff_t offset;
    char fold, want;
  };

  bool holds_fixed_bytes(const char* at, const char* from, const char* end) const;
  bool begins_match(const char* at, const char* end) const;
  bool may_match_around(const char* at, const char* from, const char* end) const;
  bool is_candidate(const char* at, const char* from, const char* end) const;

  toolkit::folded_query query_;
  // The pairs of bytes the block scan looks for in one pass: first the
  // query's usual forms, then its rare forms. None: every line is a
  // candidate.
  std::vector<toolkit::byte_pair> scan_pairs_;
  std::size_t scan_reach_ = 0;  // the largest second_offset among them
  // The usual forms: matches whose characters all take the UTF-8 length of
  // their folding. Their bytes stand at fixed distances from each other.
  std::vector<fixed_byte> fixed_bytes_;  // every such byte of the query
  std::ptrdiff_t before_ = 0;            // how far the query reaches before the scan's first byte
  std::ptrdiff_t after_ = 0;             // and after it
  bool compares_from_start_ = false;     // whether a candidate is compared from its start
  // The rare forms: case variants of another length (the Kelvin sign for k,
  // the long s for s, capital sharp s for ß). A line that holds one of them
  // is a candidate; they are looked for in groups of the same first byte
  // and length, by their first and last bytes.
};

}  // namespace engine

#endif  // ENGINE_FOLDED_NAME_QUERY_H_
