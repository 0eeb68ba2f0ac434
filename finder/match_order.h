// The matches of a search in an order of their names, sizes or dates, as
// engine::sort_lines puts them (ties in list order): every entry of the list
// sorted once per order, through which any answer is put in order in one
// pass; and, until then, the first screenfuls picked from the matches.
#ifndef FINDER_MATCH_ORDER_H_
#define FINDER_MATCH_ORDER_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/details_file.h"
#include "engine/entry_order.h"
#include "list_chunk.h"
#include "search_run.h"

namespace finder {

// A match as the orders handle it: its chunk's number in the high 32 bits,
// its index in the chunk in the low, so that it grows in list order. A line
// number as engine::sort_lines takes them.
using match_ref = std::size_t;
static_assert(sizeof(match_ref) == 8, "a match_ref holds a chunk number and an index");

inline match_ref ref_of(std::size_t chunk_number, std::uint32_t index) {
  return (chunk_number << 32) | index;
}

// What the orders read of a list: its chunks by number, and whether they
// hold their entries' details.
struct order_source {
  std::vector<const chunk*> chunks;
  bool details = false;  // false: every entry's are unknown
  // When set, a sort through fields() ends early, throwing sort_cancelled.
  const std::atomic<bool>* cancelled = nullptr;
  // What holds chunks beside the list's (the changes), for as long as the
  // source is read.
  std::shared_ptr<const void> kept;

  const chunk& chunk_of(match_ref ref) const { return *chunks[ref >> 32]; }
  static std::uint32_t index_of(match_ref ref) { return static_cast<std::uint32_t>(ref); }

  // The match of the entry numbered `number` in the list.
  match_ref ref_of_entry(std::uint64_t number) const;

  // The entry `ref` stands for, without spans, with its details.
  entry entry_of(match_ref ref) const;
  engine::entry_details details_of(match_ref ref) const;

  // The fields engine::sort_lines reads, for lines that are match_refs.
  engine::entry_fields fields() const;
};

// What a sort through order_source::fields() throws once cancelled.
struct sort_cancelled {};

// The details of the entry numbered `index` in `held` where the list has
// them (`details`); unknown otherwise.
inline engine::entry_details details_in(bool details, const chunk& held, std::size_t index) {
  return details ? held.details_at(index) : engine::entry_details{};
}

// Whether `order` leaves the matches as the list has them: the list's own
// order, or sizes and dates of a list that has none.
bool keeps_list_order(engine::entry_order order, const order_source& source);

// The matches of the finished tasks [0, run) of `results`, in list order.
std::vector<match_ref> refs_of(const std::vector<std::unique_ptr<task_result>>& results,
                               std::size_t run);

// Every entry of the list in one order, by their numbers in the list.
struct entry_index {
  std::vector<std::uint32_t> entries;  // in the order, not reversed
  // A bit per place in `entries`: set where an entry does not tie with the
  // one before it.
  std::vector<std::uint64_t> tie_starts;
  std::size_t unknown_begin = 0;  // the places from here on: details unknown
};

// Every entry of `source` sorted by `by` (engine::sort_lines).
std::unique_ptr<entry_index> index_entries(engine::order_by by, const order_source& source);

// Bits by entry number in the list: those of the matches of the finished
// tasks [0, run) of `results`, among `entries` entries.
std::vector<std::uint64_t> matched_bits(const std::vector<std::unique_ptr<task_result>>& results,
                                        std::size_t run, std::uint64_t entries);

// The entries whose bit is set in `matched`, in the order of an
// entry_index, reversed or not (ties still in list order, unknown details
// still last), taken as far as asked: the first screenful of a large answer
// costs only the places walked to find it.
class ordered_matches {
 public:
  ordered_matches(const entry_index& index, std::vector<std::uint64_t> matched, bool reversed);

  // The numbers in the list of at least the first `count` (or all there
  // are), in order.
  const std::vector<std::uint32_t>& first(std::size_t count);
  // All of them.
  const std::vector<std::uint32_t>& all() { return first(SIZE_MAX); }

 private:
  void take(std::size_t begin, std::size_t end);
  bool starts_tie(std::size_t place) const {
    return (index_.tie_starts[place / 64] >> (place % 64)) & 1;
  }

  const entry_index& index_;
  const std::vector<std::uint64_t> matched_;
  std::vector<std::uint32_t> taken_;
  // Walked up to here: forward, the next place; reversed, the end of the
  // next run of ties to take, then (once at 0) the next unknown place.
  std::size_t next_;
  bool in_unknown_;
};

// The first `count` matches of the finished tasks [0, run) of `results` in
// `order`: one pass that keeps the best so far, for a screenful while the
// whole answer is still being sorted.
std::vector<match_ref> first_in_order(const std::vector<std::unique_ptr<task_result>>& results,
                                      std::size_t run, std::size_t count, engine::entry_order order,
                                      const order_source& source);

}  // namespace finder

#endif  // FINDER_MATCH_ORDER_H_
