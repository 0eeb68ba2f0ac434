// The name search over whole blocks: the block is scanned for the query
// first and a hit widened to its line; where nearly every line holds a hit,
// the lines are walked through a line index instead.
#include "engine/name_search.h"

#include <cstring>

#include "engine/arranged_line.h"
#include "engine/block_copy.h"
#include "engine/candidate_scan.h"
#include "engine/line_walk.h"
#include "toolkit/detail/byte_scan.h"

namespace engine {
namespace {

// Takes apart the line that starts at `line`, writes its path part to `out`
// when its name part contains the query, and returns where the next line
// starts. `Query` is name_query or folded_name_query.
template <typename Query>
const char* search_line(const char* line, const char* block_end, const Query& query, char*& out) {
  const block_line found = take_line_apart(line, block_end);
  const arranged_line& parts = found.parts;
  if (parts.has_path() && query.found_in(parts.name, parts.name_end)) {
    out = copy_line(out, parts.path, parts.path_end, found.at_line_feed ? found.next : nullptr,
                    block_end);
  }
  return found.next;
}

// Searches the lines that start in the window of the block that begins at
// `line`, through a line index of that window, and returns where the next
// line starts. A line the index cannot take apart goes to search_line.
const char* search_window(const char* line, const char* block_end, const name_query& query,
                          line_index& index, char*& out) {
  char* written = out;  // kept in a register: the paths' bytes cannot change it
  line = walk_window(
      line, block_end, index, query.first_byte(),
      [&](const char*, const char* feed, const arranged_line& parts) {
        if (parts.path == nullptr) return;
        // Whether a line is found is as good as random where most are: the
        // path is written every time and kept or not without a branch.
        char* after_path =
            copy_line(written, parts.path, parts.path_end, /*break_end=*/feed + 1, block_end);
        const bool found =
            parts.has_path() && query.found_in_window(parts.name, parts.name_end, index);
        written = found ? after_path : written;
      },
      [&](const char* alone) { return search_line(alone, block_end, query, written); });
  out = written;
  return line;
}

}  // namespace

char* search_block_folded(const char* begin, const char* end, const folded_name_query& query,
                          char* out) {
  folded_name_query::block_candidates candidates(query, end);
  take_candidate_lines(begin, end, candidates,
                       [&](const char* line) { return search_line(line, end, query, out); });
  return out;
}

bool search_list(toolkit::block_reader& list, const std::string& query_line,
                 const piece_writer& write, std::size_t piece_size) {
  if (uses_folding(list.encoding(), query_line)) {
    const folded_name_query query(query_line);
    return drive_engine(list, folded_name_search(query), write, piece_size);
  }
  const name_query query(query_line);
  return drive_engine(list, name_search(query), write, piece_size);
}

char* search_block(const char* begin, const char* end, const name_query& query, char* out) {
  line_index index;
  const char* line = begin;  // always the start of a line
  if (query.empty()) {
    while (line < end) line = search_window(line, end, query, index, out);
    return out;
  }
  // Where nearly every line holds a candidate, scanning for it first only
  // adds work: after a run of hits on consecutive lines, take the lines of
  // the next window through the index, then try the scan again.
  int consecutive_hits = 0;
  while (line < end) {
    if (consecutive_hits == dense_hits) {
      line = search_window(line, end, query, index, out);
      consecutive_hits = 0;
      continue;
    }
    const char* hit = query.next_candidate(line, end);
    if (hit == nullptr) return out;
    const char* feed = toolkit::find_last_byte(line, hit, '\n');
    consecutive_hits = feed == nullptr ? consecutive_hits + 1 : 0;
    line = search_line(feed != nullptr ? feed + 1 : line, end, query, out);
  }
  return out;
}

}  // namespace engine
