// A stretch of the arranged list in the finder's own memory, indexed for
// searching: each entry's line start, the kinds of bytes its name holds and
// its name, packed with the others.
#ifndef FINDER_LIST_CHUNK_H_
#define FINDER_LIST_CHUNK_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/details_file.h"
#include "engine/entry_details.h"
#include "entry.h"
#include "list_memory.h"

namespace finder {

// A stretch of the list's whole lines in the finder's own memory, with each
// entry's line start, the kinds of bytes its name holds and a copy of the
// names side by side.
struct chunk {
  list_memory text;                        // whole lines; the last may lack its line feed
  std::size_t size = 0;                    // below 4 GiB: the offsets are 32-bit
  std::vector<std::uint32_t> starts;       // where each entry's line starts in text
  std::vector<std::uint32_t> name_kinds;   // each entry's name's kinds (engine/name_kinds.h)
  std::vector<std::uint32_t> name_starts;  // where each entry's name starts in names
  // Each entry's name part, then an LF, in a buffer as large as the text and
  // a copy's slack: names never take more room than their lines. Its pages
  // past the names are never touched.
  std::unique_ptr<char[]> names;
  std::size_t names_size = 0;
  std::uint64_t first_entry = 0;  // the number of its first entry in the list
  std::uint64_t first_line = 0;   // the number of its first line in the list
  std::uint32_t line_count = 0;   // its lines, those without a path part too
  // Each entry's line, counted from the chunk's first; empty while every
  // line is an entry (the entry's number is then its line's), and once the
  // list is loaded.
  std::vector<std::uint32_t> entry_lines;
  std::size_t number = 0;  // its place among the list's chunks
  // Each entry's details record (engine/entry_details.h), once the list is
  // loaded with details that fit it; null otherwise.
  std::unique_ptr<unsigned char[]> details;

  std::size_t count() const { return starts.size(); }

  // The details of the entry numbered `index`: unknown without details.
  engine::entry_details details_at(std::size_t index) const {
    return details == nullptr
               ? engine::entry_details{}
               : engine::decode_details(&details[index * engine::details_record_size]);
  }

  // Takes each entry's details from `file`, by its line, and lets the
  // entries' lines go.
  void take_details(const engine::details_file& file);

  // The number in the list of the line of the entry numbered `index`.
  std::uint64_t line_of(std::size_t index) const {
    return first_line + (entry_lines.empty() ? index : entry_lines[index]);
  }

  // The name part of the entry numbered `index` in the chunk, without its LF.
  const char* name_of(std::size_t index, const char** name_end) const {
    const std::size_t next = index + 1 < name_starts.size() ? name_starts[index + 1] : names_size;
    *name_end = names.get() + next - 1;
    return names.get() + name_starts[index];
  }

  // The entry numbered `index` in the chunk, without spans.
  entry entry_at(std::size_t index) const;

  // Adds the entry of the line at `line` whose name part is [name, name_end):
  // its start, its kinds and its name. `names` has room for it.
  void add_entry(const char* line, const char* name, const char* name_end);

  // Counts a line of the text; `with_entry` when add_entry took it.
  void count_line(bool with_entry);
};

// Finds the entries of the chunk's text [text, text + size): each line with a
// path part, in order, with its name copied to `names`.
void index_lines(chunk& filling);

}  // namespace finder

#endif  // FINDER_LIST_CHUNK_H_
