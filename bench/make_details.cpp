// make_details: writes the details file beside an arranged list, as the
// lister would, with made-up sizes and dates for lists no walk made (those of
// make_path_list): sizes spread over bytes to gigabytes, dates over the last
// three years up to now, a line whose name ends with "\" or has no dot a
// folder, about one in a hundred unknown. The same list and seed give the
// same records.
//
// Usage: make_details ARRANGED_LIST [SEED]   (writes its .details beside it)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/details_file.h"
#include "engine/entry_details.h"
#include "engine/file_details.h"

namespace {

// splitmix64: small, fast, and fully defined by its seed.
std::uint64_t next_random(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::int64_t now_ticks() {
  const auto since_1970 = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(since_1970).count() *
         engine::ticks_per_second;
}

// Made-up details for the arranged line `line`.
engine::entry_details details_for(const std::string& line, std::uint64_t& state, std::int64_t now) {
  const std::uint64_t draw = next_random(state);
  if (draw % 100 == 0) return engine::entry_details{};
  const std::size_t bar = line.find('|');
  const std::string name = line.substr(0, bar == std::string::npos ? line.size() : bar);
  const bool folder = name.empty() || name.find('.') == std::string::npos;
  // Sizes: 2 to the power 0..31, then anywhere below the next power.
  const unsigned power = static_cast<unsigned>((draw >> 8) % 32);
  const std::uint64_t size =
      (std::uint64_t{1} << power) + (draw >> 16) % (std::uint64_t{1} << power);
  const std::int64_t three_years = std::int64_t{3} * 365 * 86400 * engine::ticks_per_second;
  const std::int64_t age = static_cast<std::int64_t>(next_random(state) % three_years);
  return engine::entry_details{folder ? size * 16 : size, now - age, folder, true};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_details ARRANGED_LIST [SEED]\n");
    return 2;
  }
  const std::string list_path = argv[1];
  std::uint64_t state = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  std::ifstream list(list_path, std::ios::binary);
  if (!list) {
    std::fprintf(stderr, "make_details: cannot read %s\n", list_path.c_str());
    return 1;
  }
  engine::details_writer writer;
  if (!writer.open(engine::details_path_for(list_path).c_str())) {
    std::fprintf(stderr, "make_details: cannot write beside %s\n", list_path.c_str());
    return 1;
  }
  const std::int64_t now = now_ticks();
  std::string line;
  bool first = true;
  while (std::getline(list, line)) {
    // The UTF-8 mark of a Unicode list is no part of its first name.
    if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    first = false;
    if (!writer.append(details_for(line, state, now))) return 1;
  }
  if (!writer.finish(engine::file_details(list_path.c_str()))) {
    std::fprintf(stderr, "make_details: writing the details failed\n");
    return 1;
  }
  std::printf("%llu records\n", static_cast<unsigned long long>(writer.count()));
  return 0;
}
