// searcher: finds the paths in "file_arranged.txt" whose file name contains
// the query in "searchquery.txt", case-insensitively, and writes them to the
// console and to "results.txt".
#include <cstdio>
#include <iostream>
#include <string>

#include "search.h"
#include "toolkit/lines.h"
#include "toolkit/text.h"

namespace {

void report(const char* message) { std::cout << message << std::endl; }

// The first line of the query file, without its line break.
std::string read_query_line(std::FILE* query_file) {
  toolkit::block_reader reader(query_file, /*block_size=*/4096);
  char* begin = nullptr;
  char* end = nullptr;
  toolkit::line_view line;
  if (!reader.next(&begin, &end) || !toolkit::next_line(&begin, end, &line)) return std::string();
  return std::string(line.begin, line.end);
}

// Writes each piece of output to the console, then to the result list, and
// remembers whether every write to the result list went through.
class match_output {
 public:
  explicit match_output(std::FILE* results) : results_(results) {}

  void write(const std::string& piece) {
    std::fwrite(piece.data(), 1, piece.size(), stdout);
    if (std::fwrite(piece.data(), 1, piece.size(), results_) != piece.size()) written_ = false;
  }

  // Closes the result list; true when all of it reached the file.
  bool close() {
    std::fflush(stdout);
    const bool closed = std::fclose(results_) == 0;
    return written_ && closed;
  }

 private:
  std::FILE* results_;
  bool written_ = true;
};

}  // namespace

int main() {
  std::FILE* query_file = toolkit::open_list_file("searchquery.txt");
  if (query_file == nullptr) {
    report("Error.  'searchquery.txt' wasn't found.");
    toolkit::wait_for_enter();
    return 0;
  }
  const std::string query_line = read_query_line(query_file);
  std::fclose(query_file);
  const searcher::name_query query_text(query_line);

  std::FILE* list = toolkit::open_list_file("file_arranged.txt");
  if (list == nullptr) {
    report("Error.  'file_arranged.txt' wan't found.");
    return 0;
  }
  std::FILE* results = std::fopen("results.txt", "w");
  if (results == nullptr) {
    std::fclose(list);
    report("Error.  'results.txt' couldn't be opened for output.");
    return 0;
  }

  match_output output(results);
  toolkit::block_reader list_blocks(list);
  // Results from a list in Unicode are UTF-8, and the result list is marked
  // so; the console never gets the mark.
  const bool marked =
      !toolkit::is_unicode(list_blocks.encoding()) || std::fputs(toolkit::utf8_mark, results) >= 0;
  searcher::search_list(list_blocks, query_text,
                        [&](const std::string& piece) { output.write(piece); });
  std::fclose(list);
  if (!output.close() || !marked) report("Error.  'results.txt' couldn't be written.");
  return 0;
}
