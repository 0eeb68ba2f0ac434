// The finder's search session following a keeper's change log on a large
// list, timed directly: with the list loaded and a query searched, a log of
// records (half of them entries of the list gone, half new entries) is
// written beside it, and the session's look at the log timed to the first
// screenful and to the full count of the query searched again over the
// changed list; then the same for one record more, as a keeper appends them.
// Beside them, the query searched afresh over the list as read.
//
// Usage: finder_changes_bench LIST [RECORDS]
// Prints one line per measure: "<name> <value> <unit>". The log it writes
// beside LIST is removed at the end.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/change_log.h"
#include "engine/file_details.h"
#include "session.h"

namespace {

using clock_type = std::chrono::steady_clock;
constexpr std::size_t rows = 40;

double milliseconds_since(clock_type::time_point start) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

// Every `step`-th line of the list with a path part, up to `count` of them.
std::vector<std::string> lines_of(const char* list, std::size_t count, std::size_t step) {
  std::ifstream in(list, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t at = 0; lines.size() < count && std::getline(in, line); ++at) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (at % step == 0 && line.find('|') != std::string::npos) lines.push_back(line);
  }
  return lines;
}

// Looks at the log once and times the answer to `query` over the changed
// list: to its first screenful and to its count.
void time_look(finder::search_session& session, const std::string& label) {
  const auto look = clock_type::now();
  if (!session.follow_changes()) {
    std::printf("%s not applied\n", label.c_str());
    return;
  }
  while (session.matches(0, rows).size() < rows && !session.status().complete) {
    std::this_thread::yield();
  }
  const double screen = milliseconds_since(look);
  session.wait();
  std::printf("%s_screen %.2f ms\n%s_count %.2f ms (%llu found)\n", label.c_str(), screen,
              label.c_str(), milliseconds_since(look),
              static_cast<unsigned long long>(session.status().found));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: finder_changes_bench LIST [RECORDS]\n");
    return 2;
  }
  const std::size_t records = argc > 2 ? std::stoul(argv[2]) : 200;
  const std::string log_path = engine::change_log_path_for(argv[1]);
  for (const char* query : {"", "contract"}) {
    finder::search_session session;
    session.load(argv[1]);
    session.search(query);
    session.wait();
    const std::string label = std::string("query_") + (*query == '\0' ? "empty" : query);
    // The same query searched afresh over the list as read, for comparison
    // (after a query it does not narrow).
    session.search("zqxj");
    session.wait();
    const auto unchanged = clock_type::now();
    session.search(query);
    session.wait();
    std::printf("%s_unchanged_count %.2f ms\n", label.c_str(), milliseconds_since(unchanged));
    const engine::entry_details list = engine::file_details(argv[1]);
    std::string log = "lister changes 1 " + std::to_string(list.size) + " " +
                      std::to_string(list.write_time) + " 1\n";
    const std::vector<std::string> gone = lines_of(argv[1], records / 2, 997);
    for (const std::string& line : gone) log += "-" + line + "\n";
    for (std::size_t i = 0; i < records - gone.size(); ++i) {
      log += "+1000 " + std::to_string(list.write_time) + " contract " + std::to_string(i) +
             ".pdf|C:\\new\\contract " + std::to_string(i) + ".pdf\n";
    }
    std::ofstream(log_path, std::ios::binary) << log;
    std::printf("%s records %zu\n", label.c_str(), records);
    time_look(session, label + "_first_look");
    std::ofstream(log_path, std::ios::binary | std::ios::app)
        << "+1 1 one more.txt|C:\\one more.txt\n";
    time_look(session, label + "_one_more");
  }
  std::remove(log_path.c_str());
  return 0;
}
