// The words search over whole blocks: the block is scanned for the text of
// the query's rarest term and each hit widened to its line, which every term
// then judges; a query without such text judges every line.
#include "toolkit/detail/words_search.h"

#include <vector>

#include "toolkit/detail/arranged_line.h"
#include "toolkit/detail/block_copy.h"
#include "toolkit/detail/byte_scan.h"
#include "toolkit/detail/folded_name_query.h"
#include "toolkit/detail/name_query.h"

namespace toolkit {

// The scans for the query's scan texts: byte by byte for an 8-bit list and
// for text whose letters have only ASCII case partners, else under folding.
struct words_search::scan_plan {
  std::vector<name_query> bytewise;
  std::vector<folded_name_query> folded;

  bool empty() const { return bytewise.empty() && folded.empty(); }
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
class block_candidates {
 public:
  template <typename Plan>
  block_candidates(const Plan& plan, const char* block_end)
      : bytewise_(plan.bytewise), end_(block_end) {
    for (const folded_name_query& query : plan.folded) folded_.emplace_back(query, block_end);
    found_.assign(bytewise_.size() + folded_.size(), nullptr);
    done_.assign(found_.size(), false);
  }

  // The first candidate in [from, block_end), where `from` is the start of
  // a line and never less than in the call before; null when there is none.
  const char* next(const char* from) {
    const char* first = nullptr;
    for (std::size_t i = 0; i < found_.size(); ++i) {
      if (done_[i]) continue;
      // A scan's last candidate stays the first from every `from` up to it.
      if (found_[i] == nullptr || found_[i] < from) {
        found_[i] = i < bytewise_.size() ? bytewise_[i].next_candidate(from, end_)
                                         : folded_[i - bytewise_.size()].next(from);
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
  const std::vector<name_query>& bytewise_;
  std::vector<folded_name_query::block_candidates> folded_;
  const char* end_;
  std::vector<const char*> found_;  // each scan's last candidate
  std::vector<bool> done_;          // the scan has no candidate left
};

}  // namespace

words_search::words_search(const words_query& query) : query_(query) {
  auto plan = std::make_unique<scan_plan>();
  for (const std::string& text : query.scan_texts()) {
    if (!query.unicode() || folded_name_query::folds_as_ascii(text)) {
      plan->bytewise.emplace_back(text);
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
    while (line < end) line = judge_line(line, end, query_, out);
    return out;
  }
  block_candidates candidates(*plan_, end);
  while (line < end) {
    const char* candidate = candidates.next(line);
    if (candidate == nullptr) return out;
    const char* feed = find_last_byte(line, candidate, '\n');
    line = judge_line(feed != nullptr ? feed + 1 : line, end, query_, out);
  }
  return out;
}

bool search_list_words(block_reader& list, const std::string& query_line, const piece_writer& write,
                       std::size_t piece_size) {
  const words_query query(query_line, is_unicode(list.encoding()));
  return drive_engine(list, words_search(query), write, piece_size);
}

}  // namespace toolkit
