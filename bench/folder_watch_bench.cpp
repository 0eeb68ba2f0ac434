// How soon a watched folder's change is reported, with few folders watched
// and with many watched one by one (as under wine), and what the watches
// cost: makes FOLDERS folders (100 to a parent) in a fresh scratch folder,
// watches them as a keeper does, then ROUNDS times creates a file in one of
// them and times wait() until it names that folder. Prints the time taken
// to watch, the handles (Windows) or descriptors (Linux) held, and the
// median and longest report times, and the time taken to end the watches.
//
// Usage: folder_watch_bench [FOLDERS [ROUNDS]]   (defaults 1 and 20)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/folder_watch.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

double milliseconds_since(clock_type::time_point start) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

std::string native(const fs::path& path) {
  const auto text = fs::path(path).make_preferred().u8string();
  return std::string(text.begin(), text.end());
}

// Handles (Windows) or open descriptors (Linux) the process holds.
long handles_held() {
#ifdef _WIN32
  DWORD count = 0;
  return GetProcessHandleCount(GetCurrentProcess(), &count) ? static_cast<long>(count) : -1;
#else
  long count = 0;
  std::error_code error;
  for (fs::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
       it.increment(error)) {
    ++count;
  }
  return error ? -1 : count;
#endif
}

// The folders: `count` of them, 100 to each parent, parents themselves
// among them (all below `root`).
std::vector<fs::path> make_folders(const fs::path& root, std::size_t count) {
  std::vector<fs::path> folders;
  for (std::size_t parent = 0; folders.size() < count; ++parent) {
    const fs::path parent_path = root / ("p" + std::to_string(parent));
    fs::create_directory(parent_path);
    folders.push_back(parent_path);
    for (int child = 0; child < 99 && folders.size() < count; ++child) {
      folders.push_back(parent_path / ("c" + std::to_string(child)));
      fs::create_directory(folders.back());
    }
  }
  return folders;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t folder_count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
  const fs::path root =
      fs::temp_directory_path() /
      ("folder-watch-bench-" + std::to_string(clock_type::now().time_since_epoch().count()));
  fs::create_directories(root);
  const std::vector<fs::path> folders = make_folders(root, folder_count);

  const long handles_before = handles_held();
  auto watch = engine::folder_watch::create();
  const auto watch_start = clock_type::now();
  std::size_t refused = 0;
  if (watch->watches_subtrees()) {
    refused += watch->watch(native(root), 0, true) != engine::watch_result::watched;
  } else {
    // Each folder's key is its place in `folders`, plus one.
    for (std::size_t i = 0; i < folders.size(); ++i) {
      refused += watch->watch(native(folders[i]), i + 1, false) != engine::watch_result::watched;
    }
  }
  const double watch_ms = milliseconds_since(watch_start);
  const long handles_after = handles_held();

  std::vector<double> report_ms;
  for (int round = 0; round < rounds; ++round) {
    const fs::path& folder = folders[(folders.size() - 1) * static_cast<std::size_t>(round) /
                                     static_cast<std::size_t>(std::max(rounds - 1, 1))];
    const std::string expected = native(folder);
    const std::uint64_t expected_key = static_cast<std::uint64_t>(&folder - folders.data()) + 1;
    const auto start = clock_type::now();
    std::ofstream(folder / ("new" + std::to_string(round))) << "x";
    engine::folder_changes changes;
    const auto reported = [&] {
      return std::find(changes.changed.begin(), changes.changed.end(), expected) !=
                 changes.changed.end() ||
             std::find(changes.changed_keys.begin(), changes.changed_keys.end(), expected_key) !=
                 changes.changed_keys.end();
    };
    while (!reported() && milliseconds_since(start) < 5000) {
      watch->wait(std::chrono::milliseconds(5000), &changes);
    }
    report_ms.push_back(milliseconds_since(start));
  }
  std::sort(report_ms.begin(), report_ms.end());

  std::printf("folders %zu, watched %zu, refused %zu, subtrees %s\n", folders.size(),
              watch->watched(), refused, watch->watches_subtrees() ? "yes" : "no");
  std::printf("watching took %.1f ms; handles held %ld more (%ld in all)\n", watch_ms,
              handles_after - handles_before, handles_after);
  if (!report_ms.empty()) {
    std::printf("file created -> reported, %d rounds: median %.2f ms, longest %.2f ms\n", rounds,
                report_ms[report_ms.size() / 2], report_ms.back());
  }
  // Before the folders go: under wine a folder watched is not deleted.
  const auto end_start = clock_type::now();
  watch.reset();
  std::printf("ending the watches took %.1f ms\n", milliseconds_since(end_start));
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return 0;
}
