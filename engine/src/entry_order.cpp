// Entries sorted by keys of eight bytes, by radix, which keeps ties in
// their order: a number for sizes and dates; for names the folded name and
// path eight bytes at a time, each run of lines that agree so far sorted by
// its next eight.
#include "engine/entry_order.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace engine {
namespace {

// A line's key and its place among the lines given.
struct keyed_line {
  std::uint64_t key;
  std::uint32_t place;
};

// `lines` in the order of `keyed`'s places.
std::vector<std::size_t> in_keyed_order(const std::vector<keyed_line>& keyed,
                                        const std::vector<std::size_t>& lines) {
  std::vector<std::size_t> sorted;
  sorted.reserve(lines.size());
  for (const keyed_line& line : keyed) sorted.push_back(lines[line.place]);
  return sorted;
}

// Sorts by key, lowest first, ties in the order they are in: one pass of
// counting per 16 bits of the key, skipped where every key has the same.
void radix_sort(std::vector<keyed_line>* keyed) {
  std::vector<keyed_line> spare(keyed->size());
  std::vector<std::size_t> counts(65536);
  for (int shift = 0; shift < 64; shift += 16) {
    std::fill(counts.begin(), counts.end(), 0);
    for (const keyed_line& line : *keyed) ++counts[(line.key >> shift) & 0xFFFF];
    if (std::find(counts.begin(), counts.end(), keyed->size()) != counts.end()) continue;
    std::size_t start = 0;
    for (std::size_t& count : counts) start += std::exchange(count, start);
    for (const keyed_line& line : *keyed) spare[counts[(line.key >> shift) & 0xFFFF]++] = line;
    keyed->swap(spare);
  }
}

unsigned char folded(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// A line as names sort it: its folded name, a zero byte, its folded path.
// Names hold no zero byte, so a name that begins another sorts first.
struct name_and_path {
  std::string_view name;
  std::string_view path;

  std::size_t size() const { return name.size() + 1 + path.size(); }

  unsigned char at(std::size_t i) const {
    if (i < name.size()) return folded(name[i]);
    if (i == name.size() || i - name.size() - 1 >= path.size()) return 0;
    return folded(path[i - name.size() - 1]);
  }

  // <0, 0 or >0 as this text sorts before, with or after `other`, both
  // alike before `depth`.
  int compare(const name_and_path& other, std::size_t depth) const {
    const std::size_t common = std::min(size(), other.size());
    for (std::size_t i = depth; i < common; ++i) {
      if (at(i) != other.at(i)) return at(i) < other.at(i) ? -1 : 1;
    }
    return size() < other.size() ? -1 : size() > other.size() ? 1 : 0;
  }

  // The eight bytes from `depth`, the first the most significant, zeros
  // after the end.
  std::uint64_t chunk(std::size_t depth) const {
    std::uint64_t bytes = 0;
    for (std::size_t i = depth; i < depth + 8; ++i) bytes = (bytes << 8) | at(i);
    return bytes;
  }
};

// Sorts `keyed` by key, ties in their place; radix where there are many.
void sort_run(keyed_line* begin, keyed_line* end) {
  if (end - begin > 65536) {
    std::vector<keyed_line> run(begin, end);
    radix_sort(&run);
    std::copy(run.begin(), run.end(), begin);
    return;
  }
  std::sort(begin, end, [](const keyed_line& a, const keyed_line& b) {
    return a.key != b.key ? a.key < b.key : a.place < b.place;
  });
}

// A run this short is sorted by comparing its texts, each read once.
constexpr std::size_t few_lines = 64;

template <typename Text_of>
void sort_few_by_text(keyed_line* run, std::size_t size, std::size_t depth, bool reversed,
                      const Text_of& text_of) {
  struct line_text {
    name_and_path text;
    std::uint32_t place;
  };
  line_text texts[few_lines];
  for (std::size_t i = 0; i < size; ++i) texts[i] = {text_of(run[i]), run[i].place};
  std::sort(texts, texts + size, [depth, reversed](const line_text& a, const line_text& b) {
    const int order = a.text.compare(b.text, depth);
    if (order != 0) return reversed ? order > 0 : order < 0;
    return a.place < b.place;
  });
  for (std::size_t i = 0; i < size; ++i) run[i].place = texts[i].place;
}

void sort_by_name(std::vector<std::size_t>* lines, bool reversed, const entry_fields& fields) {
  const auto text_of = [&](const keyed_line& line) {
    const std::size_t at = (*lines)[line.place];
    return name_and_path{fields.name(at), fields.path(at)};
  };
  // Each run of lines that agree so far is sorted by their next eight
  // bytes, until they differ or end; lines whose text ends together tie.
  struct run {
    std::size_t begin;
    std::size_t end;
    std::size_t depth;
  };
  std::vector<keyed_line> keyed(lines->size());
  for (std::size_t place = 0; place < lines->size(); ++place) {
    keyed[place].place = static_cast<std::uint32_t>(place);
  }
  std::vector<run> runs;
  if (!keyed.empty()) runs.push_back({0, keyed.size(), 0});
  while (!runs.empty()) {
    const run next = runs.back();
    runs.pop_back();
    if (next.end - next.begin <= few_lines) {
      sort_few_by_text(&keyed[next.begin], next.end - next.begin, next.depth, reversed, text_of);
      continue;
    }
    for (std::size_t i = next.begin; i < next.end; ++i) {
      const std::uint64_t chunk = text_of(keyed[i]).chunk(next.depth);
      keyed[i].key = reversed ? ~chunk : chunk;
    }
    sort_run(&keyed[next.begin], &keyed[next.begin] + (next.end - next.begin));
    for (std::size_t begin = next.begin; begin < next.end;) {
      std::size_t end = begin + 1;
      while (end < next.end && keyed[end].key == keyed[begin].key) ++end;
      if (end - begin > 1 && text_of(keyed[begin]).size() > next.depth + 8) {
        runs.push_back({begin, end, next.depth + 8});
      }
      begin = end;
    }
  }
  *lines = in_keyed_order(keyed, *lines);
}

// A time as a number that sorts as the time does.
std::uint64_t time_key(std::int64_t time) {
  return static_cast<std::uint64_t>(time) ^ (std::uint64_t{1} << 63);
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
    // Biggest and newest first unless reversed.
    keyed.push_back({reversed ? key : ~key, static_cast<std::uint32_t>(place)});
  }
  radix_sort(&keyed);
  std::vector<std::size_t> sorted = in_keyed_order(keyed, *lines);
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
