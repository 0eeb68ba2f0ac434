// The one rule the finder shares with the searcher: how a line of the
// arranged list splits into its name and path parts, and whether a name part
// holds the query.
#ifndef FINDER_NAME_RULE_H_
#define FINDER_NAME_RULE_H_

#include <cstring>
#include <string>

#include "search.h"

namespace finder {

// A line of the arranged list taken apart. Separators "|" at its start are
// skipped; the name part runs to the next "|"; the path part is all after it
// up to the line's end or a NUL. A CR right before the line's LF belongs to
// the line break.
struct line_parts {
  const char* name;
  const char* name_end;
  const char* path;
  const char* path_end;
};

// Takes apart the line [line, line_end), where line_end is its LF or, for a
// last line without one, the end of the text (`has_break` false). Returns
// false when the line has no path part, or an empty one: the searcher never
// writes such a line.
// Example: split_line("a.txt|C:\\a.txt\r", ..., true, &parts) => name "a.txt", path "C:\\a.txt"
inline bool split_line(const char* line, const char* line_end, bool has_break, line_parts* parts) {
  const char* name = line;
  while (name < line_end && *name == '|') ++name;
  const char* name_end = name;
  while (name_end < line_end && *name_end != '|' && *name_end != '\0') ++name_end;
  if (name_end == line_end || *name_end != '|') return false;
  const char* path = name_end + 1;
  const auto* nul = static_cast<const char*>(std::memchr(path, '\0', line_end - path));
  const char* path_end = nul != nullptr ? nul : line_end;
  if (nul == nullptr && has_break && path_end > path && path_end[-1] == '\r') --path_end;
  if (path_end == path) return false;
  *parts = {name, name_end, path, path_end};
  return true;
}

// A query as the finder compares it: exactly as the searcher does.
class name_rule {
 public:
  explicit name_rule(const std::string& query) : query_(query) {}

  bool empty() const { return query_.empty(); }

  // True when the name [name, name_end) holds the query.
  bool matches(const char* name, const char* name_end) const {
    thread_local std::string copy;
    copy.assign(name, name_end);
    return query_.found_in(&copy[0], &copy[0] + copy.size());
  }

  // The first position in [from, end) where the query may start; null when
  // there is none. Never passes over a position where it does start.
  const char* next_candidate(const char* from, const char* end) const {
    return query_.next_candidate(from, end);
  }

 private:
  searcher::name_query query_;
};

}  // namespace finder

#endif  // FINDER_NAME_RULE_H_
