#include "support/list_model.h"

#include <cstring>
#include <functional>
#include <sstream>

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

void upper_in_place(char* text) {
  for (; *text != '\0'; ++text) {
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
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

std::string model_search_results(const std::string& query_line, const std::string& arranged) {
  std::string query(query_line.c_str());
  upper_in_place(&query[0]);
  std::string results;
  for_each_line(arranged, [&](std::string& line, bool) {
    if (line.empty()) return;
    // The tokenizer's rules: skip leading separators, the name part runs to the
    // next one, which is cut out; the rest of the line is the path part.
    char* name = &line[0] + std::strspn(line.c_str(), "|");
    if (*name == '\0') return;
    const std::size_t name_length = std::strcspn(name, "|");
    char* path = nullptr;
    if (name[name_length] == '|') {
      name[name_length] = '\0';
      path = name + name_length + 1;
    }
    upper_in_place(name);
    if (std::strstr(name, query.c_str()) == nullptr) return;
    if (path == nullptr || *path == '\0') return;
    results += path;
    results += '\n';
  });
  return results;
}

}  // namespace testing_support
