// The scans for a few texts at once, by the list's letter-case rule.
#include "engine/candidate_scan.h"

#include <algorithm>

#include "engine/name_query.h"
#include "toolkit/ascii.h"

namespace engine {

candidate_scan::candidate_scan(const std::vector<std::string>& texts, bool unicode) {
  for (const std::string& text : texts) {
    if (unicode && !folded_name_query::folds_as_ascii(text)) {
      folded_.emplace_back(text);
      continue;
    }
    std::string lowered;
    for (const char ch : text) lowered += toolkit::ascii_lower(ch);
    const auto [first, second] = two_least_common(text.size(), [&text](std::size_t i) {
      return byte_commonness(toolkit::ascii_upper(text[i]));
    });
    bytewise_pairs_.push_back({first, second, toolkit::ascii_fold_bits(lowered[first]),
                               lowered[first], toolkit::ascii_fold_bits(lowered[second]),
                               lowered[second]});
    reach_ = std::max({reach_, first, second});
    bytewise_.push_back(std::move(lowered));
  }
}

// True when one of the byte-by-byte texts may start at `at`, before `end`:
// its first bytes (up to name_query::short_query) are there.
bool candidate_scan::bytewise_at(const char* at, const char* end) const {
  for (const std::string& text : bytewise_) {
    const std::size_t check = std::min(text.size(), name_query::short_query);
    if (static_cast<std::size_t>(end - at) < text.size()) continue;
    std::size_t i = 0;
    while (i < check && toolkit::ascii_lower(at[i]) == text[i]) ++i;
    if (i == check) return true;
  }
  return false;
}

// The first place in [from, end) where a byte-by-byte text may start; null
// when there is none.
const char* candidate_scan::next_bytewise(const char* from, const char* end) const {
  const auto confirm = [&](const char* at) { return bytewise_at(at, end); };
  const char* at = from;
  if (static_cast<std::size_t>(end - from) > reach_) {
    const char* last = end - 1 - reach_;
    const char* found = toolkit::find_any_byte_pair(from, last, bytewise_pairs_.data(),
                                                    bytewise_pairs_.size(), confirm);
    if (found != nullptr) return found;
    at = last + 1;
  }
  for (; at < end; ++at) {
    if (confirm(at)) return at;
  }
  return nullptr;
}

candidate_scan::cursor::cursor(const candidate_scan& scan, const char* block_end)
    : scan_(scan), end_(block_end) {
  for (const folded_name_query& query : scan.folded_) folded_.emplace_back(query, block_end);
  found_.assign(folded_.size() + 1, nullptr);
  done_.assign(found_.size(), false);
  done_[0] = scan.bytewise_.empty();
}

}  // namespace engine
