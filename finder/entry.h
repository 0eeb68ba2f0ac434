// One entry of the arranged list as the finder shows it: its name and path
// parts, where the query matched them, and its size and date.
#ifndef FINDER_ENTRY_H_
#define FINDER_ENTRY_H_

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/entry_details.h"

namespace finder {

// The part of an entry a match lies in.
enum class entry_part { name, path };

// The bytes [begin, end) of one part of an entry that the query matched.
struct match_span {
  entry_part part;
  std::size_t begin, end;
};

// A line with a path part, as the searcher writes it.
struct entry {
  std::string_view name;
  std::string_view path;
  // Where the query matched, as the search decided it; several spans where a
  // query matches in several places.
  std::vector<match_span> spans;
  // Its size and date from the list's details; unknown without them.
  engine::entry_details details;
};

}  // namespace finder

#endif  // FINDER_ENTRY_H_
