// The lister's third file, file_arranged.details, on trees made here with
// known sizes and write times: its exact bytes, folders' totals, the same
// bytes with one thread and with many, the details following a file that
// changed between two runs; on Linux also links and names left out.
// Natively and under wine.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/details_file.h"
#include "engine/entry_details.h"
#include "engine/file_details.h"
#include "lister_support.h"
#include "support/bytes.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

#ifdef _WIN32
#include <stdlib.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using testing_support::run_result;
using testing_support::scratch_dir;
using testing_support::shown;

using lister_test::on_windows;
using lister_test::set_threads;

constexpr std::int64_t ticks_per_second = engine::ticks_per_second;

// Sets the last write time of the file or folder `path` (a link itself, not
// what it points to) to `seconds` after 1970 UTC. False when it could not.
bool set_write_time(const fs::path& path, std::int64_t seconds) {
#ifdef _WIN32
  const HANDLE handle =
      CreateFileW(path.wstring().c_str(), FILE_WRITE_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const std::uint64_t since_1601 =
      static_cast<std::uint64_t>(seconds * ticks_per_second + 116444736000000000);
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(since_1601);
  time.dwHighDateTime = static_cast<DWORD>(since_1601 >> 32);
  const bool set = SetFileTime(handle, nullptr, nullptr, &time) != 0;
  CloseHandle(handle);
  return set;
#else
  const struct timespec times[2] = {{static_cast<time_t>(seconds), 0},
                                    {static_cast<time_t>(seconds), 0}};
  return utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
#endif
}

// One entry of a tree to make, and of the lists: a folder or a file of
// `size` bytes, last written `seconds` after 1970.
struct made_entry {
  std::string path;  // below the root, with '/'
  bool folder;
  std::uint64_t size;
  std::int64_t seconds;
};

// Makes the entries below `root`, then sets their times, the deepest first
// (making an entry changes its folder's time).
void make_entries(const fs::path& root, const std::vector<made_entry>& entries) {
  for (const made_entry& entry : entries) {
    if (entry.folder) {
      fs::create_directories(root / entry.path);
    } else {
      testing_support::write_file(root / entry.path, std::string(entry.size, 'x'));
    }
  }
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    ASSERT_TRUE(set_write_time(root / it->path, it->seconds)) << it->path;
  }
}

// A tree of files with known sizes and times, in listing order; the folders
// hold the total of the files below them.
std::vector<made_entry> sized_tree() {
  return {
      {"docs", true, 0, 1600000000},
      {"empty", true, 0, 1600000100},
      {"top.txt", false, 42, 1500000000},
      {"docs/a.txt", false, 1000, 1600000200},
      {"docs/b.bin", false, 0, 946684800},
      {"docs/deep", true, 0, 1600000300},
      {"docs/deep/c.dat", false, 5000, 1700000000},
  };
}

// The total of the files below `folder`: what its record holds for a folder.
std::uint64_t total_below(const std::vector<made_entry>& entries, const std::string& folder) {
  std::uint64_t total = 0;
  for (const made_entry& entry : entries) {
    if (!entry.folder && entry.path.compare(0, folder.size() + 1, folder + "/") == 0) {
      total += entry.size;
    }
  }
  return total;
}

std::string record_of(std::uint64_t size, std::int64_t seconds, bool folder) {
  engine::entry_details details;
  details.size = size;
  details.write_time = seconds * ticks_per_second;
  details.is_folder = folder;
  details.known = true;
  unsigned char bytes[engine::details_record_size];
  engine::encode_details(details, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

std::string little_endian(std::uint64_t value) {
  std::string bytes;
  for (int i = 0; i < 8; ++i) bytes += static_cast<char>(value >> (8 * i));
  return bytes;
}

// The details file the lister is to write for `entries` beside the arranged
// list in `dir`, as it now is on disk.
std::string expected_details(const scratch_dir& dir, const std::vector<made_entry>& entries) {
  const engine::entry_details arranged =
      engine::file_details((dir / "file_arranged.txt").string().c_str());
  std::string file = "DETAILS1" + little_endian(entries.size()) + little_endian(arranged.size) +
                     little_endian(static_cast<std::uint64_t>(arranged.write_time)) +
                     std::string(32, '\0');
  for (const made_entry& entry : entries) {
    const std::uint64_t size = entry.folder ? total_below(entries, entry.path) : entry.size;
    file += record_of(size, entry.seconds, entry.folder);
  }
  return file;
}

run_result run_lister(const scratch_dir& dir, const fs::path& root) {
  return lister_test::run_lister(dir, {lister_test::root_argument(root, false)});
}

// Each record of a details file, shown for a failure: size_and_kind and time.
std::string shown_records(const std::string& file) {
  std::string text;
  for (std::size_t at = engine::details_header_size; at + 16 <= file.size(); at += 16) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data() + at);
    text += std::to_string(engine::load_u64(bytes)) + " " +
            std::to_string(static_cast<std::int64_t>(engine::load_u64(bytes + 8))) + "\n";
  }
  return text;
}

TEST(ListerDetails, EveryLineHasItsSizeAndTimeFoldersTheTotalOfTheirFiles) {
  scratch_dir dir;
  const fs::path root = dir / "tree";
  const std::vector<made_entry> tree = sized_tree();
  make_entries(root, tree);
  for (const char* threads : {"1", "8"}) {
    SCOPED_TRACE(std::string("threads: ") + threads);
    set_threads(threads);
    ASSERT_EQ(run_lister(dir, root).exit_code, 0);
    const std::string details = dir.read("file_arranged.details");
    const std::string expected = expected_details(dir, tree);
    EXPECT_TRUE(details == expected) << shown_records(details) << "expected\n"
                                     << shown_records(expected) << shown(details.substr(0, 64));
    // The engine's reader takes them as the arranged list's own.
    engine::details_file read;
    EXPECT_TRUE(read.open((dir / "file_arranged.details").string().c_str(),
                          (dir / "file_arranged.txt").string().c_str()))
        << read.reason();
    EXPECT_TRUE(read.check_line_count(tree.size()));
    for (const char* leftover : {"file_arranged.details.partial", "file_arranged.details.old"}) {
      EXPECT_FALSE(dir.exists(leftover)) << leftover;
    }
  }
  set_threads("0");
}

// A file that grew and was written again since the last run: its line and
// the totals of every folder above it follow, and the header ties the
// details to the new arranged list.
TEST(ListerDetails, AFileChangedBetweenTwoRunsChangesItsLineAndItsFoldersTotals) {
  scratch_dir dir;
  const fs::path root = dir / "tree";
  std::vector<made_entry> tree = sized_tree();
  make_entries(root, tree);
  ASSERT_EQ(run_lister(dir, root).exit_code, 0);
  const std::string before = dir.read("file_arranged.details");
  ASSERT_TRUE(before == expected_details(dir, tree));
  made_entry& changed = tree[6];  // docs/deep/c.dat
  changed.size = 12345;
  changed.seconds = 1750000000;
  testing_support::write_file(root / changed.path, std::string(changed.size, 'y'));
  ASSERT_TRUE(set_write_time(root / changed.path, changed.seconds));
  ASSERT_TRUE(set_write_time(root / "docs/deep", tree[5].seconds));
  ASSERT_EQ(run_lister(dir, root).exit_code, 0);
  const std::string after = dir.read("file_arranged.details");
  EXPECT_TRUE(after == expected_details(dir, tree)) << shown_records(after);
  EXPECT_NE(after, before);
  // The folders above it: docs (line 0) and docs\deep (line 5).
  engine::details_file read;
  ASSERT_TRUE(read.open((dir / "file_arranged.details").string().c_str(),
                        (dir / "file_arranged.txt").string().c_str()));
  EXPECT_EQ(read.at(0).size, 1000u + 12345u);
  EXPECT_EQ(read.at(5).size, 12345u);
  EXPECT_EQ(read.at(6).write_time, 1750000000 * ticks_per_second);
}

// Several names of one file each count in their folders' totals.
TEST(ListerDetails, AFileWithTwoNamesCountsOncePerName) {
  scratch_dir dir;
  const fs::path root = dir / "tree";
  std::vector<made_entry> tree = {
      {"a", true, 0, 1600000000},
      {"a/one.txt", false, 300, 1600000001},
  };
  make_entries(root, tree);
  fs::create_hard_link(root / "a/one.txt", root / "a/two.txt");
  ASSERT_TRUE(set_write_time(root / "a", 1600000000));
  tree.push_back({"a/two.txt", false, 300, 1600000001});
  ASSERT_EQ(run_lister(dir, root).exit_code, 0);
  const std::string details = dir.read("file_arranged.details");
  EXPECT_TRUE(details == expected_details(dir, tree)) << shown_records(details);
}

#ifndef _WIN32
// A link is recorded as the link itself: its own size (the length of what
// it names) and time, not a folder, and the folder it names not counted.
TEST(ListerDetails, ALinkIsRecordedAsTheLinkItself) {
  scratch_dir dir;
  const fs::path root = dir / "tree";
  const std::vector<made_entry> tree = {
      {"big", true, 0, 1600000000},
      {"big/file", false, 777, 1600000001},
  };
  make_entries(root, tree);
  fs::create_directory_symlink("big", root / "link");
  ASSERT_TRUE(set_write_time(root / "link", 1234567890));
  ASSERT_EQ(run_lister(dir, root).exit_code, 0);
  const std::string details = dir.read("file_arranged.details");
  // Lines: big, link, big\file.
  ASSERT_EQ(details.size(), engine::details_header_size + 3 * engine::details_record_size);
  EXPECT_EQ(details.substr(engine::details_header_size, 48), record_of(777, 1600000000, true) +
                                                                 record_of(3, 1234567890, false) +
                                                                 record_of(777, 1600000001, false))
      << shown_records(details);
}

// A name the lists cannot hold (a line break in it) has no line, and its
// size counts in no folder's total.
TEST(ListerDetails, ANameLeftOutCountsInNoTotal) {
  scratch_dir dir;
  const fs::path root = dir / "tree";
  std::vector<made_entry> tree = {
      {"a", true, 0, 1600000000},
      {"a/kept", false, 5, 1600000001},
  };
  make_entries(root, tree);
  testing_support::write_file(root / "a" / "line\nbreak", std::string(999, 'x'));
  ASSERT_TRUE(set_write_time(root / "a", 1600000000));
  ASSERT_EQ(run_lister(dir, root).exit_code, 0);
  const std::string details = dir.read("file_arranged.details");
  EXPECT_TRUE(details == expected_details(dir, tree)) << shown_records(details);
}
#endif

// A run that fails leaves the old details with the old lists, and no
// partial or kept file behind.
TEST(ListerDetails, AFailedRunLeavesTheOldDetailsAsTheyWere) {
  scratch_dir dir;
  dir.write("file.txt", "old list\n");
  dir.write("file_arranged.txt", "old arranged\n");
  dir.write("file_arranged.details", "old details");
  EXPECT_EQ(run_lister(dir, dir / "missing").exit_code, 1);
  EXPECT_EQ(dir.read("file_arranged.details"), "old details");
  for (const char* leftover : {"file_arranged.details.partial", "file_arranged.details.old"}) {
    EXPECT_FALSE(dir.exists(leftover)) << leftover;
  }
}

}  // namespace
