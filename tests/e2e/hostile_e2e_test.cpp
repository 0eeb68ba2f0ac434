// Both programs on hostile input, end to end: every byte value, huge lines,
// random bytes, extreme queries, and files that are folders or cannot be
// written. Every run must end, return 0, and either write exactly what the
// line-by-line model writes or report the failure; nothing half-written may
// pass for success.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <random>
#include <string>

#include "e2e.h"
#include "support/list_model.h"

namespace {

using e2e::native;
using testing_support::bytes;
using testing_support::model_arranged_list;
using testing_support::model_query_line;
using testing_support::model_read;
using testing_support::model_search_results;
using testing_support::scratch_dir;
using testing_support::unicode_mark;

// Compares large outputs without printing megabytes: names the first
// difference and shows a little of both sides around it.
::testing::AssertionResult same_bytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  const std::size_t from = at < 16 ? 0 : at - 16;
  return ::testing::AssertionFailure()
         << "sizes " << actual.size() << " (actual) and " << expected.size()
         << " (expected), first difference at byte " << at
         << "\n  actual:   " << ::testing::PrintToString(actual.substr(from, 48))
         << "\n  expected: " << ::testing::PrintToString(expected.substr(from, 48));
}

// Runs the arranger on `source` and checks the arranged list against the model.
void expect_arranged_like_the_model(const scratch_dir& dir, const std::string& source,
                                    const std::string& label) {
  dir.write("file.txt", source);
  const auto run = e2e::run_arranger(dir);
  EXPECT_EQ(run.exit_code, 0) << label;
  EXPECT_EQ(run.output, "") << label;
  EXPECT_TRUE(same_bytes(dir.read("file_arranged.txt"), unicode_mark(model_read(source).unicode) +
                                                            native(model_arranged_list(source))))
      << label;
}

// Runs the searcher on the arranged list as it stands in `dir` and checks the
// console and the result list against the model.
void expect_found_like_the_model(const scratch_dir& dir, const std::string& query_file,
                                 const std::string& label) {
  dir.write("searchquery.txt", query_file);
  const std::string list = dir.read("file_arranged.txt");
  const std::string expected = native(model_search_results(model_query_line(query_file), list));
  const auto run = e2e::run_searcher(dir);
  EXPECT_EQ(run.exit_code, 0) << label;
  EXPECT_TRUE(same_bytes(run.output, expected)) << label << ": console";
  EXPECT_TRUE(
      same_bytes(dir.read("results.txt"), unicode_mark(model_read(list).unicode) + expected))
      << label << ": results.txt";
}

struct hostile_case {
  const char* name;
  std::string list;        // taken as "file.txt", and as "file_arranged.txt"
  std::string query_file;  // "searchquery.txt"
};

TEST(HostileLists, BothProgramsFollowTheModelOnEveryKindOfByte) {
  std::string every_byte;
  for (int round = 0; round < 3; ++round) {
    for (int code = 0; code < 256; ++code) {
      every_byte += static_cast<char>(round == 1 ? 255 - code : (code * 7 + round) % 256);
    }
  }
  const hostile_case cases[] = {
      // NUL bytes: each ends the usable text of its line.
      {"NUL bytes", bytes("\0\0\0\nC:\\a\0\\b\\c\n\0|\\x\nab|C:\\a\0b\nx\\\0\n\\\0\\\n\0"), "a\n"},
      {"NUL in the query", "ab|C:\\ab\nac|C:\\ac\n", bytes("a\0b\n")},
      // Lone CRs are ordinary bytes; only a CR right before an LF belongs to the break.
      {"lone CRs", bytes("\r\n\r\r\r\nC:\\a\r\\b\r\nx\\\r|\r\n|\r|\r\\\r\n\r"), "\r"},
      {"CR LF everywhere", "\r\n\r\nC:\\a\\b\r\n|x\r\n\\\\\r\na\\|b\r\n", "b\r\n"},
      {"CR CR LF", "C:\\a\\b\r\r\nb\r|x\r\r\n", "B\r"},
      // Runs of separators and backslashes.
      {"separator runs", "||||||\n|a|b||c|||\n|\\|\\|\\|\n||||\\|||\n||\n", "\n"},
      {"backslash runs", "\\\\\\\\\\\n\\\\\na\\\\\\\\b\n\\\n\\\\|\\\\\n\\", "\\\n"},
      {"separators and backslashes mixed", "\\|\\|\n|\\|\n\\||\\\n|\\\\|\n", "\\\\"},
      // Bytes above 127 never fold.
      {"bytes above 127", "C:\\\xe9\xc9\\\xff\xfe\x80.txt\n\x80\\\x81|\x82\n\xe9|\xe9\n\xc9|\xc9\n",
       "\xe9\n"},
      {"every byte value", every_byte, ""},
      {"every byte value, one-byte query", every_byte, "a"},
  };
  for (const auto& c : cases) {
    scratch_dir dir;
    expect_arranged_like_the_model(dir, c.list, std::string(c.name) + ", arranger");
    expect_found_like_the_model(dir, c.query_file,
                                std::string(c.name) + ", searcher on the arranged list");
    dir.write("file_arranged.txt", c.list);
    expect_found_like_the_model(dir, c.query_file, std::string(c.name) + ", searcher on the list");
  }
}

// Random bytes, as the source list and as the arranged list. The second
// alphabet is made of the bytes the rules look at, so that lines, separators,
// backslashes and line ends come close together.
TEST(HostileLists, TenMegabytesOfRandomBytesFollowTheModel) {
  const std::string structural = bytes("\\|\r\n\0aAbB\xe9");
  for (const bool from_structural : {false, true}) {
    std::mt19937 random(from_structural ? 7 : 11);
    std::uniform_int_distribution<int> any_byte(0, 255);
    std::uniform_int_distribution<std::size_t> pick(0, structural.size() - 1);
    std::string list(std::size_t{10} << 20, '\0');
    for (char& ch : list) {
      ch = from_structural ? structural[pick(random)] : static_cast<char>(any_byte(random));
    }
    const std::string label = from_structural ? "structural bytes" : "uniform bytes";
    scratch_dir dir;
    expect_arranged_like_the_model(dir, list, label + ", arranger");
    dir.write("file_arranged.txt", list);
    expect_found_like_the_model(dir, "ab\n", label + ", searcher, query 'ab'");
    expect_found_like_the_model(dir, "\n", label + ", searcher, empty query");
  }
}

TEST(HostileLists, ASingleFiftyMegabyteLine) {
  std::string line = "C:";
  while (line.size() < (std::size_t{50} << 20)) line += "\\folder";
  line += "\\Target.txt";

  scratch_dir dir;
  dir.write("file.txt", line + "\r\n");
  auto run = e2e::run_arranger(dir);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_TRUE(same_bytes(dir.read("file_arranged.txt"), native("Target.txt|" + line + "\n")));

  dir.write("searchquery.txt", "target\n");
  run = e2e::run_searcher(dir);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(same_bytes(run.output, native(line + "\n")));
  EXPECT_TRUE(same_bytes(dir.read("results.txt"), native(line + "\n")));

  // The same size as a name part, with the query only at its very end.
  const std::string name(std::size_t{50} << 20, 'x');
  dir.write("file_arranged.txt", name + "Target|C:\\found\n" + "xTarget\n");
  run = e2e::run_searcher(dir);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, native("C:\\found\n"));
  EXPECT_EQ(dir.read("results.txt"), native("C:\\found\n"));
}

struct query_case {
  const char* name;
  std::string query_file;  // "searchquery.txt"
  std::string found;       // with "\n" for the platform's line break
};

TEST(HostileQueries, EmptyAndTenThousandCharacterQueries) {
  const std::string long_query(10000, 'q');
  const std::string near_miss = std::string(9999, 'Q') + "x";
  // Names that hold the long query, in either case, after a run of near misses.
  const std::string list = near_miss + near_miss + "|C:\\near misses only\n" + near_miss +
                           std::string(10000, 'Q') + ".txt|C:\\upper\n" + "pre" + long_query +
                           "|C:\\lower\n" + std::string(9999, 'q') + "|C:\\one short\n" + "\n" +
                           "a|C:\\a\n" + "|||\n" + "name|\n";
  const query_case cases[] = {
      {"empty query file", "",
       "C:\\near misses only\nC:\\upper\nC:\\lower\nC:\\one short\nC:\\a\n"},
      {"empty first line", "\nC:\\a\n",
       "C:\\near misses only\nC:\\upper\nC:\\lower\nC:\\one short\nC:\\a\n"},
      {"10,000 characters", long_query + "\n", "C:\\upper\nC:\\lower\n"},
      {"10,000 characters without a line break", long_query, "C:\\upper\nC:\\lower\n"},
      {"10,000 characters, CR LF", long_query + "\r\n", "C:\\upper\nC:\\lower\n"},
      {"10,000 characters, one differs at the end", std::string(9999, 'q') + "z\n", ""},
      {"longer than every name", std::string(30000, 'q') + "\n", ""},
  };
  for (const auto& c : cases) {
    scratch_dir dir;
    dir.write("file_arranged.txt", list);
    dir.write("searchquery.txt", c.query_file);
    const auto run = e2e::run_searcher(dir);
    EXPECT_EQ(run.exit_code, 0) << c.name;
    EXPECT_EQ(run.output, native(c.found)) << c.name;
    EXPECT_EQ(dir.read("results.txt"), native(c.found)) << c.name;
  }
}

struct folder_case {
  const char* name;
  bool arranger;       // which program runs
  const char* folder;  // the file that is a folder instead
  const char* message;
};

// Each file replaced by a folder, with standard input at its end: every pause
// returns at once, and no file the run never reached is created or changed.
TEST(UnusableFiles, EveryFileReplacedByAFolder) {
  const folder_case cases[] = {
      // Inputs.
      {"source list", true, "file.txt", "Error.  'file.txt' wasn't found."},
      {"query file", false, "searchquery.txt", "Error.  'searchquery.txt' wasn't found."},
      {"arranged list as input", false, "file_arranged.txt",
       "Error.  'file_arranged.txt' wan't found."},
      // Outputs.
      {"arranged list as output", true, "file_arranged.txt",
       "Error.  'file_arranged.txt' couldn't be opened for output."},
      {"result list", false, "results.txt", "Error.  'results.txt' couldn't be opened for output."},
  };
  const std::string list = "C:\\a\\b\nb|C:\\a\\b\n";
  for (const auto& c : cases) {
    scratch_dir dir;
    dir.write("file.txt", list);
    dir.write("searchquery.txt", "b\n");
    dir.write("file_arranged.txt", list);
    std::filesystem::remove(dir / c.folder);
    std::filesystem::create_directory(dir / c.folder);
    const auto run = c.arranger ? e2e::run_arranger(dir) : e2e::run_searcher(dir);
    EXPECT_EQ(run.exit_code, 0) << c.name;
    EXPECT_EQ(run.output, native(std::string(c.message) + "\n")) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(dir / c.folder)) << c.name;
    EXPECT_TRUE(std::filesystem::is_empty(dir / c.folder)) << c.name;
    for (const char* input : {"file.txt", "searchquery.txt", "file_arranged.txt"}) {
      if (std::string(input) == c.folder) continue;
      EXPECT_EQ(dir.read(input), input == std::string("searchquery.txt") ? "b\n" : list)
          << c.name << ": " << input << " unchanged";
    }
    if (std::string(c.folder) != "results.txt") {
      EXPECT_FALSE(dir.exists("results.txt")) << c.name;
    }
  }
}

#ifndef _WIN32
struct full_disk_case {
  const char* name;
  bool arranger;     // which program runs
  std::string list;  // the program's list
  std::string console;
};

// The output is a link to a device that takes no byte: a run that had
// anything to write reports it (after the paths, for the searcher), one that
// had nothing to write ends quietly.
TEST(UnusableFiles, OutputsOnAFullDevice) {
  std::string many_entries;
  std::string many_paths;
  while (many_entries.size() < (std::size_t{1} << 20)) {
    const std::string path = "C:\\dir\\file" + std::to_string(many_entries.size()) + ".txt";
    many_entries += "name|" + path + "\n";
    many_paths += path + "\n";
  }
  const char* cannot_arrange = "Error.  'file_arranged.txt' couldn't be written.\n";
  const char* cannot_store = "Error.  'results.txt' couldn't be written.\n";
  const full_disk_case cases[] = {
      {"arranger, a megabyte of entries", true, many_entries, cannot_arrange},
      {"arranger, line breaks only", true, "readme\nx\n", cannot_arrange},
      {"arranger, last line without an entry or a break", true, "readme", ""},
      {"arranger, empty list", true, "", ""},
      {"searcher, a megabyte of paths", false, many_entries, many_paths + cannot_store},
      {"searcher, one path", false, "name|C:\\n\n", std::string("C:\\n\n") + cannot_store},
      {"searcher, no match", false, "other|C:\\o\n", ""},
  };
  for (const auto& c : cases) {
    scratch_dir dir;
    dir.write("searchquery.txt", "NAME\n");
    dir.write(c.arranger ? "file.txt" : "file_arranged.txt", c.list);
    std::filesystem::create_symlink("/dev/full",
                                    dir / (c.arranger ? "file_arranged.txt" : "results.txt"));
    const auto run = c.arranger ? e2e::run_arranger(dir) : e2e::run_searcher(dir);
    EXPECT_EQ(run.exit_code, 0) << c.name;
    EXPECT_TRUE(same_bytes(run.output, c.console)) << c.name;
  }
}
#endif

}  // namespace
