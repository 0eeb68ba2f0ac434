// Entries sorted by a key made once per line: a number for sizes and dates,
// the first eight folded bytes of the name for names, the rest of the name
// and the path read only where those agree.
#include "engine/entry_order.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace engine {
namespace {

// A line's key and its place among the lines given, which breaks ties.
struct keyed_line {
  std::uint64_t key;
  std::uint32_t place;
};

unsigned char folded(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// The first eight folded bytes of `text`, the first the most significant,
// zeros after its end.
std::uint64_t folded_prefix(std::string_view text) {
  std::uint64_t prefix = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    prefix = (prefix << 8) | (i < text.size() ? folded(text[i]) : 0);
  }
  return prefix;
}

// <0, 0 or >0 as `a` sorts before, with or after `b`, ignoring A-Z's case.
int compare_folded(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const int difference = folded(a[i]) - folded(b[i]);
    if (difference != 0) return difference;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Sorts by key (higher first when `descending`), ties in their place.
template <typename Compare_rest>
void sort_keyed(std::vector<keyed_line>* keyed, bool descending, const Compare_rest& compare_rest) {
  std::sort(keyed->begin(), keyed->end(), [&](const keyed_line& a, const keyed_line& b) {
    if (a.key != b.key) return descending ? a.key > b.key : a.key < b.key;
    const int rest = compare_rest(a, b);
    if (rest != 0) return descending ? rest > 0 : rest < 0;
    return a.place < b.place;
  });
}

// A time as a number that sorts as the time does.
std::uint64_t time_key(std::int64_t time) {
  return static_cast<std::uint64_t>(time) ^ (std::uint64_t{1} << 63);
}

void sort_by_name(std::vector<std::size_t>* lines, bool reversed, const entry_fields& fields) {
  std::vector<keyed_line> keyed(lines->size());
  for (std::size_t place = 0; place < lines->size(); ++place) {
    keyed[place] = {folded_prefix(fields.name((*lines)[place])), static_cast<std::uint32_t>(place)};
  }
  sort_keyed(&keyed, reversed, [&](const keyed_line& a, const keyed_line& b) {
    const std::size_t line_a = (*lines)[a.place];
    const std::size_t line_b = (*lines)[b.place];
    const int by_name = compare_folded(fields.name(line_a), fields.name(line_b));
    return by_name != 0 ? by_name : compare_folded(fields.path(line_a), fields.path(line_b));
  });
  std::vector<std::size_t> sorted(lines->size());
  for (std::size_t i = 0; i < keyed.size(); ++i) sorted[i] = (*lines)[keyed[i].place];
  *lines = std::move(sorted);
}

// Sizes or dates: the lines with details sorted by them, the others after.
void sort_by_details(std::vector<std::size_t>* lines, order_by by, bool reversed,
                     const entry_fields& fields) {
  std::vector<keyed_line> keyed;
  keyed.reserve(lines->size());
  std::vector<std::size_t> unknown;
  for (std::size_t place = 0; place < lines->size(); ++place) {
    const entry_details details = fields.details((*lines)[place]);
    if (!details.known) {
      unknown.push_back((*lines)[place]);
      continue;
    }
    const std::uint64_t key = by == order_by::size ? details.size : time_key(details.write_time);
    keyed.push_back({key, static_cast<std::uint32_t>(place)});
  }
  // Biggest and newest first unless reversed.
  sort_keyed(&keyed, !reversed, [](const keyed_line&, const keyed_line&) { return 0; });
  std::vector<std::size_t> sorted;
  sorted.reserve(lines->size());
  for (const keyed_line& line : keyed) sorted.push_back((*lines)[line.place]);
  sorted.insert(sorted.end(), unknown.begin(), unknown.end());
  *lines = std::move(sorted);
}

}  // namespace

void sort_lines(std::vector<std::size_t>* lines, entry_order order, const entry_fields& fields) {
  switch (order.by) {
    case order_by::list:
      if (order.reversed) std::reverse(lines->begin(), lines->end());
      return;
    case order_by::name:
      sort_by_name(lines, order.reversed, fields);
      return;
    case order_by::size:
    case order_by::date:
      sort_by_details(lines, order.by, order.reversed, fields);
      return;
  }
}

}  // namespace engine
