// The words search over whole blocks: the block is scanned for the text of
// the query's rarest term and each hit widened to its line, which every term
// then judges; a query without such text judges every line.
#include "engine/words_search.h"

#include "engine/arranged_line.h"
#include "engine/block_copy.h"
#include "engine/candidate_scan.h"
#include "engine/line_index.h"
#include "engine/line_walk.h"
#include "toolkit/ascii.h"
#include "toolkit/detail/byte_scan.h"

namespace engine {
namespace {

// Takes apart the line that starts at `line`, writes its path part to `out`
// when its entry (with `details`, when the query has filters) matches the
// query, and returns where the next line starts.
const char* judge_line(const char* line, const char* block_end, const words_query& query,
                       char*& out, const entry_details* details = nullptr) {
  const block_line found = take_line_apart(line, block_end);
  const arranged_line& parts = found.parts;
  if (parts.has_path() &&
      query.matches(parts.name, parts.name_end, parts.path, parts.path_end, details)) {
    out = copy_line(out, parts.path, parts.path_end, found.at_line_feed ? found.next : nullptr,
                    block_end);
  }
  return found.next;
}

// No details: a query without filters judges names and paths alone.
struct no_details {
  const entry_details* operator()() const { return nullptr; }
};

// Judges the lines that start in the window of the block that begins at
// `line`, taken apart through a line index of that window, and returns where
// the next line starts: for queries that judge every line. `next_details()`
// gives the details of each line in turn, from the first.
template <typename NextDetails>
const char* judge_window(const char* line, const char* block_end, const words_query& query,
                         line_index& index, char*& out, NextDetails&& next_details) {
  const char probe = query.first_term_byte();
  const line_index::first_byte first{probe != '\0', toolkit::ascii_fold_bits(probe), probe};
  const bool one_byte = query.first_term_is_one_byte();
  char* written = out;  // kept in a register: the paths' bytes cannot change it
  const char* next = walk_window(
      line, block_end, index, first,
      [&](const char*, const char* feed, const arranged_line& parts) {
        const entry_details* details = next_details();
        if (!parts.has_path()) return;
        // Whether a line is found is as good as random where most are: the
        // path is written every time and kept or not without a branch.
        char* after_path =
            copy_line(written, parts.path, parts.path_end, /*break_end=*/feed + 1, block_end);
        // The index tells whether a name holds the first term's first byte;
        // for a one-byte literal that is the whole comparison.
        const bool holds_byte = first.wanted && index.any_start(parts.name, parts.name_end);
        const bool found =
            first.wanted && (one_byte || !holds_byte)
                ? query.matches_given_first(holds_byte, parts.name, parts.name_end, parts.path,
                                            parts.path_end, details)
                : query.matches(parts.name, parts.name_end, parts.path, parts.path_end, details);
        written = found ? after_path : written;
      },
      [&](const char* alone) {
        const entry_details* details = next_details();
        return judge_line(alone, block_end, query, written, details);
      });
  out = written;
  return next;
}

}  // namespace

words_search::words_search(const words_query& query)
    : query_(query), scan_(std::make_unique<candidate_scan>(query.scan_texts(), query.unicode())) {}

words_search::~words_search() = default;

char* words_search::operator()(const char* begin, const char* end, char* out) const {
  const char* line = begin;  // always the start of a line
  if (scan_->empty()) {
    line_index index;
    while (line < end) line = judge_window(line, end, query_, index, out, no_details());
    return out;
  }
  candidate_scan::cursor candidates(*scan_, end);
  take_candidate_lines(line, end, candidates,
                       [&](const char* found) { return judge_line(found, end, query_, out); });
  return out;
}

words_details_search::words_details_search(const words_query& query, details_stream& details)
    : query_(query),
      details_(details),
      scan_(std::make_unique<candidate_scan>(query.scan_texts(), query.unicode())) {}

words_details_search::~words_details_search() = default;

char* words_details_search::operator()(const char* begin, const char* end, char* out) const {
  std::uint64_t line = line_feeds_;  // the number of the block's first line, then of each reached
  if (scan_->empty()) {
    entry_details current;
    const auto next_details = [&]() {
      current = details_.at(line++);
      return &current;
    };
    line_index index;
    for (const char* at = begin; at < end;) {
      at = judge_window(at, end, query_, index, out, next_details);
    }
    // Only the list's last block may end without a line feed.
    open_line_ = end > begin && end[-1] != '\n';
    line_feeds_ = line - (open_line_ ? 1 : 0);
    return out;
  }
  // Line feeds are counted only up to each line found, in one pass in all.
  const char* counted = begin;
  candidate_scan::cursor candidates(*scan_, end);
  take_candidate_lines(begin, end, candidates, [&](const char* found) {
    line += toolkit::count_byte(counted, found, '\n');
    counted = found;
    const entry_details details = details_.at(line);
    return judge_line(found, end, query_, out, &details);
  });
  open_line_ = end > begin && end[-1] != '\n';
  line_feeds_ = line + toolkit::count_byte(counted, end, '\n');
  return out;
}

bool search_list_words(toolkit::block_reader& list, const std::string& query_line,
                       const piece_writer& write, std::size_t piece_size) {
  const words_query query(query_line, toolkit::is_unicode(list.encoding()));
  return search_list_words(list, query, write, piece_size);
}

bool search_list_words(toolkit::block_reader& list, const words_query& query,
                       const piece_writer& write, std::size_t piece_size) {
  return drive_engine(list, words_search(query), write, piece_size);
}

bool search_list_words(toolkit::block_reader& list, const words_query& query,
                       details_stream& details, const piece_writer& write,
                       std::uint64_t* line_count, std::size_t piece_size) {
  if (!query.has_filters()) return search_list_words(list, query, write, piece_size);
  const words_details_search search(query, details);
  const bool written = drive_engine(list, search, write, piece_size);
  *line_count = search.lines();
  return written;
}

}  // namespace engine
