#include "match_order.h"

#include <algorithm>
#include <string_view>
#include <tuple>

namespace finder {
namespace {

unsigned char folded(char c) {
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
  if (count == 0) return best;
  best.reserve(count);
  each([&](const Key& key) {
    if (best.size() < count) {
      best.push_back(key);
      std::push_heap(best.begin(), best.end(), before);
    } else if (before(key, best.front())) {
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

engine::entry_details details_in(const engine::details_file* details, const chunk& held,
                                 std::size_t index) {
  return details != nullptr ? details->at(held.line_of(index)) : engine::entry_details{};
}

engine::entry_details order_source::details_of(match_ref ref) const {
  return details_in(details, chunk_of(ref), index_of(ref));
}

entry order_source::entry_of(match_ref ref) const {
  entry found = chunk_of(ref).entry_at(index_of(ref));
  found.details = details_of(ref);
  return found;
}

engine::entry_fields order_source::fields() const {
  engine::entry_fields fields;
  fields.name = [this](std::size_t ref) {
    const char* name_end;
    const char* name = chunk_of(ref).name_of(index_of(ref), &name_end);
    return std::string_view(name, static_cast<std::size_t>(name_end - name));
  };
  fields.path = [this](std::size_t ref) { return chunk_of(ref).entry_at(index_of(ref)).path; };
  fields.details = [this](std::size_t ref) { return details_of(ref); };
  return fields;
}

bool keeps_list_order(engine::entry_order order, const order_source& source) {
  if (order.by == engine::order_by::list) return true;
  return order.by != engine::order_by::name && source.details == nullptr;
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
      int by_text = compare_folded(name_of(a), name_of(b));
      if (by_text == 0) {
        by_text = compare_folded(source.chunk_of(a).entry_at(order_source::index_of(a)).path,
                                 source.chunk_of(b).entry_at(order_source::index_of(b)).path);
      }
      if (by_text != 0) return order.reversed ? by_text > 0 : by_text < 0;
      return a < b;
    };
    return least<match_ref>(count, before,
                            [&](const auto& offer) { for_each_ref(results, run, offer); });
  }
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
