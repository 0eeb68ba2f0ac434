// searcher: finds the paths in "file_arranged.txt" whose file name contains
// the query in "searchquery.txt", case-insensitively, and writes them to the
// console and to "results.txt". With --words, the query is read under the
// words rule (terms, exclusions, alternatives, wildcards and folders), with
// filters on sizes, dates and kinds from the details file beside the list.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>

#include "console/standard_output.h"
#include "console/terminal_text.h"
#include "engine/command_line.h"
#include "engine/details_file.h"
#include "engine/details_stream.h"
#include "engine/file_replace.h"
#include "engine/name_search.h"
#include "engine/output.h"
#include "engine/words_query.h"
#include "engine/words_search.h"
#include "help.h"
#include "toolkit/lines.h"
#include "toolkit/text.h"

namespace {

// Every error ends with exit code 0 all the same, as the searcher always has:
// the message tells what went wrong (README: the error table).
void report(const char* message) { std::cout << message << std::endl; }

// The first line of the query file, without its line break.
std::string read_query_line(std::FILE* query_file) {
  toolkit::block_reader reader(query_file, /*block_size=*/4096);
  char* begin = nullptr;
  char* end = nullptr;
  if (!reader.next(&begin, &end)) return std::string();
  const char* cursor = begin;
  toolkit::line_view line;
  if (!toolkit::next_line(&cursor, end, &line)) return std::string();
  return std::string(line.begin, line.end);
}

// Writes each piece of output to the console, then to the result list.
// Results from a list in Unicode are UTF-8: a console shows them through its
// Unicode output, and never gets the mark that begins the result list.
class match_output {
 public:
  match_output(std::FILE* results, bool unicode) : results_(results, unicode), unicode_(unicode) {}

  // Always true: the console gets every match even when the result list
  // can no longer take them, and the failure is told after them.
  bool write(const char* data, std::size_t size) {
    console::write_standard_output(data, size, /*utf8=*/unicode_);
    results_.write(data, size);
    return true;
  }

  // Closes the result list; true when all of it reached the file.
  bool close() { return results_.close(); }

 private:
  engine::result_list results_;
  bool unicode_;
};

// Opens the result list and has `search` hand it, and the console, every
// match; then tells when they did not all reach the file.
template <typename Search>
void write_matches(bool unicode, const Search& search) {
  std::FILE* results = engine::open_output_file("results.txt");
  if (results == nullptr) {
    report("Error.  'results.txt' couldn't be opened for output.");
    return;
  }
  match_output output(results, unicode);
  search([&output](const char* data, std::size_t size) { return output.write(data, size); });
  if (!output.close()) report("Error.  'results.txt' couldn't be written.");
}

// Tells that the list has no details a query with filters can use.
void report_no_details() {
  report("Error.  'file_arranged.txt' has no sizes and dates: run lister.");
}

// Searches the list for a query with filters, which needs the details file
// beside the list. The matches go to the console as they are found, and to
// a partial result list put in place of "results.txt" once the list's lines
// are known to be those the details describe: a list that turns out to have
// another number of lines leaves "results.txt" as it was.
void search_with_details(toolkit::block_reader& list_blocks, const engine::words_query& query) {
  engine::details_stream details;
  const std::string list_path = "file_arranged.txt";
  if (!details.open(engine::details_path_for(list_path).c_str(), list_path.c_str())) {
    report_no_details();
    return;
  }
  const char* const partial = "results.txt.partial";
  std::FILE* results = engine::open_output_file(partial);
  if (results == nullptr) {
    report("Error.  'results.txt' couldn't be opened for output.");
    return;
  }
  match_output output(results, query.unicode());
  std::uint64_t lines = 0;
  engine::search_list_words(
      list_blocks, query, details,
      [&output](const char* data, std::size_t size) { return output.write(data, size); }, &lines);
  const bool written = output.close();
  if (!details.check_line_count(lines)) {
    std::remove(partial);
    report_no_details();
  } else if (!written || !engine::replace_file(partial, "results.txt")) {
    std::remove(partial);
    report("Error.  'results.txt' couldn't be written.");
  }
}

// Searches the list under the words rule: a query that cannot be answered
// is told, one with filters takes the details file, any other is searched as
// it goes.
void search_words(toolkit::block_reader& list_blocks, const engine::words_query& query) {
  const std::string problem = query.problem(/*list_has_details=*/true);
  if (!problem.empty()) {
    // The problem quotes the query's word, which may hold anything.
    report(console::terminal_text("Error.  " + problem + ".", query.unicode()).c_str());
  } else if (query.has_filters()) {
    search_with_details(list_blocks, query);
  } else {
    write_matches(query.unicode(), [&](const engine::piece_writer& write) {
      engine::search_list_words(list_blocks, query, write);
    });
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (engine::answered_help_or_version(argc, argv, "searcher", searcher::help_text, std::cout)) {
    return 0;
  }
  const bool words = engine::asks_for_words(argc, argv);
  std::FILE* query_file = toolkit::open_list_file("searchquery.txt");
  if (query_file == nullptr) {
    report("Error.  'searchquery.txt' wasn't found.");
    toolkit::wait_for_enter();
    return 0;
  }
  const std::string query_line = read_query_line(query_file);
  std::fclose(query_file);

  std::FILE* list = toolkit::open_list_file("file_arranged.txt");
  if (list == nullptr) {
    // "wan't" as the searcher has always said it (README: the error table).
    report("Error.  'file_arranged.txt' wan't found.");
    return 0;
  }
  toolkit::block_reader list_blocks(list);
  const bool unicode = toolkit::is_unicode(list_blocks.encoding());
  if (words) {
    search_words(list_blocks, engine::words_query(query_line, unicode));
  } else {
    write_matches(unicode, [&](const engine::piece_writer& write) {
      engine::search_list(list_blocks, query_line, write);
    });
  }
  std::fclose(list);
  return 0;
}
