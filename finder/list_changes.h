// The changes a keeper logged beside the list (engine/change_log.h), applied
// to the list the finder read without reading it again: the entries new, or
// whose size or date changed, in one small chunk searched after the list's
// own, and the list's entries no longer shown (gone, or shown with their new
// details from that chunk).
#ifndef FINDER_LIST_CHANGES_H_
#define FINDER_LIST_CHANGES_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/change_log.h"
#include "engine/entry_details.h"
#include "list_chunk.h"

namespace finder {

// One state of the changes, made whole and then only read, by any thread.
struct list_changes {
  // The entries added, in the order they came, with their details; null
  // when there are none. Numbered as the chunk after the list's last.
  std::unique_ptr<chunk> added;
  // The list's own entries that are not shown, each as its name part, "|"
  // and its path part.
  std::set<std::string, std::less<>> hidden_entries;
  // A bit per hash of the names of those entries, for a quick "no".
  std::vector<std::uint64_t> hidden_name_bits;

  // How many of the list's own entries are not shown, once counted on the
  // pool (0 until then): for the count of the entries shown.
  mutable std::atomic<std::uint64_t> hidden_listed{0};

  // True when the list's entry numbered `index` in `held` is not shown.
  bool hides(const chunk& held, std::uint32_t index) const;
  // Counts the entries of `chunks` it hides into hidden_listed.
  void count_hidden(const std::vector<const chunk*>& chunks) const;
  bool hides_any() const { return !hidden_entries.empty(); }
  std::uint64_t added_count() const { return added ? added->count() : 0; }
};

// The records applied so far, from which each state is made.
class change_set {
 public:
  // Applies records in the order they came: a "+" shows its line with its
  // details (in place of the list's, or of an earlier "+"), a "-" shows it
  // no more.
  void apply(const std::vector<engine::logged_change>& records);

  bool empty() const { return hidden_.empty(); }

  // The state for a list of `chunks` chunks holding `entries` entries on
  // `lines` lines. Throws std::bad_alloc when memory runs out.
  std::shared_ptr<const list_changes> make(std::size_t chunks, std::uint64_t entries,
                                           std::uint64_t lines) const;

 private:
  // Each line shown with its details, by line, and the order they came in.
  std::map<std::string, std::pair<engine::entry_details, std::uint64_t>> added_;
  std::uint64_t next_arrival_ = 0;
  std::set<std::string> hidden_;  // every line a record named
};

}  // namespace finder

#endif  // FINDER_LIST_CHANGES_H_
