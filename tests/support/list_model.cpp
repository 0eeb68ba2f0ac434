#include "support/list_model.h"

#include <cstring>
#include <functional>
#include <sstream>
#include <vector>

#include "toolkit/platform.h"

namespace testing_support {
namespace {

// Hands every line of `list` to `handle`, without its line break, read with
// std::getline the way the programs were first written: one read more than the
// list has line feeds, the last one empty when the list ends with a line feed.
// `first` is true for the first read only.
void for_each_line(const std::string& list,
                   const std::function<void(std::string& line, bool first)>& handle) {
  std::istringstream in(list);
  bool first = true;
  while (!in.eof() && !in.fail()) {
    std::string line;
    std::getline(in, line);
    const bool ended_by_feed = !in.eof();
    if (ended_by_feed && !line.empty() && line.back() == '\r') line.pop_back();
    handle(line, first);
    first = false;
  }
}

}  // namespace

std::string model_arranged_list(const std::string& source) {
  std::string arranged;
  for_each_line(source, [&](std::string& line, bool first) {
    if (!first) arranged += '\n';
    const std::string usable(line.c_str());  // up to the first NUL
    const std::size_t backslash = usable.find_last_of('\\');
    if (backslash == std::string::npos || backslash < 1) return;
    arranged += usable.substr(backslash + 1);
    arranged += '|';
    arranged += usable;
  });
  return arranged;
}

std::string model_query_line(const std::string& query_file) {
  std::string query;
  for_each_line(query_file, [&](std::string& line, bool first) {
    if (first) query = line;
  });
  return query;
}

// The search run step by step, as plainly as it can be written: the query
// upper-cased once; each non-empty line copied, cut by the C tokenizer at its
// first separators, its name part upper-cased and searched with strstr.
std::string model_search_results(const std::string& query_line, const std::string& arranged) {
  std::vector<char> query_text(query_line.begin(), query_line.end());
  query_text.push_back('\0');
  _strupr(query_text.data());
  const char* const name_delimiters = "|||";
  std::string results;
  for_each_line(arranged, [&](std::string& current_line, bool) {
    if (current_line.empty()) return;
    std::vector<char> line_copy(current_line.begin(), current_line.end());
    line_copy.push_back('\0');
    char* name_part = std::strtok(line_copy.data(), name_delimiters);
    if (name_part == nullptr) return;
    _strupr(name_part);
    if (std::strstr(name_part, query_text.data()) == nullptr) return;
    const char* path_part = std::strtok(nullptr, "");
    if (path_part == nullptr) return;
    results += path_part;
    results += '\n';
  });
  return results;
}

}  // namespace testing_support
