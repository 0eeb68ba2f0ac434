// The lister's walk called directly: how far its readers run ahead of the
// writer, a walk on fewer threads than asked when the system gives fewer,
// and the totals it tells.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>

#include "engine/details_file.h"
#include "engine/tree_list.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::details_header_size;
using testing_support::scratch_dir;

// A folder name of the flat tree, in listing order.
std::string numbered(int number) {
  std::string digits = std::to_string(number);
  return "d" + std::string(4 - digits.size(), '0') + digits;
}

// `count` folders below `root`, each holding one file, so that the files
// listed count the folders written.
void make_flat_tree(const fs::path& root, int count) {
  for (int i = 0; i < count; ++i) {
    fs::create_directories(root / numbered(i));
    testing_support::write_file(root / numbered(i) / "f", "x");
  }
}

engine::list_request request_in(const scratch_dir& dir, const fs::path& root) {
  engine::list_request request;
  request.roots = {{root.string(), "C:"}};
  request.list_path = (dir / "file.txt").string();
  request.arranged_path = (dir / "file_arranged.txt").string();
  return request;
}

// The written path's folder number: "C:\d0042" => 42; -1 for the root.
int folder_number(const std::string& written) {
  const std::size_t at = written.rfind("\\d");
  return at == std::string::npos ? -1 : std::stoi(written.substr(at + 2));
}

// A writer slower than its readers: the readers hold back once 1,024 read
// folders wait to be written, and read on again once half of them are
// written, long before the writer has caught up with them.
TEST(ListTrees, ReadersHeldBackReadOnOnceHalfTheReadFoldersAreWritten) {
  constexpr int folders = 2200;
  scratch_dir dir;
  const fs::path root = dir / "tree";
  make_flat_tree(root, folders);
  engine::list_request request = request_in(dir, root);
  request.threads = 2;
  request.progress_interval_ms = 0;  // after every folder written
  int most_ahead = 0;
  int least_ahead_after_hold = folders;
  std::uint64_t files_seen = 0;
  request.on_progress = [&](const engine::list_progress& progress) {
    if (progress.files == files_seen) return;  // the writer waits for a folder
    files_seen = progress.files;
    const int reading = folder_number(progress.current_folder);
    const int ahead = reading + 1 - static_cast<int>(progress.files);
    if (reading < folders - 1) {  // the tree not yet read to its end
      most_ahead = std::max(most_ahead, ahead);
      if (most_ahead >= 1000) least_ahead_after_hold = std::min(least_ahead_after_hold, ahead);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  };
  const engine::list_outcome outcome = engine::list_trees(request);
  ASSERT_TRUE(outcome.written) << outcome.error;
  EXPECT_EQ(outcome.files, static_cast<std::uint64_t>(folders));
  // Where folders are slow to read (under wine), the readers never get that
  // far ahead, and there is nothing to see.
  if (most_ahead < 1000) GTEST_SKIP() << "the readers never got far ahead: the writer was faster";
  EXPECT_GT(least_ahead_after_hold, 256)
      << "after holding back, the readers waited until the writer had written everything";
}

// A system that gives fewer threads than asked, or none: the walk reads with
// those it got (the calling thread alone at worst) and writes the same lists.
TEST(ListTrees, ListsTheSameWithTheThreadsTheSystemGives) {
  scratch_dir dir;
  const fs::path root = dir / "tree";
  make_flat_tree(root / "a", 30);
  make_flat_tree(root / "b", 30);
  engine::list_request request = request_in(dir, root);
  request.threads = 4;
  ASSERT_TRUE(engine::list_trees(request).written);
  const std::string list = testing_support::read_file(dir / "file.txt");
  const std::string arranged = testing_support::read_file(dir / "file_arranged.txt");
  // The records; the header holds the arranged list's time, new each run.
  const std::string records =
      testing_support::read_file(dir / "file_arranged.details").substr(details_header_size);
  for (const int given : {0, 1}) {
    SCOPED_TRACE("threads given: " + std::to_string(given));
    int started = 0;
    request.start_thread = [&](std::function<void()> work) {
      if (started == given)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      ++started;
      return std::thread(std::move(work));
    };
    const engine::list_outcome outcome = engine::list_trees(request);
    EXPECT_TRUE(outcome.written) << outcome.error;
    EXPECT_EQ(outcome.files, 60u);
    EXPECT_TRUE(testing_support::read_file(dir / "file.txt") == list);
    EXPECT_TRUE(testing_support::read_file(dir / "file_arranged.txt") == arranged);
    EXPECT_TRUE(
        testing_support::read_file(dir / "file_arranged.details").substr(details_header_size) ==
        records);
  }
}

// Each root's total: the size of every file below it, in the roots' order.
TEST(ListTrees, TellsTheTotalSizeOfTheFilesBelowEachRoot) {
  scratch_dir dir;
  fs::create_directories(dir / "one" / "a");
  fs::create_directories(dir / "two");
  fs::create_directories(dir / "three");
  testing_support::write_file(dir / "one" / "a" / "f", std::string(300, 'x'));
  testing_support::write_file(dir / "one" / "g", std::string(20, 'x'));
  testing_support::write_file(dir / "two" / "h", std::string(1, 'x'));
  engine::list_request request = request_in(dir, dir / "one");
  request.roots.push_back({(dir / "two").string(), "D:"});
  request.roots.push_back({(dir / "three").string(), "E:"});
  const engine::list_outcome outcome = engine::list_trees(request);
  ASSERT_TRUE(outcome.written) << outcome.error;
  EXPECT_EQ(outcome.root_totals, (std::vector<std::uint64_t>{320, 1, 0}));
}

// More lines below one folder than the walk holds details for (fewer than
// it holds by default, so that few files show it): the folder's record goes
// to the file before its total is known, and gets it.
TEST(ListTrees, AFolderWithMoreLinesBelowThanHeldGetsItsTotal) {
  scratch_dir dir;
  const fs::path big = dir / "tree" / "big";
  fs::create_directories(big / "zz");
  constexpr int files = 700;
  for (int i = 0; i < files; ++i) {
    std::string name = std::to_string(i);
    testing_support::write_file(big / ("f" + std::string(3 - name.size(), '0') + name), "x");
  }
  testing_support::write_file(big / "zz" / "g", "seven b");
  testing_support::write_file(dir / "tree" / "z", "xx");
  engine::hold_details_for_tests(64);
  const engine::list_outcome outcome = engine::list_trees(request_in(dir, dir / "tree"));
  engine::hold_details_for_tests(0);
  ASSERT_TRUE(outcome.written) << outcome.error;
  engine::details_file details;
  ASSERT_TRUE(details.open((dir / "file_arranged.details").string().c_str(),
                           (dir / "file_arranged.txt").string().c_str()))
      << details.reason();
  ASSERT_EQ(details.count(), files + 4u);
  EXPECT_EQ(details.at(0).size, files + 7u);  // C:\big
  EXPECT_TRUE(details.at(0).is_folder);
  // The entries of a folder, then those below each of its folders.
  EXPECT_EQ(details.at(1).size, 2u);          // C:\z
  EXPECT_EQ(details.at(2).size, 1u);          // C:\big\f000
  EXPECT_EQ(details.at(files + 2).size, 7u);  // C:\big\zz
  EXPECT_TRUE(details.at(files + 2).is_folder);
  EXPECT_EQ(details.at(files + 3).size, 7u);  // C:\big\zz\g
  EXPECT_EQ(outcome.root_totals, (std::vector<std::uint64_t>{files + 9u}));
}

}  // namespace
