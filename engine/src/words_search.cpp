// The words search over whole blocks: the block is scanned for the text of
// the query's rarest term and each hit widened to its line, which every term
// then judges; a query without such text judges every line.
#include "engine/words_search.h"

#include <algorithm>
#include <vector>

#include "toolkit/ascii.h"

#include "engine/arranged_line.h"
#include "engine/block_copy.h"
#include "engine/folded_name_query.h"
#include "engine/line_index.h"
#include "engine/line_walk.h"
#include "engine/name_query.h"
#include "toolkit/detail/byte_scan.h"

namespace engine {

// The scans for the query's scan texts. Texts compared byte by byte (an
// 8-bit list, or letters with only ASCII case partners) are found in one
// pass by each one's two least common bytes; texts compared under folding
// each by a scan of its own.
struct words_search::scan_plan {
  std::vector<std::string> bytewise;               // A-Z lower-cased
  std::vector<toolkit::byte_pair> bytewise_pairs;  // one per text, at offsets from its start
  std::size_t reach = 0;                           // the largest offset of those pairs
  std::vector<folded_name_query> folded;

  bool empty() const { return bytewise.empty() && folded.empty(); }

  // True when one of the byte-by-byte texts may start at `at`, before
  // `end`: its first bytes (up to name_query::short_query) are there.
  bool bytewise_at(const char* at, const char* end) const {
    for (const std::string& text : bytewise) {
      const std::size_t check = std::min(text.size(), name_query::short_query);
      if (static_cast<std::size_t>(end - at) < text.size()) continue;
      std::size_t i = 0;
      while (i < check && toolkit::ascii_lower(at[i]) == text[i]) ++i;
      if (i == check) return true;
    }
    return false;
  }

  // The first place in [from, end) where a byte-by-byte text may start;
  // null when there is none.
  const char* next_bytewise(const char* from, const char* end) const {
    const auto confirm = [&](const char* at) { return bytewise_at(at, end); };
    const char* at = from;
    if (static_cast<std::size_t>(end - from) > reach) {
      const char* last = end - 1 - reach;
      const char* found = toolkit::find_any_byte_pair(from, last, bytewise_pairs.data(),
                                                      bytewise_pairs.size(), confirm);
      if (found != nullptr) return found;
      at = last + 1;
    }
    for (; at < end; ++at) {
      if (confirm(at)) return at;
    }
    return nullptr;
  }
};

namespace {

// Takes apart the line that starts at `line`, writes its path part to `out`
// when its entry matches the query, and returns where the next line starts.
const char* judge_line(const char* line, const char* block_end, const words_query& query,
                       char*& out) {
  const block_line found = take_line_apart(line, block_end);
  const arranged_line& parts = found.parts;
  if (parts.has_path() && query.matches(parts.name, parts.name_end, parts.path, parts.path_end)) {
    out = copy_line(out, parts.path, parts.path_end, found.at_line_feed ? found.next : nullptr,
                    block_end);
  }
  return found.next;
}

// The candidates of one block from every scan of a plan, in order: the
// first place, from a line's start on, where any scan text may be.
template <typename Plan>
class block_candidates {
 public:
  block_candidates(const Plan& plan, const char* block_end) : plan_(plan), end_(block_end) {
    for (const folded_name_query& query : plan.folded) folded_.emplace_back(query, block_end);
    found_.assign(folded_.size() + 1, nullptr);
    done_.assign(found_.size(), false);
    done_[0] = plan.bytewise.empty();
  }

  // The first candidate in [from, block_end), where `from` is the start of
  // a line and never less than in the call before; null when there is none.
  const char* next(const char* from) {
    const char* first = nullptr;
    for (std::size_t i = 0; i < found_.size(); ++i) {
      if (done_[i]) continue;
      // A scan's last candidate stays the first from every `from` up to it.
      if (found_[i] == nullptr || found_[i] < from) {
        found_[i] = i == 0 ? plan_.next_bytewise(from, end_) : folded_[i - 1].next(from);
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
  const Plan& plan_;
  std::vector<folded_name_query::block_candidates> folded_;
  const char* end_;
  std::vector<const char*> found_;  // each scan's last candidate: the byte-by-byte one first
  std::vector<bool> done_;          // the scan has no candidate left
};

// Judges the lines that start in the window of the block that begins at
// `line`, taken apart through a line index of that window, and returns where
// the next line starts: for queries that judge every line.
const char* judge_window(const char* line, const char* block_end, const words_query& query,
                         line_index& index, char*& out) {
  const char probe = query.first_term_byte();
  const line_index::first_byte first{probe != '\0', toolkit::ascii_fold_bits(probe), probe};
  const bool one_byte = query.first_term_is_one_byte();
  char* written = out;  // kept in a register: the paths' bytes cannot change it
  const char* next = walk_window(
      line, block_end, index, first,
      [&](const char*, const char* feed, const arranged_line& parts) {
        if (!parts.has_path()) return;
        // Whether a line is found is as good as random where most are: the
        // path is written every time and kept or not without a branch.
        char* after_path =
            copy_line(written, parts.path, parts.path_end, /*break_end=*/feed + 1, block_end);
        // The index tells whether a name holds the first term's first byte;
        // for a one-byte literal that is the whole comparison.
        const bool holds_byte = first.wanted && index.any_start(parts.name, parts.name_end);
        const bool found =
            first.wanted && (one_byte || !holds_byte)
                ? query.matches_given_first(holds_byte, parts.name, parts.name_end, parts.path,
                                            parts.path_end)
                : query.matches(parts.name, parts.name_end, parts.path, parts.path_end);
        written = found ? after_path : written;
      },
      [&](const char* alone) { return judge_line(alone, block_end, query, written); });
  out = written;
  return next;
}

}  // namespace

words_search::words_search(const words_query& query) : query_(query) {
  auto plan = std::make_unique<scan_plan>();
  for (const std::string& text : query.scan_texts()) {
    if (!query.unicode() || folded_name_query::folds_as_ascii(text)) {
      std::string lowered;
      for (const char ch : text) lowered += toolkit::ascii_lower(ch);
      const auto [first, second] = two_least_common(text.size(), [&text](std::size_t i) {
        return byte_commonness(toolkit::ascii_upper(text[i]));
      });
      plan->bytewise_pairs.push_back({first, second, toolkit::ascii_fold_bits(lowered[first]),
                                      lowered[first], toolkit::ascii_fold_bits(lowered[second]),
                                      lowered[second]});
      plan->reach = std::max({plan->reach, first, second});
      plan->bytewise.push_back(std::move(lowered));
    } else {
      plan->folded.emplace_back(text);
    }
  }
  plan_ = std::move(plan);
}

words_search::~words_search() = default;

char* words_search::operator()(const char* begin, const char* end, char* out) const {
  const char* line = begin;  // always the start of a line
  if (plan_->empty()) {
    line_index index;
    while (line < end) line = judge_window(line, end, query_, index, out);
    return out;
  }
  block_candidates<scan_plan> candidates(*plan_, end);
  while (line < end) {
    const char* candidate = candidates.next(line);
    if (candidate == nullptr) return out;
    const char* feed = toolkit::find_last_byte(line, candidate, '\n');
    line = judge_line(feed != nullptr ? feed + 1 : line, end, query_, out);
  }
  return out;
}

bool search_list_words(toolkit::block_reader& list, const std::string& query_line,
                       const piece_writer& write, std::size_t piece_size) {
  const words_query query(query_line, toolkit::is_unicode(list.encoding()));
  return drive_engine(list, words_search(query), write, piece_size);
}

}  // namespace engine
