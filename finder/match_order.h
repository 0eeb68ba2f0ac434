// The matches of a search in an order of their details or names: the first
// screenful picked from them at once, and the whole answer sorted, both as
// engine::sort_lines puts them (ties in list order).
#ifndef FINDER_MATCH_ORDER_H_
#define FINDER_MATCH_ORDER_H_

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

// What the orders read of a list: its chunks by number and its details.
struct order_source {
  std::vector<const chunk*> chunks;
  const engine::details_file* details = nullptr;  // null: every entry's are unknown

  const chunk& chunk_of(match_ref ref) const { return *chunks[ref >> 32]; }
  static std::uint32_t index_of(match_ref ref) { return static_cast<std::uint32_t>(ref); }

  // The entry `ref` stands for, without spans, with its details.
  entry entry_of(match_ref ref) const;
  engine::entry_details details_of(match_ref ref) const;

  // The fields engine::sort_lines reads, for lines that are match_refs.
  engine::entry_fields fields() const;
};

// The details of the entry numbered `index` in `held`, from `details`
// (null: unknown).
engine::entry_details details_in(const engine::details_file* details, const chunk& held,
                                 std::size_t index);

// Whether `order` leaves the matches as the list has them: the list's own
// order, or sizes and dates of a list that has none.
bool keeps_list_order(engine::entry_order order, const order_source& source);

// The matches of the finished tasks [0, run) of `results`, in list order.
std::vector<match_ref> refs_of(const std::vector<std::unique_ptr<task_result>>& results,
                               std::size_t run);

// The first `count` matches of the finished tasks [0, run) of `results` in
// `order`: one pass that keeps the best so far, for a screenful while the
// whole answer is still being sorted.
std::vector<match_ref> first_in_order(const std::vector<std::unique_ptr<task_result>>& results,
                                      std::size_t run, std::size_t count, engine::entry_order order,
                                      const order_source& source);

}  // namespace finder

#endif  // FINDER_MATCH_ORDER_H_
