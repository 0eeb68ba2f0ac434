#include "list_chunk.h"

#include <cstring>

#include "engine/arranged_line.h"
#include "engine/line_index.h"
#include "engine/line_walk.h"
#include "engine/name_kinds.h"

namespace finder {
namespace {

// The room a names buffer keeps past the text's size: a name is copied
// sixteen bytes at a time.
constexpr std::size_t name_copy_slack = 32;

}  // namespace

entry chunk::entry_at(std::size_t index) const {
  const char* line = text.get() + starts[index];
  const engine::arranged_line parts = engine::take_line_apart(line, text.get() + size).parts;
  return {std::string_view(parts.name, static_cast<std::size_t>(parts.name_end - parts.name)),
          std::string_view(parts.path, static_cast<std::size_t>(parts.path_end - parts.path)),
          {},
          {}};
}

void chunk::take_details(const engine::details_file& file) {
  // Not cleared first: every record is written.
  details.reset(new unsigned char[count() * engine::details_record_size]);
  for (std::size_t i = 0; i < count(); ++i) {
    engine::encode_details(file.at(line_of(i)), &details[i * engine::details_record_size]);
  }
  std::vector<std::uint32_t>().swap(entry_lines);
}

void chunk::count_line(bool with_entry) {
  if (with_entry && entry_lines.empty() && count() - 1 != line_count) {
    // The first entry after a line without one: the entries before lie on
    // the lines of their own numbers.
    entry_lines.reserve(starts.capacity());
    for (std::uint32_t i = 0; i + 1 < count(); ++i) entry_lines.push_back(i);
  }
  if (with_entry && !entry_lines.empty()) entry_lines.push_back(line_count);
  ++line_count;
}

void chunk::add_entry(const char* line, const char* name, const char* name_end) {
  const char* text_begin = text.get();
  starts.push_back(static_cast<std::uint32_t>(line - text_begin));
  name_kinds.push_back(engine::kinds_in_name(name, name_end));
  name_starts.push_back(static_cast<std::uint32_t>(names_size));
  char* out = names.get() + names_size;
  const auto length = static_cast<std::size_t>(name_end - name);
  if (length + 15 <= static_cast<std::size_t>(text_begin + size - name)) {
    // Sixteen bytes at a time, past the name's end (inside the text) into
    // the slack: most names take one or two such copies.
    for (const char* at = name; at < name_end; at += 16, out += 16) std::memcpy(out, at, 16);
  } else {
    std::memcpy(out, name, length);
  }
  names_size += length;
  names[names_size++] = '\n';
}
// Window by window, the line feeds and separators found 64 bytes at a time,
// as the searcher walks its blocks.
void index_lines(chunk& filling) {
  filling.starts.reserve(filling.size / 48);
  filling.name_kinds.reserve(filling.size / 48);
  filling.name_starts.reserve(filling.size / 48);
  filling.names.reset(new char[filling.size + name_copy_slack]);
  const char* text_end = filling.text.get() + filling.size;
  engine::line_index index;
  const auto at_line = [&](const char* line, const char*, const engine::arranged_line& parts) {
    if (parts.has_path()) filling.add_entry(line, parts.name, parts.name_end);
    filling.count_line(parts.has_path());
  };
  const auto at_line_alone = [&](const char* line) {
    const engine::block_line found = engine::take_line_apart(line, text_end);
    at_line(line, nullptr, found.parts);
    return found.next;
  };
  for (const char* line = filling.text.get(); line < text_end;) {
    line = engine::walk_window(line, text_end, index, engine::line_index::first_byte{false, 0, 0},
                               at_line, at_line_alone);
  }
}

}  // namespace finder
