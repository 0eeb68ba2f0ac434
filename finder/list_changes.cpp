/*
 * Turns logged changes into a layer over a list's chunks: a set of entries to hide and one extra
 * chunk of lines added. change_set::apply gathers the records, make copies the result into a new
 * list_changes, and hides answers for one entry at a time. make and hides must derive bits and
 * keys the same way, or hidden entries would show.
 */
#include "list_changes.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/arranged_line.h"
#include "list_memory.h"

namespace finder {
namespace {

// The bits of the names' hashes: few hidden names leave most of them clear.
constexpr std::size_t hidden_name_bit_count = std::size_t{1} << 16;

// The mask keeps the remainder because the count is a power of two: a hash of 65541 gives bit 5.
std::size_t name_bit(std::string_view name) {
  return std::hash<std::string_view>()(name) & (hidden_name_bit_count - 1);
}

engine::arranged_line parts_of(const std::string& line) {
  return engine::split_arranged_line(line.data(), line.data() + line.size(), false);
}

std::string_view view_of(const char* begin, const char* end) {
  return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

// The chunk of the lines added, in the order they came, with their details.
std::unique_ptr<chunk> added_chunk(
    const std::vector<std::pair<const std::string*, engine::entry_details>>& lines) {
  std::size_t size = 0;
  for (const auto& line : lines) size += line.first->size() + 1;
  auto made = std::make_unique<chunk>();
  made->text = take_list_memory(size, size);
  char* out = made->text.get();
  for (const auto& line : lines) {
    std::memcpy(out, line.first->data(), line.first->size());
    out += line.first->size();
    *out++ = '\n';
  }
  made->size = size;
  // Needs text and size set first; count and line_of below rely on the index.
  index_lines(*made);
  made->details.reset(
      new unsigned char[std::max<std::size_t>(1, made->count()) * engine::details_record_size]);
  // Details are stored by entry index but lines is indexed by line number, so line_of translates.
  for (std::size_t i = 0; i < made->count(); ++i) {
    const std::uint64_t line = made->line_of(i);
    engine::encode_details(lines[static_cast<std::size_t>(line)].second,
                           &made->details[i * engine::details_record_size]);
  }
  return made;
}

}  // namespace

// A clear bit proves the name is not hidden and saves the string lookup. A set bit may come from
// another name, so the whole entry is then looked up. Bit 70 is bit 6 of word 1.
bool list_changes::hides(const chunk& held, std::uint32_t index) const {
  const char* name_end;
  const char* name = held.name_of(index, &name_end);
  const std::size_t bit = name_bit(view_of(name, name_end));
  if (((hidden_name_bits[bit / 64] >> (bit % 64)) & 1) == 0) return false;
  // The name part, its "|" and the path part lie one after the other in
  // the chunk's text.
  const entry shown = held.entry_at(index);
  const std::string_view key = view_of(shown.name.data(), shown.path.data() + shown.path.size());
  return hidden_entries.find(key) != hidden_entries.end();
}

void list_changes::count_hidden(const std::vector<const chunk*>& chunks) const {
  std::uint64_t hidden = 0;
  for (const chunk* held : chunks) {
    for (std::size_t i = 0; i < held->count(); ++i) {
      if (hides(*held, static_cast<std::uint32_t>(i))) ++hidden;
    }
  }
  hidden_listed = hidden;
}

void change_set::apply(const std::vector<engine::logged_change>& records) {
  for (const engine::logged_change& record : records) {
    if (!parts_of(record.line).has_path()) continue;
    // Added lines are hidden too, so that the list's own copy does not show beside the added one.
    hidden_.insert(record.line);
    if (!record.added) {
      added_.erase(record.line);
      continue;
    }
    // A line removed and then added again gets a new arrival number, and so moves to the end.
    const auto [at, inserted] = added_.try_emplace(record.line, record.details, next_arrival_);
    if (inserted) {
      ++next_arrival_;
    } else {
      at->second.first = record.details;  // takes the new details, in its place
    }
  }
}

std::shared_ptr<const list_changes> change_set::make(std::size_t chunks, std::uint64_t entries,
                                                     std::uint64_t lines) const {
  auto made = std::make_shared<list_changes>();
  made->hidden_name_bits.assign(hidden_name_bit_count / 64, 0);
  for (const std::string& line : hidden_) {
    const engine::arranged_line parts = parts_of(line);
    made->hidden_entries.insert(std::string(parts.name, parts.name_end) + '|' +
                                std::string(parts.path, parts.path_end));
    const std::size_t bit = name_bit(view_of(parts.name, parts.name_end));
    made->hidden_name_bits[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
  if (added_.empty()) return made;
  std::vector<std::pair<const std::string*, engine::entry_details>> in_order(added_.size());
  // Removals leave gaps in the arrival numbers, and the place in sorted order closes them: 0, 3
  // and 5 become 0, 1 and 2. The numbers are distinct, so each slot is filled once.
  std::vector<std::uint64_t> arrivals;
  for (const auto& [line, held] : added_) arrivals.push_back(held.second);
  std::sort(arrivals.begin(), arrivals.end());
  for (const auto& [line, held] : added_) {
    const auto place = std::lower_bound(arrivals.begin(), arrivals.end(), held.second);
    in_order[static_cast<std::size_t>(place - arrivals.begin())] = {&line, held.first};
  }
  made->added = added_chunk(in_order);
  // The totals passed in become the added chunk's starting numbers: after 3 chunks it is number 3.
  made->added->number = chunks;
  made->added->first_entry = entries;
  made->added->first_line = lines;
  return made;
}

}  // namespace finder
