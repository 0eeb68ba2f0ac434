#include "search.h"

#include <cstring>

#include "toolkit/block_copy.h"
#include "toolkit/platform.h"

namespace searcher {
namespace {

// Queries up to this length are confirmed by direct comparison; longer ones
// by a linear-time search, so that no input costs more than a few passes
// over each line.
constexpr std::size_t short_query = 16;

char upper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

bool is_letter(char ch) { return ch >= 'A' && ch <= 'Z'; }

// The bits that, set, fold an upper-case letter and its lower case together.
char fold_of(char upper_ch) { return is_letter(upper_ch) ? 0x20 : 0; }

// How common a byte is in paths, most common highest; the scan looks for the
// query's two least common bytes so that few positions need a closer look.
int commonness(char upper_ch) {
  static const char by_frequency[] = "ZQJX9876543210:(){}[]-_KVWYBGF|UPMHDCLRSNTIOAE.\\ ";
  const char* at = std::strchr(by_frequency, upper_ch);
  return (upper_ch != '\0' && at != nullptr) ? static_cast<int>(at - by_frequency) + 1 : 0;
}

// True when the upper-cased form of [at, at + count) equals `query`.
bool folded_equal(const char* at, const char* query, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (upper(at[i]) != query[i]) return false;
  }
  return true;
}

// The start of the line after the one that `stop` ends: `stop` is its LF, a
// NUL inside it (whatever follows on that line plays no part), or the end of
// the block.
char* next_line_start(char* stop, char* block_end) {
  if (stop == block_end) return block_end;
  if (*stop == '\n') return stop + 1;
  char* feed = static_cast<char*>(std::memchr(stop, '\n', block_end - stop));
  return feed != nullptr ? feed + 1 : block_end;
}

// Takes apart the line that starts at `line`, writes its path part to `out`
// when its name part contains the query, and returns where the next line
// starts. Separators at the start are skipped; the name part runs to the next
// separator; the path part is everything after that one, to the line break (a
// CR right before the LF belongs to the break) or a NUL. A line without a
// path part writes nothing, whatever its name part.
char* search_line(char* line, char* block_end, const name_query& query, char*& out) {
  char* name = line;
  while (name < block_end && *name == '|') ++name;
  char* name_end = find_first_of(name, block_end, '|', '\n', '\0');
  if (name_end == block_end || *name_end != '|') return next_line_start(name_end, block_end);
  char* path = name_end + 1;
  char* path_end = find_first_of(path, block_end, '\n', '\0', '\n');
  char* next = next_line_start(path_end, block_end);
  const bool at_break = path_end != block_end && *path_end == '\n';
  if (at_break && path_end > path && path_end[-1] == '\r') --path_end;
  if (path_end != path && query.found_in(name, name_end)) {
    out = toolkit::copy_line(out, path, path_end, at_break ? next : nullptr, block_end);
  }
  return next;
}

// Searches the lines that start in the window of the block that begins at
// `line`, through a line index of that window, and returns where the next
// line starts. A window holding a NUL, and a line longer than a window, are
// taken apart by search_line instead.
char* search_window(char* line, char* block_end, const name_query& query, line_index& index,
                    char*& out) {
  if (!index.build(line, block_end, query.first_byte())) {
    const std::size_t left = static_cast<std::size_t>(block_end - line);
    const char* window_end =
        line + (left < line_index::window_size ? left : line_index::window_size);
    while (line < window_end) line = search_line(line, block_end, query, out);
    return line;
  }
  char* const window_start = line;
  const char* const window_end = index.end();
  char* written = out;  // kept in a register: the paths' bytes cannot change it
  while (line < window_end) {
    char* feed = const_cast<char*>(index.next_feed(line, window_end));
    if (feed == nullptr) {
      // The line runs past the window: past the block's end, or too long
      // for a window, it is taken apart directly; else the next window
      // starts with it.
      if (window_end == block_end || line == window_start) {
        line = search_line(line, block_end, query, written);
      }
      break;
    }
    char* name = line;
    while (name < feed && *name == '|') ++name;
    char* name_end = const_cast<char*>(index.next_separator(name, feed));
    line = feed + 1;
    if (name_end == nullptr) continue;  // no path part
    char* path = name_end + 1;
    char* path_end = (feed > path && feed[-1] == '\r') ? feed - 1 : feed;
    // Whether a line is found is as good as random where most are: the path
    // is written every time and kept or not without a branch.
    char* after_path = toolkit::copy_line(written, path, path_end, /*break_end=*/line, block_end);
    const bool found = path_end != path && query.found_in(name, name_end, index);
    written = found ? after_path : written;
  }
  out = written;
  return line;
}

}  // namespace

name_query::name_query(std::string query_line) : text_(std::move(query_line)) {
  text_.resize(std::strlen(text_.c_str()));  // the query ends at a NUL
  _strupr(&text_[0]);

  std::size_t rare_first = 0;
  for (std::size_t i = 0; i < text_.size(); ++i) {
    if (commonness(text_[i]) < commonness(text_[rare_first])) rare_first = i;
  }
  std::size_t rare_second = rare_first;
  for (std::size_t i = 0; i < text_.size(); ++i) {
    if (i == rare_first) continue;
    if (rare_second == rare_first || commonness(text_[i]) < commonness(text_[rare_second])) {
      rare_second = i;
    }
  }
  if (!text_.empty()) {
    // A letter matches in either case: setting bit 0x20 folds it to lower case.
    const char first = text_[rare_first], second = text_[rare_second];
    const char first_fold = fold_of(first), second_fold = fold_of(second);
    scan_pair_ = {rare_first,  rare_second,
                  first_fold,  static_cast<char>(first | first_fold),
                  second_fold, static_cast<char>(second | second_fold)};
    first_byte_ = {true, fold_of(text_[0]), static_cast<char>(text_[0] | fold_of(text_[0]))};
  }

  if (text_.size() > short_query) {
    fallback_.assign(text_.size(), 0);
    for (std::size_t i = 1, k = 0; i < text_.size(); ++i) {
      while (k > 0 && text_[i] != text_[k]) k = static_cast<std::size_t>(fallback_[k - 1]);
      if (text_[i] == text_[k]) ++k;
      fallback_[i] = static_cast<int>(k);
    }
  }
}

bool name_query::found_in(char* name, char* name_end) const {
  if (text_.empty()) return true;
  for (char* at = name; at < name_end; ++at) *at = upper(*at);
  return found_in_upper(name, name_end);
}

bool name_query::found_in_indexed(char* name, char* name_end, const line_index& index) const {
  const std::size_t m = text_.size();
  if (m > short_query) return found_in(name, name_end);
  if (static_cast<std::size_t>(name_end - name) < m) return false;
  const char* last_start = name_end - m + 1;
  for (const char* at = index.next_start(name, last_start); at != nullptr;
       at = index.next_start(at + 1, last_start)) {
    if (folded_equal(at, text_.data(), m)) return true;
  }
  return false;
}

bool name_query::found_in_upper(const char* name, const char* name_end) const {
  const std::size_t length = static_cast<std::size_t>(name_end - name);
  const std::size_t m = text_.size();
  if (m > length) return false;
  if (m <= short_query) {
    for (const char* at = name; at + m <= name_end; ++at) {
      at = static_cast<const char*>(std::memchr(at, text_[0], name_end - at));
      if (at == nullptr || at + m > name_end) return false;
      if (std::memcmp(at, text_.data(), m) == 0) return true;
    }
    return false;
  }
  std::size_t matched = 0;
  for (const char* at = name; at < name_end; ++at) {
    while (matched > 0 && *at != text_[matched]) {
      matched = static_cast<std::size_t>(fallback_[matched - 1]);
    }
    if (*at == text_[matched] && ++matched == m) return true;
  }
  return false;
}

const char* name_query::next_candidate(const char* from, const char* end) const {
  const std::size_t m = text_.size();
  if (m == 0 || static_cast<std::size_t>(end - from) < m) return nullptr;
  const std::size_t check = m < short_query ? m : short_query;
  return find_byte_pair(from, end - m, scan_pair_, [&](const char* candidate) {
    return folded_equal(candidate, text_.data(), check);
  });
}

char* search_block(char* begin, char* end, const name_query& query, char* out) {
  line_index index;
  char* line = begin;  // always the start of a line
  if (query.empty()) {
    while (line < end) line = search_window(line, end, query, index, out);
    return out;
  }
  // Where nearly every line holds a candidate, scanning for it first only
  // adds work: after a run of hits on consecutive lines, take the lines of
  // the next window through the index, then try the scan again.
  constexpr int dense_hits = 4;
  int consecutive_hits = 0;
  while (line < end) {
    if (consecutive_hits == dense_hits) {
      line = search_window(line, end, query, index, out);
      consecutive_hits = 0;
      continue;
    }
    const char* hit = query.next_candidate(line, end);
    if (hit == nullptr) return out;
    char* feed = find_last_byte(line, line + (hit - line), '\n');
    consecutive_hits = feed == nullptr ? consecutive_hits + 1 : 0;
    line = search_line(feed != nullptr ? feed + 1 : line, end, query, out);
  }
  return out;
}

void search_list(toolkit::block_reader& list, const name_query& query, const piece_writer& emit,
                 std::size_t piece_size) {
  toolkit::output_buffer pending;
  char* begin = nullptr;
  char* end = nullptr;
  while (list.next(&begin, &end)) {
    char* out = pending.room_for(block_output_room(begin, end));
    pending.keep_until(search_block(begin, end, query, out));
    if (pending.size() >= piece_size) {
      emit(pending.data(), pending.size());
      pending.clear();
    }
  }
  if (pending.size() > 0) emit(pending.data(), pending.size());
}

}  // namespace searcher
