// One query as the finder searches its chunks: the words query read from
// the text, what the words rule tells of every name that matches it, and
// the scans for its texts. Built once per query, then only read, by any
// number of threads at once.
#ifndef FINDER_QUERY_PLAN_H_
#define FINDER_QUERY_PLAN_H_

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/candidate_scan.h"
#include "engine/name_kinds.h"
#include "engine/words_plan.h"
#include "engine/words_query.h"
#include "entry.h"
#include "list_chunk.h"
#include "toolkit/lines.h"

namespace finder {

class query_plan {
 public:
  // The plan of `text` (as the searcher reads it from its query file) for a
  // list of `encoding`.
  query_plan(const std::string& text, toolkit::text_encoding encoding);
  query_plan(const query_plan&) = delete;
  query_plan& operator=(const query_plan&) = delete;

  const engine::words_query& words() const { return words_; }

  // The query without terms: every entry matches.
  bool empty() const { return words_.terms().empty(); }

  // True when every entry that matches this query matches `wider`'s, so
  // that its matches are found among those of `wider`.
  bool narrows(const query_plan& wider) const { return engine::narrows(words_, wider.words_); }

  // How find_in goes through a chunk.
  enum class chunk_walk {
    none,           // the empty query: every entry matches, none is looked at
    kinds_alone,    // one letter: the kinds of a name answer, but for bytes above 0x7F
    each_judged,    // every entry judged, cheap checks first
    names_scanned,  // the names scanned for the scan texts, those that hold one judged
  };
  chunk_walk walk() const { return walk_; }

  // True when the entry numbered `index` in `searched` matches the query.
  bool accepts(const chunk& searched, std::uint32_t index) const {
    const std::uint32_t name_kinds = searched.name_kinds[index];
    if ((name_kinds & names_.kinds) != names_.kinds) return false;
    if ((name_kinds & names_.deciding_letters) != 0 && name_kinds != engine::every_kind) {
      return true;
    }
    const std::vector<std::uint32_t>& alternatives = names_.alternative_kinds;
    if (!alternatives.empty() &&
        std::none_of(alternatives.begin(), alternatives.end(),
                     [name_kinds](std::uint32_t each) { return (name_kinds & each) == each; })) {
      return false;
    }
    const char* name_end;
    const char* name = searched.name_of(index, &name_end);
    if (!names_.ends_with_suffix(name, name_end)) return false;
    if (names_.suffix_decides) return true;
    // Filters read the entry's details: unknown where the list has none.
    const engine::entry_details details =
        words_.has_filters() ? searched.details_at(index) : engine::entry_details{};
    if (!names_.reads_path) return words_.matches(name, name_end, name_end, name_end, &details);
    const entry whole = searched.entry_at(index);
    const char* path = whole.path.data();
    return words_.matches(name, name_end, path, path + whole.path.size(), &details);
  }

  // True when the query judges entries by their details: its search waits
  // until the list is loaded, and its details with it.
  bool reads_details() const { return words_.has_filters(); }

  // A walk over entries looks whether its search was cancelled at each
  // entry whose number has none of these bits.
  static constexpr std::size_t cancel_check_mask = 0xfff;

  // Appends to `found` the number of each entry of `searched` that matches,
  // in order; nothing for the empty query, whose matches are every entry.
  // Stops early, its answer cut short, once `cancelled` is set.
  void find_in(const chunk& searched, const std::atomic<bool>& cancelled,
               std::vector<std::uint32_t>& found) const;

  // Where the query matched an entry that matches it: the same judgement,
  // its places kept.
  std::vector<match_span> spans_in(const entry& shown) const;

 private:
  void find_by_kinds(const chunk& searched, std::vector<std::uint32_t>& found) const;
  void find_by_scan(const chunk& searched, const std::atomic<bool>& cancelled,
                    std::vector<std::uint32_t>& found) const;
  void find_by_judging_each(const chunk& searched, const std::atomic<bool>& cancelled,
                            std::vector<std::uint32_t>& found) const;

  engine::words_query words_;
  engine::words_name_plan names_;  // what every matching name holds
  // The scan texts, each by the rule the searcher takes for it in this list,
  // which finds a text exactly where the words rule's literal does.
  engine::candidate_scan scan_;
  chunk_walk walk_;
};

}  // namespace finder

#endif  // FINDER_QUERY_PLAN_H_
