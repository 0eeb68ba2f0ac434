#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "toolkit/text.h"

namespace {

using testing_support::scratch_dir;

// How a text stream stores a line feed on this platform.
#ifdef _WIN32
const std::string line_end = "\r\n";
#else
const std::string line_end = "\n";
#endif

std::string path_in(const scratch_dir& dir, const std::string& name) {
  return (dir / name).string();
}

// Paths no helper can open: a file in a missing folder, and folders themselves.
std::vector<std::string> unopenable_paths(const scratch_dir& dir) {
  std::filesystem::create_directory(dir / "folder");
  return {path_in(dir, "missing/sub/file.txt"), path_in(dir, "folder"), dir.path().string()};
}

TEST(WriteTextFile, LeavesExactlyTheTextInTextMode) {
  const struct {
    const char* previous;  // nullptr: no file yet
    const char* text;
    std::string bytes;
  } cases[] = {
      {nullptr, "abc", "abc"},
      {nullptr, "", ""},
      // An existing file is emptied first, however long it was.
      {"a much longer old content\n", "abc", "abc"},
      // A line feed is stored as the platform's line end; no line end is added.
      {nullptr, "a b\n", "a b" + line_end},
      {nullptr, "one\ntwo", "one" + line_end + "two"},
  };
  for (const auto& row : cases) {
    scratch_dir dir;
    if (row.previous != nullptr) dir.write("out.txt", row.previous);
    toolkit::write_text_file(path_in(dir, "out.txt").c_str(), row.text);
    EXPECT_EQ(row.bytes, dir.read("out.txt")) << '"' << row.text << '"';
  }
}

TEST(WriteTextFile, IgnoresPathsItCannotOpen) {
  scratch_dir dir;
  for (const std::string& path : unopenable_paths(dir)) {
    toolkit::write_text_file(path.c_str(), "abc");
    EXPECT_FALSE(std::filesystem::is_regular_file(path)) << path;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
}

TEST(CountAndReadTextFile, DeliverEveryCharacterWithLineEndsOnce) {
  const struct {
    std::string bytes;  // as stored on disk
    int count;
    std::string text;  // as read back
  } cases[] = {
      {"", 0, ""},
      {"abc", 3, "abc"},
      // Blanks, tabs and line ends are characters too; a stored line end
      // reads as one line feed.
      {"a b" + line_end, 4, "a b\n"},
      {" \t x" + line_end + line_end + "y", 7, " \t x\n\ny"},
  };
  for (const auto& row : cases) {
    scratch_dir dir;
    dir.write("in.txt", row.bytes);
    const std::string path = path_in(dir, "in.txt");
    EXPECT_EQ(row.count, toolkit::count_file_chars(path.c_str())) << '"' << row.text << '"';

    // Room for exactly count + 1 bytes, and guard bytes behind that stay.
    std::vector<char> buffer(static_cast<size_t>(row.count) + 1 + 4, '#');
    EXPECT_EQ(1, toolkit::read_text_file(path.c_str(), buffer.data()));
    EXPECT_EQ(row.text, std::string(buffer.data())) << '"' << row.text << '"';
    EXPECT_EQ(std::string(4, '#'), std::string(buffer.end() - 4, buffer.end()));
  }
}

TEST(CountAndReadTextFile, ReadBackWhatWriteTextFileWrote) {
  scratch_dir dir;
  const std::string path = path_in(dir, "round.txt");
  const char text[] = "first line\nsecond\n\nlast";
  toolkit::write_text_file(path.c_str(), text);
  ASSERT_EQ(static_cast<int>(std::strlen(text)), toolkit::count_file_chars(path.c_str()));
  char buffer[sizeof text];
  EXPECT_EQ(1, toolkit::read_text_file(path.c_str(), buffer));
  EXPECT_STREQ(text, buffer);
}

TEST(CountAndReadTextFile, TreatMissingFilesAndFoldersAsUnopenable) {
  scratch_dir dir;
  for (const std::string& path : unopenable_paths(dir)) {
    EXPECT_EQ(-1, toolkit::count_file_chars(path.c_str())) << path;
    char buffer[8] = "keep me";
    EXPECT_EQ(0, toolkit::read_text_file(path.c_str(), buffer)) << path;
    EXPECT_STREQ("keep me", buffer) << path;
  }
}

TEST(ValueFile, StoresTheFourBytesExactlyAndReadsThemBack) {
  const struct {
    int value;
    std::string bytes;  // least significant first, as on the little-endian targets
  } cases[] = {
      {1, std::string("\x01\x00\x00\x00", 4)},
      {-1, std::string("\xFF\xFF\xFF\xFF", 4)},
      {258, std::string("\x02\x01\x00\x00", 4)},
      {INT_MIN, std::string("\x00\x00\x00\x80", 4)},
      // Bytes a text stream would rewrite: line feed, carriage return, end-of-file mark.
      {0x1A0A0D0A, std::string("\x0A\x0D\x0A\x1A", 4)},
  };
  for (const auto& row : cases) {
    scratch_dir dir;
    dir.write("value.bin", "an older and longer content");
    const std::string path = path_in(dir, "value.bin");
    EXPECT_EQ(1, toolkit::write_value_file(path.c_str(), row.value)) << row.value;
    EXPECT_EQ(row.bytes, dir.read("value.bin")) << row.value;

    int read_back = 12345;
    EXPECT_EQ(0, toolkit::read_value_file(path.c_str(), read_back));
    EXPECT_EQ(row.value, read_back);
  }
}

TEST(ValueFile, WriteReportsPathsItCannotOpen) {
  scratch_dir dir;
  for (const std::string& path : unopenable_paths(dir)) {
    EXPECT_EQ(0, toolkit::write_value_file(path.c_str(), 7)) << path;
    EXPECT_FALSE(std::filesystem::is_regular_file(path)) << path;
  }
}

TEST(ValueFile, WriteReportsAFullDisk) {
#if defined(__linux__)
  // The open succeeds; the bytes fail only when they reach the device.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  EXPECT_EQ(0, toolkit::write_value_file("/dev/full", 1));
#else
  GTEST_SKIP() << "needs /dev/full";
#endif
}

TEST(ValueFile, ReadKeepsTheBytesTheFileLacks) {
  const char before[4] = {'\x11', '\x22', '\x33', '\x44'};
  const struct {
    const char* name;
    const char* bytes;  // nullptr: no such file
    size_t size;
  } cases[] = {
      {"missing", nullptr, 0},
      {"empty", "", 0},
      // A short file fills the lowest-addressed bytes only.
      {"one byte", "\x05", 1},
      {"two bytes", "\x05\x00", 2},
      {"three bytes", "\xFF\x00\x7F", 3},
      {"four bytes", "\x01\x02\x03\x04", 4},
      // A longer file is read only as far as its first four bytes.
      {"six bytes", "\x0A\x0D\x1A\x00\xEE\xEE", 6},
  };
  for (const auto& row : cases) {
    scratch_dir dir;
    if (row.bytes != nullptr) dir.write("value.bin", std::string(row.bytes, row.size));
    char expected[4];
    std::memcpy(expected, before, 4);
    std::memcpy(expected, row.bytes != nullptr ? row.bytes : "", row.size < 4 ? row.size : 4);

    int value;
    std::memcpy(&value, before, 4);
    EXPECT_EQ(0, toolkit::read_value_file(path_in(dir, "value.bin").c_str(), value)) << row.name;
    EXPECT_EQ(0, std::memcmp(expected, &value, 4)) << row.name;
  }
}

TEST(ValueFile, ReadLeavesTheValueForFolders) {
  scratch_dir dir;
  for (const std::string& path : unopenable_paths(dir)) {
    int value = 0x11223344;
    EXPECT_EQ(0, toolkit::read_value_file(path.c_str(), value)) << path;
    EXPECT_EQ(0x11223344, value) << path;
  }
}

}  // namespace
