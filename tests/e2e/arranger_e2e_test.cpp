// The arranger run end to end: "file.txt" in, "file_arranged.txt" out, in a
// fresh working folder, compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e.h"

namespace {

using e2e::native;
using testing_support::scratch_dir;

struct line_case {
  const char* source;
  const char* arranged;
};

// One source line each; every line is arranged by itself, so one run serves the table.
const line_case line_cases[] = {
    {"C:\\data\\notes\\plan.txt", "plan.txt|C:\\data\\notes\\plan.txt"},
    // A trailing backslash gives the empty entry name.
    {"C:\\data\\notes\\", "|C:\\data\\notes\\"},
    {"a\\b", "b|a\\b"},
    // Only the last backslash counts; one at position 0 does no harm when a later one exists.
    {"\\dir\\x.doc", "x.doc|\\dir\\x.doc"},
    {"\\\\server\\share\\Report 2024.xlsx", "Report 2024.xlsx|\\\\server\\share\\Report 2024.xlsx"},
    // No backslash after position 0: an empty line.
    {"\\x.doc", ""},
    {"readme.txt", ""},
    {"C:/data/plan.txt", ""},
    {"", ""},
    // Nothing is escaped: a separator inside the name stays.
    {"C:\\data\\a|b.txt", "a|b.txt|C:\\data\\a|b.txt"},
    // Bytes above 127 and blanks pass unchanged.
    {"D:\\M\xfcsic\\Caf\xe9 Del Mar.mp3", "Caf\xe9 Del Mar.mp3|D:\\M\xfcsic\\Caf\xe9 Del Mar.mp3"},
    {"  C:\\x\\ y ", " y |  C:\\x\\ y "},
    // A lone CR is an ordinary byte.
    {"C:\\a\rb\\c\rd", "c\rd|C:\\a\rb\\c\rd"},
};

TEST(ArrangerRun, ArrangesEachLineByItself) {
  scratch_dir dir;
  std::string source;
  std::string expected;
  for (const auto& c : line_cases) {
    source += std::string(c.source) + "\n";
    expected += std::string(c.arranged) + "\n";
  }
  dir.write("file.txt", source);
  const auto run = e2e::run_arranger(dir);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_FALSE(run.read_input) << "a successful run does not pause";
  EXPECT_EQ(dir.read("file_arranged.txt"), native(expected));
}

struct file_case {
  const char* name;
  std::string source;
  std::string arranged;  // with "\n" for the platform's line break
};

TEST(ArrangerRun, KeepsTheLineStructureOfTheWholeFile) {
  const file_case cases[] = {
      {"final line break", "C:\\data\\plan.txt\nreadme\nC:\\old\\\n",
       "plan.txt|C:\\data\\plan.txt\n\n|C:\\old\\\n"},
      {"no final line break", "C:\\data\\plan.txt\nreadme\nC:\\old\\",
       "plan.txt|C:\\data\\plan.txt\n\n|C:\\old\\"},
      {"empty file", "", ""},
      {"only line breaks", "\n\n\n", "\n\n\n"},
      {"first line without an entry", "readme\nC:\\a\\b\n", "\nb|C:\\a\\b\n"},
      {"last line without an entry", "C:\\a\\b\nreadme", "b|C:\\a\\b\n"},
      // A list saved on Windows: the CR before each LF belongs to the line break.
      {"CR LF line ends", "C:\\a\\b.txt\r\nreadme\r\nC:\\c\\d\r\n",
       "b.txt|C:\\a\\b.txt\n\nd|C:\\c\\d\n"},
      {"CR LF without a final line break", "C:\\a\\b\r\nC:\\c\\d", "b|C:\\a\\b\nd|C:\\c\\d"},
      {"CR at the very end is an ordinary byte", "C:\\a\\b\r", "b\r|C:\\a\\b\r"},
      {"CR CR LF keeps one CR", "C:\\a\\b\r\r\n", "b\r|C:\\a\\b\r\n"},
      // A NUL ends the usable text of its line.
      {"NUL inside a line", std::string("C:\\a\\b\0\\c\nC:\\d\\e\n", 17),
       "b|C:\\a\\b\ne|C:\\d\\e\n"},
      {"NUL before the last backslash", std::string("C:\0\\a\n", 6), "\n"},
  };
  for (const auto& c : cases) {
    scratch_dir dir;
    dir.write("file.txt", c.source);
    const auto run = e2e::run_arranger(dir);
    EXPECT_EQ(run.exit_code, 0) << c.name;
    EXPECT_EQ(run.output, "") << c.name;
    EXPECT_EQ(dir.read("file_arranged.txt"), native(c.arranged)) << c.name;
  }
}

TEST(ArrangerRun, ReplacesAnEarlierArrangedListWhole) {
  scratch_dir dir;
  dir.write("file_arranged.txt", std::string(1000, 'x'));
  dir.write("file.txt", "C:\\a\\b\n");
  EXPECT_EQ(e2e::run_arranger(dir).exit_code, 0);
  EXPECT_EQ(dir.read("file_arranged.txt"), native("b|C:\\a\\b\n"));
}

// The source list is missing (or is a folder): the message, the pause, and the
// arranged list neither created nor touched.
TEST(ArrangerRun, ReportsAMissingSourceListAndPauses) {
  for (const bool folder : {false, true}) {
    for (const bool earlier_list : {false, true}) {
      scratch_dir dir;
      if (folder) std::filesystem::create_directory(dir / "file.txt");
      if (earlier_list) dir.write("file_arranged.txt", "earlier\n");
      const auto run = e2e::run_arranger(dir, "\n");
      const std::string label = std::string(folder ? "folder" : "missing") +
                                (earlier_list ? ", earlier list" : ", no earlier list");
      EXPECT_EQ(run.exit_code, 0) << label;
      EXPECT_EQ(run.output, native("Error.  'file.txt' wasn't found.\n")) << label;
      EXPECT_TRUE(run.read_input) << label << ": waits for Enter";
      EXPECT_EQ(dir.exists("file_arranged.txt"), earlier_list) << label;
      if (earlier_list) {
        EXPECT_EQ(dir.read("file_arranged.txt"), "earlier\n") << label;
      }
    }
  }
}

TEST(ArrangerRun, PauseEndsAtTheEndOfInput) {
  scratch_dir dir;
  const auto run = e2e::run_arranger(dir, "");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, native("Error.  'file.txt' wasn't found.\n"));
}

TEST(ArrangerRun, ReportsAnArrangedListThatCannotBeOpened) {
  scratch_dir dir;
  dir.write("file.txt", "C:\\a\\b\n");
  std::filesystem::create_directory(dir / "file_arranged.txt");
  const auto run = e2e::run_arranger(dir, "\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, native("Error.  'file_arranged.txt' couldn't be opened for output.\n"));
  EXPECT_TRUE(run.read_input) << "waits for Enter";
}

#ifndef _WIN32
TEST(ArrangerRun, ReportsAnArrangedListThatCannotBeWritten) {
  scratch_dir dir;
  dir.write("file.txt", "C:\\a\\b\nC:\\c\\d\n");
  std::filesystem::create_symlink("/dev/full", dir / "file_arranged.txt");
  const auto run = e2e::run_arranger(dir, "\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, "Error.  'file_arranged.txt' couldn't be written.\n");
  EXPECT_TRUE(run.read_input) << "waits for Enter";
}
#endif

}  // namespace
