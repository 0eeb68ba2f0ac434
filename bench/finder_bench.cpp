// The finder's search session on a list, timed directly: loading, the first
// screen, and each keystroke of a scripted session to its first screenful and
// to its full count; a paste of 100 KB of prose into the empty query; its
// own memory per line. Where the list has a details file: switching the order
// of the whole list to the first screenful and to the answer sorted whole,
// and each keystroke with an order on, to its sorted first screenful and its
// answer sorted whole. bench/finder.sh drives it.
//
// Usage: finder_bench LIST [ROWS]
// Prints one line per measure: "<name> <value> <unit>".
#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "pasted_prose.h"
#include "session.h"
#include "toolkit/lines.h"

namespace {

using clock_type = std::chrono::steady_clock;

double milliseconds_since(clock_type::time_point start) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

// The resident memory of the process now, in bytes (Linux).
std::uint64_t resident_bytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}

double percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  const std::size_t at =
      static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

// The keystrokes of a scripted session: typing a query letter by letter,
// Backspace, typing again, a one-letter query, a query without a match, and
// queries of several words and operators typed key by key.
std::vector<std::string> scripted_queries() {
  std::vector<std::string> queries;
  const std::string typed = "contract";
  for (std::size_t i = 1; i <= typed.size(); ++i) queries.push_back(typed.substr(0, i));
  for (std::size_t i = typed.size() - 1; i >= typed.size() - 4; --i)
    queries.push_back(typed.substr(0, i));
  for (std::size_t i = typed.size() - 3; i <= typed.size(); ++i)
    queries.push_back(typed.substr(0, i));
  queries.push_back("");
  queries.push_back("e");
  queries.push_back("");
  const std::string report = "report.pdf";
  for (std::size_t i = 1; i <= report.size(); ++i) queries.push_back(report.substr(0, i));
  queries.push_back("");
  const std::string none = "zqxj";
  for (std::size_t i = 1; i <= none.size(); ++i) queries.push_back(none.substr(0, i));
  for (const std::string words : {"report 2014", "*.pdf", "pdf|docx", "report \\Users\\"}) {
    queries.push_back("");
    for (std::size_t i = 1; i <= words.size(); ++i) queries.push_back(words.substr(0, i));
  }
  return queries;
}

const char* order_name(engine::entry_order order) {
  static const char* const names[] = {"list", "name", "size", "date"};
  return names[static_cast<int>(order.by)];
}

// Waits until every entry is in the session's order, and takes its answer
// whole in that order.
void wait_sorted(const finder::search_session& session) {
  while (!session.order_settled()) std::this_thread::yield();
  const std::uint64_t found = session.status().found;
  if (found > 0) session.matches(found - 1, 1);
}

// Each order switched on for the whole list, then the scripted keystrokes
// with an order on: to the sorted first screenful, and to the answer sorted
// whole.
void time_orders(finder::search_session& session, std::size_t rows) {
  session.search(std::string());
  session.wait();
  std::vector<double> switch_screen, switch_sorted;
  const engine::entry_order orders[] = {
      {engine::order_by::size, false}, {engine::order_by::size, true},
      {engine::order_by::date, false}, {engine::order_by::date, true},
      {engine::order_by::name, false}, {engine::order_by::name, true},
      {engine::order_by::size, false}, {engine::order_by::date, true},
      {engine::order_by::name, false},
  };
  // Each order twice: first while every entry is put in that order, then
  // once it is.
  for (const engine::entry_order order : orders) {
    const auto key = clock_type::now();
    session.set_order(order);
    session.matches(0, rows);
    switch_screen.push_back(milliseconds_since(key));
    wait_sorted(session);
    switch_sorted.push_back(milliseconds_since(key));
    std::printf("order by %s%s %.2f ms to the screen, %.2f ms sorted whole\n", order_name(order),
                order.reversed ? " reversed" : "", switch_screen.back(), switch_sorted.back());
  }
  // The first six make every entry's order (each order's first time), the
  // last three find it made.
  const std::vector<double> first_screen(switch_screen.begin(), switch_screen.begin() + 6);
  const std::vector<double> made_screen(switch_screen.begin() + 6, switch_screen.end());
  const std::vector<double> made_sorted(switch_sorted.begin() + 6, switch_sorted.end());
  std::printf("switch_first_screen_max %.2f ms\nswitch_made_screen_max %.2f ms\n",
              percentile(first_screen, 1.0), percentile(made_screen, 1.0));
  std::printf("switch_made_whole_max %.2f ms\n", percentile(made_sorted, 1.0));
  std::printf("order_made_size %.0f ms\norder_made_date %.0f ms\norder_made_name %.0f ms\n",
              switch_sorted[0], switch_sorted[2], switch_sorted[4]);

  for (const engine::entry_order order : {orders[0], orders[4]}) {
    session.set_order(order);
    std::vector<double> to_screen, to_sorted;
    for (int round = 0; round < 3; ++round) {
      for (const std::string& query : scripted_queries()) {
        const auto key = clock_type::now();
        session.search(query);
        // The first screenful in order needs the whole answer.
        while (!session.status().complete) std::this_thread::yield();
        session.matches(0, rows);
        to_screen.push_back(milliseconds_since(key));
        wait_sorted(session);
        to_sorted.push_back(milliseconds_since(key));
        if (round == 0 && to_sorted.back() > 50) {
          std::printf("sorted key '%s' %.2f ms to the screen, %.2f ms whole, %llu found\n",
                      query.c_str(), to_screen.back(), to_sorted.back(),
                      static_cast<unsigned long long>(session.status().found));
        }
      }
    }
    std::printf("sorted_%s_screen_p50 %.2f ms\nsorted_%s_screen_p99 %.2f ms\n", order_name(order),
                percentile(to_screen, 0.5), order_name(order), percentile(to_screen, 0.99));
    std::printf("sorted_%s_whole_p50 %.2f ms\nsorted_%s_whole_p99 %.2f ms\n", order_name(order),
                percentile(to_sorted, 0.5), order_name(order), percentile(to_sorted, 0.99));
  }
  session.set_order({});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: finder_bench LIST [ROWS [load]]\n");
    return 2;
  }
  const std::size_t rows = argc > 2 ? std::stoul(argv[2]) : 40;
  const std::uint64_t memory_before = resident_bytes();

  // Loading: the first screen, then the whole list.
  const auto load_start = clock_type::now();
  finder::search_session session;
  session.load(argv[1]);
  while (session.matches(0, rows).size() < rows && !session.status().complete)
    std::this_thread::yield();
  const double first_screen = milliseconds_since(load_start);
  session.wait();
  const double loaded = milliseconds_since(load_start);
  const finder::session_status status = session.status();
  std::printf("first_screen %.1f ms\nloaded %.1f ms\nentries %llu lines\ntext %.1f MB\n",
              first_screen, loaded, static_cast<unsigned long long>(status.entries),
              static_cast<double>(status.bytes_read) / 1e6);
  const std::uint64_t memory_loaded = resident_bytes();
  if (argc > 3 && std::string(argv[3]) == "load") return 0;  // loading alone, for perf

  // Keystrokes: each a new search, as a key would start it.
  std::vector<double> to_screen, to_count;
  std::uint64_t memory_peak = memory_loaded;
  for (int round = 0; round < 3; ++round) {
    for (const std::string& query : scripted_queries()) {
      const auto key = clock_type::now();
      session.search(query);
      while (session.matches(0, rows).size() < rows && !session.status().complete) {
        std::this_thread::yield();
      }
      to_screen.push_back(milliseconds_since(key));
      session.wait();
      to_count.push_back(milliseconds_since(key));
      memory_peak = std::max(memory_peak, resident_bytes());
      if (round == 0) {
        std::printf("key '%s' %.2f ms to the screen, %.2f ms to the count of %llu\n", query.c_str(),
                    to_screen.back(), to_count.back(),
                    static_cast<unsigned long long>(session.status().found));
      }
    }
  }
  // A paste: 100 KB of prose into the empty query, one search as the
  // finder starts it once the pasted keys are applied.
  session.search(std::string());
  session.wait();
  const std::string prose = bench::pasted_prose(100000);
  const auto pasted = clock_type::now();
  session.search(prose);
  session.wait();
  std::printf("paste_count %.2f ms for %zu bytes, %llu found\n", milliseconds_since(pasted),
              prose.size(), static_cast<unsigned long long>(session.status().found));

  std::printf("keystrokes %zu\n", to_screen.size());
  std::printf("screen_p50 %.2f ms\nscreen_p99 %.2f ms\nscreen_max %.2f ms\n",
              percentile(to_screen, 0.5), percentile(to_screen, 0.99), percentile(to_screen, 1.0));
  std::printf("count_p50 %.2f ms\ncount_p99 %.2f ms\ncount_max %.2f ms\n",
              percentile(to_count, 0.5), percentile(to_count, 0.99), percentile(to_count, 1.0));
  const double own_loaded =
      static_cast<double>(memory_loaded - memory_before) - static_cast<double>(status.bytes_read);
  const double own_peak =
      static_cast<double>(memory_peak - memory_before) - static_cast<double>(status.bytes_read);
  std::printf("own_memory_loaded %.1f bytes/line\nown_memory_peak %.1f bytes/line\n",
              own_loaded / static_cast<double>(status.entries),
              own_peak / static_cast<double>(status.entries));
  if (!status.details) {
    std::printf("details none: %s\n", status.no_details.c_str());
    return 0;
  }
  time_orders(session, rows);
#ifdef __GLIBC__
  malloc_trim(0);  // what the pool's threads freed, given back: the memory held
#endif
  const double own_sorted = static_cast<double>(resident_bytes() - memory_before) -
                            static_cast<double>(status.bytes_read);
  std::printf("own_memory_sorted %.1f bytes/line\n",
              own_sorted / static_cast<double>(status.entries));
  return 0;
}
