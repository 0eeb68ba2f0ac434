// The query of a name search as the block scans use it: upper-cased (a-z
// only), cut at a NUL, with the plan for scanning whole blocks for it and
// the test whether a name part contains it, blind to the case of ASCII
// letters.
#ifndef ENGINE_NAME_QUERY_H_
#define ENGINE_NAME_QUERY_H_

#include <string>
#include <utility>
#include <vector>

#include "engine/line_index.h"
#include "toolkit/detail/byte_scan.h"

namespace engine {

// How common a byte is in paths, most common highest, 0 for the rarest; the
// scans look for a query's two least common bytes so that few positions
// need a closer look. Letters count in upper case.
// Example: byte_commonness('E') > byte_commonness('Q')
int byte_commonness(char upper_ch);

// The positions of the two least common of `count` (at least one) bytes, the
// least common first, each the earliest of equals; the one position twice
// when count is 1. `commonness(i)` tells how common byte i is.
// Example: two_least_common(3, {5, 1, 3}) => {1, 2}
template <typename Commonness>
std::pair<std::size_t, std::size_t> two_least_common(std::size_t count, Commonness commonness) {
  std::size_t least = 0;
  for (std::size_t i = 1; i < count; ++i) {
    if (commonness(i) < commonness(least)) least = i;
  }
  std::size_t next = least;
  for (std::size_t i = 0; i < count; ++i) {
    if (i != least && (next == least || commonness(i) < commonness(next))) next = i;
  }
  return {least, next};
}

class name_query {
 public:
  // Takes the query from the first line of the query file, without its
  // line break. Only the text before a NUL counts.
  // Example: name_query("Rep\0x").text() => "REP"
  explicit name_query(std::string query_line);

  bool empty() const { return text_.empty(); }
  const std::string& text() const { return text_; }

  // Where the name [name, name_end) first contains the query in either case
  // of its letters (the match is text().size() bytes long); null when it
  // does not. The empty query is found at the name's start.
  // Example: name_query("an").find_in("Plan", end) => "Plan" + 2
  const char* find_in(const char* name, const char* name_end) const;

  // True when find_in finds the query in the name.
  bool found_in(const char* name, const char* name_end) const {
    return find_in(name, name_end) != nullptr;
  }

  // The same for a name inside the window that `index` covers, judged at
  // the possible starts of the query that the index holds.
  // Inline: where most lines are found, it runs for every line.
  bool found_in_window(const char* name, const char* name_end, const line_index& index) const {
    const std::size_t m = text_.size();
    if (m <= 1) return m == 0 || index.any_start(name, name_end);
    if (m > short_query) return found_by_prefix_table(name, name_end);
    return found_at_starts(name, name_end, index);
  }

  // The query's first byte as the line index looks for it.
  line_index::first_byte first_byte() const { return first_byte_; }

  // The first position in [from, end) where the query may start, judged by
  // two of its least common bytes and then its first few; null when there
  // is none. Not for the empty query.
  const char* next_candidate(const char* from, const char* end) const;

  // Queries up to this length are confirmed by direct comparison; longer
  // ones by a linear-time search, so that no input costs more than a few
  // passes over each name.
  static constexpr std::size_t short_query = 16;

 private:
  bool found_at_starts(const char* name, const char* name_end, const line_index& index) const;
  bool found_by_prefix_table(const char* name, const char* name_end) const {
    return find_by_prefix_table(name, name_end) != nullptr;
  }
  const char* find_by_prefix_table(const char* name, const char* name_end) const;

  std::string text_;
  toolkit::byte_pair scan_pair_{};  // the two bytes the block scan looks for
  line_index::first_byte first_byte_{};
  std::vector<int> prefix_table_;  // Knuth-Morris-Pratt table of long queries
};

}  // namespace engine

#endif  // ENGINE_NAME_QUERY_H_
