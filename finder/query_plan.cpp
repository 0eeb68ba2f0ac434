#include "query_plan.h"

#include "engine/line_walk.h"

namespace finder {
namespace {

// After engine::dense_hits candidates in consecutive names, the next
// `dense_run` names are checked one by one without a scan.
constexpr int dense_run = 256;

}  // namespace

query_plan::query_plan(const std::string& text, toolkit::text_encoding encoding)
    : words_(text, toolkit::is_unicode(encoding)),
      names_(words_),
      scan_(names_.scan_texts, words_.unicode()) {
  // Where every matching name's ending is known, every entry is judged by
  // it first, which is quicker than a scan that stops at nearly every name
  // (`*.` while `*.pdf` is typed); so where letters decide alone.
  if (empty()) {
    walk_ = chunk_walk::none;
  } else if (names_.one_letter) {
    walk_ = chunk_walk::kinds_alone;
  } else if (scan_.empty() || !names_.suffix.empty() || names_.deciding_letters != 0) {
    walk_ = chunk_walk::each_judged;
  } else {
    walk_ = chunk_walk::names_scanned;
  }
}

void query_plan::find_in(const chunk& searched, const std::atomic<bool>& cancelled,
                         std::vector<std::uint32_t>& found) const {
  switch (walk_) {
    case chunk_walk::none:
      return;
    case chunk_walk::kinds_alone:
      return find_by_kinds(searched, found);
    case chunk_walk::each_judged:
      return find_by_judging_each(searched, cancelled, found);
    case chunk_walk::names_scanned:
      return find_by_scan(searched, cancelled, found);
  }
}

// A one-letter query: the kinds of each name answer alone, but for names
// with bytes above 0x7F, which hold every kind: those are compared.
void query_plan::find_by_kinds(const chunk& searched, std::vector<std::uint32_t>& found) const {
  const auto count = static_cast<std::uint32_t>(searched.count());
  found.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t kinds = searched.name_kinds[i];
    if ((kinds & names_.kinds) == 0) continue;
    if (kinds == engine::every_kind && !accepts(searched, i)) continue;
    found.push_back(i);
  }
}

// Any other query with scan texts: the names are scanned for candidates,
// and the name that holds one is compared; where nearly every name holds
// one, the scan only adds work and the next names are compared one by one.
void query_plan::find_by_scan(const chunk& searched, const std::atomic<bool>& cancelled,
                              std::vector<std::uint32_t>& found) const {
  const auto count = static_cast<std::uint32_t>(searched.count());
  const char* names = searched.names.get();
  const char* names_end = names + searched.names_size;
  const std::vector<std::uint32_t>& name_starts = searched.name_starts;
  // Room for every entry: pages that are not written never take memory,
  // and a dense answer is never copied as it grows.
  found.reserve(count);
  std::uint32_t index = 0;  // the next name to look at
  int consecutive_hits = 0;
  engine::candidate_scan::cursor candidates(scan_, names_end);
  const auto check_name = [&] {
    if (accepts(searched, index)) found.push_back(index);
    ++index;
  };
  while (index < count && !cancelled.load(std::memory_order_relaxed)) {
    if (consecutive_hits == engine::dense_hits) {
      for (int i = 0; i < dense_run && index < count; ++i) check_name();
      consecutive_hits = 0;
      continue;
    }
    const char* candidate = candidates.next(names + name_starts[index]);
    if (candidate == nullptr) break;
    // The name that holds the candidate: the last that starts at or before it.
    const auto offset = static_cast<std::uint32_t>(candidate - names);
    const auto holding_name = static_cast<std::uint32_t>(
        std::upper_bound(name_starts.begin() + index, name_starts.end(), offset) -
        name_starts.begin() - 1);
    consecutive_hits = holding_name == index ? consecutive_hits + 1 : 0;
    index = holding_name;
    check_name();
  }
}

// Every entry judged: for a query without a name term to scan for, and for
// those whose cheap checks (a name's ending, its letters) come before a scan
// that would stop at nearly every name.
void query_plan::find_by_judging_each(const chunk& searched, const std::atomic<bool>& cancelled,
                                      std::vector<std::uint32_t>& found) const {
  const auto count = static_cast<std::uint32_t>(searched.count());
  found.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    if ((i & cancel_check_mask) == 0 && cancelled.load(std::memory_order_relaxed)) return;
    if (accepts(searched, i)) found.push_back(i);
  }
}

std::vector<match_span> query_plan::spans_in(const entry& shown) const {
  std::vector<match_span> spans;
  if (empty()) return spans;
  const char* name = shown.name.data();
  const char* path = shown.path.data();
  std::vector<engine::words_span> name_spans, path_spans;
  words_.matched_spans(name, name + shown.name.size(), path, path + shown.path.size(), &name_spans,
                       &path_spans, &shown.details);
  const auto add = [&spans](entry_part part, const char* base,
                            const std::vector<engine::words_span>& found) {
    for (const engine::words_span& span : found) {
      if (span.begin == span.end) continue;
      spans.push_back({part, static_cast<std::size_t>(span.begin - base),
                       static_cast<std::size_t>(span.end - base)});
    }
  };
  add(entry_part::name, name, name_spans);
  add(entry_part::path, path, path_spans);
  return spans;
}

}  // namespace finder
