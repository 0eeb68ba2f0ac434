// The places in a block of lines (or of names, one a line) where one of a
// few texts may be, found in order by the letter-case rule of the list: the
// scan the words search and the finder's search of names share, and the
// loop that takes the lines holding such places.
#ifndef ENGINE_CANDIDATE_SCAN_H_
#define ENGINE_CANDIDATE_SCAN_H_

#include <cstddef>
#include <string>
#include <vector>

#include "engine/folded_name_query.h"
#include "toolkit/detail/byte_scan.h"

namespace engine {

// The scans for a query's scan texts. Texts compared byte by byte (an 8-bit
// list, or letters with only ASCII case partners) are found in one pass by
// each one's two least common bytes; texts compared under folding each by a
// scan of its own.
class candidate_scan {
 public:
  // The scans for `texts` (at most toolkit::max_byte_pairs of them) in a
  // list whose text is UTF-8 when `unicode`.
  candidate_scan(const std::vector<std::string>& texts, bool unicode);
  candidate_scan(const candidate_scan&) = delete;
  candidate_scan& operator=(const candidate_scan&) = delete;

  // True when there is no text to scan for: every line is a candidate.
  bool empty() const { return bytewise_.empty() && folded_.empty(); }

  // The candidates of one block, in order, from every scan: the first place,
  // from a line's start on, where any of the texts may be.
  class cursor {
   public:
    cursor(const candidate_scan& scan, const char* block_end);

    // The first candidate in [from, block_end), where `from` is the start of
    // a line and never less than in the call before: no line that starts at
    // or after `from` and ends before it holds a text. Null when no line
    // from `from` on holds one.
    const char* next(const char* from) {
      const char* first = nullptr;
      for (std::size_t i = 0; i < found_.size(); ++i) {
        if (done_[i]) continue;
        // A scan's last candidate stays the first from every `from` up to it.
        if (found_[i] == nullptr || found_[i] < from) {
          found_[i] = i == 0 ? scan_.next_bytewise(from, end_) : folded_[i - 1].next(from);
          if (found_[i] == nullptr) {
            done_[i] = true;
            continue;
          }
        }
        if (first == nullptr || found_[i] < first) first = found_[i];
      }
      return first;
    }

   private:
    const candidate_scan& scan_;
    std::vector<folded_name_query::block_candidates> folded_;
    const char* end_;
    std::vector<const char*> found_;  // each scan's last candidate: the byte-by-byte one first
    std::vector<bool> done_;          // the scan has no candidate left
  };

 private:
  bool bytewise_at(const char* at, const char* end) const;
  const char* next_bytewise(const char* from, const char* end) const;

  std::vector<std::string> bytewise_;               // A-Z lower-cased
  std::vector<toolkit::byte_pair> bytewise_pairs_;  // one per text, at offsets from its start
  std::size_t reach_ = 0;                           // the largest offset of those pairs
  std::vector<folded_name_query> folded_;
};

// Hands each line of the block [begin, end) (whole lines; the last may lack
// its line feed) that holds a candidate of `candidates` to `take_line`, in
// order. `candidates.next(from)` is as candidate_scan::cursor's;
// `take_line(line)` takes the line that starts at `line` and returns where
// the next one starts.
template <typename Candidates, typename TakeLine>
void take_candidate_lines(const char* begin, const char* end, Candidates& candidates,
                          TakeLine take_line) {
  const char* line = begin;  // always the start of a line
  while (line < end) {
    const char* candidate = candidates.next(line);
    if (candidate == nullptr) return;
    const char* feed = toolkit::find_last_byte(line, candidate, '\n');
    line = take_line(feed != nullptr ? feed + 1 : line);
  }
}

}  // namespace engine

#endif  // ENGINE_CANDIDATE_SCAN_H_
