/*
 * Puts matches in order by name, size or date, in one of two ways. Without an index,
 * first_in_order passes the matches of the first tasks through a bounded heap, so only as many as
 * asked for are ever held and sorted. With one, index_entries sorts the whole list once,
 * matched_bits marks a search's matches by entry number, and ordered_matches walks the index and
 * picks out the marked ones, a stretch further with each call that needs more. Both ways read
 * entries through order_source, and both put entries without details last, in either direction.
 */
#include "match_order.h"

#include <algorithm>
#include <bitset>
#include <string_view>
#include <tuple>

namespace finder {
namespace {

unsigned char folded(char c) {
  // Bytes outside A-Z, those of UTF-8 sequences included, pass unchanged; as unsigned values they
  // sort after ASCII.
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// <0, 0 or >0 as `a` sorts before, with or after `b`, ignoring the case of
// A-Z; a text that begins the other first.
int compare_folded(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const unsigned char x = folded(a[i]);
    const unsigned char y = folded(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// A match's place by its size or date: those with details first, each
// nearer the first by its value, then in list order.
struct detail_key {
  // False sorts before true, so an unknown entry goes last whatever its value; reversing changes
  // only `value`, never this.
  bool unknown;
  std::uint64_t value;
  match_ref ref;

  bool operator<(const detail_key& other) const {
    return std::tie(unknown, value, ref) < std::tie(other.unknown, other.value, other.ref);
  }
};

detail_key detail_key_of(match_ref ref, engine::entry_order order, const order_source& source) {
  const engine::entry_details details = source.details_of(ref);
  if (!details.known) return {true, 0, ref};
  // Flipping the top bit lets signed times compare as unsigned: -1 becomes 0x7fff... and 0 becomes
  // 0x8000..., so times before zero still count as older. The complement then turns the order
  // round without touching the tie-break by ref: of sizes 10 and 20, ~20 is the lesser, so 20
  // comes first.
  const std::uint64_t value =
      order.by == engine::order_by::size
          ? details.size
          : static_cast<std::uint64_t>(details.write_time) ^ (std::uint64_t{1} << 63);
  // Biggest and newest first unless reversed.
  return {false, order.reversed ? value : ~value, ref};
}

// Keeps in `best` the `count` least of the keys `each` gives, by `before`:
// a heap with the last of them on top, which most keys do not pass.
template <typename Key, typename Before, typename Each>
std::vector<Key> least(std::size_t count, const Before& before, const Each& each) {
  std::vector<Key> best;
  // With nothing to keep, the heap would stay empty and best.front() below would have no element
  // to read.
  if (count == 0) return best;
  best.reserve(count);
  each([&](const Key& key) {
    if (best.size() < count) {
      best.push_back(key);
      std::push_heap(best.begin(), best.end(), before);
    } else if (before(key, best.front())) {
      // pop_heap moves the last of the kept keys to the back, where the new one overwrites it, so
      // the size stays at `count`. With count 2 and keys 5, 3, 4, 9: 5 and 3 are kept, 4 replaces
      // 5, 9 is dropped, and the sort gives 3, 4.
      std::pop_heap(best.begin(), best.end(), before);
      best.back() = key;
      std::push_heap(best.begin(), best.end(), before);
    }
  });
  std::sort_heap(best.begin(), best.end(), before);
  return best;
}

// Calls `take` with every match of the tasks [0, run), in list order.
template <typename Take>
void for_each_ref(const std::vector<std::unique_ptr<task_result>>& results, std::size_t run,
                  const Take& take) {
  for (std::size_t t = 0; t < run; ++t) {
    const task_result& result = *results[t];
    const std::size_t number = result.searched_chunk->number;
    for (std::size_t i = 0; i < result.size(); ++i) take(ref_of(number, result.index_at(i)));
  }
}

}  // namespace

// Needs `chunks` ascending by first_entry and a number not below the first chunk's, or there is no
// chunk before `after`. With chunks starting at 0, 100 and 250, number 100 finds the one at 250 as
// `after`, steps back to the one at 100 and gives index 0.
match_ref order_source::ref_of_entry(std::uint64_t number) const {
  // The last chunk whose first entry is at or before the number.
  const auto after = std::upper_bound(
      chunks.begin(), chunks.end(), number,
      [](std::uint64_t wanted, const chunk* held) { return wanted < held->first_entry; });
  const chunk& held = **(after - 1);
  return ref_of(held.number, static_cast<std::uint32_t>(number - held.first_entry));
}

engine::entry_details order_source::details_of(match_ref ref) const {
  return details_in(details, chunk_of(ref), index_of(ref));
}

entry order_source::entry_of(match_ref ref) const {
  entry found = chunk_of(ref).entry_at(index_of(ref));
  found.details = details_of(ref);
  return found;
}

// The functions capture `this`, so the order_source must outlive the fields it returns.
engine::entry_fields order_source::fields() const {
  engine::entry_fields fields;
  // Every sort reads each line's name or details: there it looks whether it
  // was cancelled.
  fields.name = [this](std::size_t ref) {
    // The exception is what ends a sort early, so it has to pass through the sort to whoever
    // started it. Relaxed is enough because the flag only asks to stop and hands over no other
    // data.
    if (cancelled != nullptr && cancelled->load(std::memory_order_relaxed)) throw sort_cancelled();
    const char* name_end;
    const char* name = chunk_of(ref).name_of(index_of(ref), &name_end);
    return std::string_view(name, static_cast<std::size_t>(name_end - name));
  };
  fields.path = [this](std::size_t ref) { return chunk_of(ref).entry_at(index_of(ref)).path; };
  fields.details = [this](std::size_t ref) {
    if (cancelled != nullptr && cancelled->load(std::memory_order_relaxed)) throw sort_cancelled();
    return details_of(ref);
  };
  return fields;
}

bool keeps_list_order(engine::entry_order order, const order_source& source) {
  if (order.by == engine::order_by::list) return true;
  // Without details every entry would be unknown and tie, which leaves list order anyway; names
  // need no details.
  return order.by != engine::order_by::name && !source.details;
}

std::unique_ptr<entry_index> index_entries(engine::order_by by, const order_source& source) {
  std::vector<match_ref> refs;
  std::size_t total = 0;
  for (const chunk* held : source.chunks) total += held->count();
  refs.reserve(total);
  for (const chunk* held : source.chunks) {
    for (std::size_t i = 0; i < held->count(); ++i) {
      refs.push_back(ref_of(held->number, static_cast<std::uint32_t>(i)));
    }
  }
  engine::sort_lines(&refs, {by, false}, source.fields());
  auto index = std::make_unique<entry_index>();
  index->entries.reserve(refs.size());
  // One bit per place, rounded up to whole words: 65 entries take two.
  index->tie_starts.assign((refs.size() + 63) / 64, 0);
  // The size stands for "no unknown entry", both for the check in the loop below and for a walk
  // from the end; by name it stays so.
  index->unknown_begin = refs.size();
  // Must call equal just what the sort leaves to list order, since a reversed walk keeps each such
  // run unturned. Two unknown entries tie; a known and an unknown one don't.
  const auto ties = [&](match_ref a, match_ref b) {
    if (by == engine::order_by::name) {
      const entry first = source.chunk_of(a).entry_at(order_source::index_of(a));
      const entry second = source.chunk_of(b).entry_at(order_source::index_of(b));
      return compare_folded(first.name, second.name) == 0 &&
             compare_folded(first.path, second.path) == 0;
    }
    const engine::entry_details first = source.details_of(a);
    const engine::entry_details second = source.details_of(b);
    if (!first.known || !second.known) return first.known == second.known;
    return by == engine::order_by::size ? first.size == second.size
                                        : first.write_time == second.write_time;
  };
  for (std::size_t place = 0; place < refs.size(); ++place) {
    const chunk& held = source.chunk_of(refs[place]);
    // Entry numbers are held in 32 bits, so they must stay below 2^32.
    index->entries.push_back(
        static_cast<std::uint32_t>(held.first_entry + order_source::index_of(refs[place])));
    // Sizes 9, 7, 7, 3 set the bits of places 0, 1 and 3.
    if (place == 0 || !ties(refs[place - 1], refs[place])) {
      index->tie_starts[place / 64] |= std::uint64_t{1} << (place % 64);
    }
    if (by != engine::order_by::name && index->unknown_begin == refs.size() &&
        !source.details_of(refs[place]).known) {
      index->unknown_begin = place;
    }
  }
  return index;
}

std::vector<std::uint64_t> matched_bits(const std::vector<std::unique_ptr<task_result>>& results,
                                        std::size_t run, std::uint64_t entries) {
  // `entries` must exceed every entry number in the results, as the writes below aren't checked
  // against it.
  std::vector<std::uint64_t> bits(static_cast<std::size_t>((entries + 63) / 64), 0);
  for (std::size_t t = 0; t < run; ++t) {
    const task_result& result = *results[t];
    const std::uint64_t first = result.searched_chunk->first_entry;
    if (result.every_count != 0) {
      // Every entry of the chunk: whole words between its ends.
      std::uint64_t number = first;
      const std::uint64_t end = first + result.every_count;
      // The words at the chunk's ends may be shared with its neighbours, so bits are added one by
      // one there. For first 60 and end 200, 60 to 63 are set singly, 64 to 191 as two whole
      // words, 192 to 199 singly.
      for (; number < end && number % 64 != 0; ++number)
        bits[number / 64] |= std::uint64_t{1} << (number % 64);
      for (; number + 64 <= end; number += 64) bits[number / 64] = ~std::uint64_t{0};
      for (; number < end; ++number) bits[number / 64] |= std::uint64_t{1} << (number % 64);
      continue;
    }
    for (std::size_t i = 0; i < result.size(); ++i) {
      const std::uint64_t number = first + result.index_at(i);
      bits[number / 64] |= std::uint64_t{1} << (number % 64);
    }
  }
  return bits;
}

ordered_matches::ordered_matches(const entry_index& index, std::vector<std::uint64_t> matched,
                                 bool reversed)
    : index_(index),
      matched_(std::move(matched)),
      next_(reversed ? index.unknown_begin : 0),
      in_unknown_(!reversed) {
  std::size_t matches = 0;
  for (const std::uint64_t word : matched_) matches += std::bitset<64>(word).count();
  // Room for every match at once, so that taking more later doesn't move the numbers already
  // taken.
  taken_.reserve(matches);
}

void ordered_matches::take(std::size_t begin, std::size_t end) {
  for (std::size_t place = begin; place < end; ++place) {
    // The index goes by place but the bits by entry number, hence the lookup between them.
    const std::uint32_t number = index_.entries[place];
    if ((matched_[number / 64] >> (number % 64)) & 1) taken_.push_back(number);
  }
}

// Goes on from where the last call stopped. The result may hold more than `count`, as whole runs
// or stretches are taken, or fewer once the index is used up.
const std::vector<std::uint32_t>& ordered_matches::first(std::size_t count) {
  // Forward, or reversed past the known: a stretch of places at a time.
  constexpr std::size_t stretch = 4096;
  const std::size_t size = index_.entries.size();
  while (taken_.size() < count) {
    if (!in_unknown_) {
      // The runs of ties from the last known, each in list order.
      if (next_ == 0) {
        in_unknown_ = true;
        next_ = index_.unknown_begin;
        continue;
      }
      // Steps back to the start of the tie run that ends at next_. For sizes 9, 7, 7, 3 and an
      // unknown fifth, the places taken are 3, then 1 and 2, then 0, and after the jump above 4;
      // going back place by place would turn the two 7s round.
      std::size_t begin = next_ - 1;
      while (begin > 0 && !starts_tie(begin)) --begin;
      take(begin, next_);
      next_ = begin;
      continue;
    }
    if (next_ >= size) break;
    const std::size_t end = std::min(size, next_ + stretch);
    take(next_, end);
    next_ = end;
  }
  return taken_;
}

std::vector<match_ref> refs_of(const std::vector<std::unique_ptr<task_result>>& results,
                               std::size_t run) {
  std::size_t total = 0;
  for (std::size_t t = 0; t < run; ++t) total += results[t]->size();
  std::vector<match_ref> refs;
  refs.reserve(total);
  for_each_ref(results, run, [&refs](match_ref ref) { refs.push_back(ref); });
  return refs;
}

std::vector<match_ref> first_in_order(const std::vector<std::unique_ptr<task_result>>& results,
                                      std::size_t run, std::size_t count, engine::entry_order order,
                                      const order_source& source) {
  std::vector<match_ref> first;
  if (keeps_list_order(order, source)) {
    for_each_ref(results, run, [&](match_ref ref) {
      if (first.size() < count) first.push_back(ref);
    });
    return first;
  }
  if (order.by == engine::order_by::name) {
    const auto name_of = [&source](match_ref ref) {
      const char* name_end;
      const char* name = source.chunk_of(ref).name_of(order_source::index_of(ref), &name_end);
      return std::string_view(name, static_cast<std::size_t>(name_end - name));
    };
    const auto before = [&](match_ref a, match_ref b) {
      // Paths are read only when the names tie, which spares most comparisons the second lookup.
      int by_text = compare_folded(name_of(a), name_of(b));
      if (by_text == 0) {
        by_text = compare_folded(source.chunk_of(a).entry_at(order_source::index_of(a)).path,
                                 source.chunk_of(b).entry_at(order_source::index_of(b)).path);
      }
      if (by_text != 0) return order.reversed ? by_text > 0 : by_text < 0;
      // Outside the reversal on purpose: full ties stay in list order both ways, as in
      // ordered_matches.
      return a < b;
    };
    return least<match_ref>(count, before,
                            [&](const auto& offer) { for_each_ref(results, run, offer); });
  }
  // Each key is worked out once per match, so the heap compares plain numbers without looking the
  // details up again.
  const std::vector<detail_key> best =
      least<detail_key>(count, std::less<detail_key>(), [&](const auto& offer) {
        for_each_ref(results, run,
                     [&](match_ref ref) { offer(detail_key_of(ref, order, source)); });
      });
  first.reserve(best.size());
  for (const detail_key& key : best) first.push_back(key.ref);
  return first;
}

}  // namespace finder
