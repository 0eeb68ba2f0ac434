// The searcher run end to end: "searchquery.txt" and "file_arranged.txt" in,
// matching paths out on the console and in "results.txt", byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e.h"

namespace {

using e2e::native;
using testing_support::scratch_dir;

// Runs the searcher on small hand-made lists and compares exit code, console output, "results.txt"
// and whether the run waited for input. Successful runs are tables of these cases, each handed to
// one shared check that makes its own scratch folder, so no case sees another's files. Failing
// runs have their own table and loop, since they also need missing files and folders standing in
// for files. The last test lets the arranger write the list, so the format the two programs share
// is tested too.
struct search_case {
  const char* name;
  std::string arranged;  // "file_arranged.txt"
  std::string query;     // "searchquery.txt"
  std::string found;     // console and "results.txt", with "\n" for the platform's line break
};

// The expected text is given once and checked twice, as console and file must hold the same bytes.
// The checks are EXPECT, not ASSERT, so after a mismatch the remaining cases of a table still run;
// the case name in each message tells which one failed.
void expect_search(const search_case& c) {
  scratch_dir dir;
  dir.write("file_arranged.txt", c.arranged);
  dir.write("searchquery.txt", c.query);
  const auto run = e2e::run_searcher(dir);
  EXPECT_EQ(run.exit_code, 0) << c.name;
  EXPECT_FALSE(run.read_input) << c.name << ": a successful run does not pause";
  EXPECT_EQ(run.output, native(c.found)) << c.name;
  EXPECT_EQ(dir.read("results.txt"), native(c.found)) << c.name;
}

// Shared by several tests, so a changed line can change their results. "plan" is in one name and,
// on the last line, only in a folder; "Report.DOCX" has mixed case; the empty line must yield
// nothing.
const std::string plan_list =
    "plan.txt|C:\\data\\plan.txt\n"
    "\n"
    "Report.DOCX|D:\\Work\\Report.DOCX\n"
    "notes.md|C:\\plan\\notes.md\n";

TEST(SearcherRun, ComparesTheQueryWithTheNamePartOnly) {
  const search_case cases[] = {
      {"plain match", plan_list, "plan\n", "C:\\data\\plan.txt\n"},
      {"a directory name is no match", plan_list, "notes.md\n", "C:\\plan\\notes.md\n"},
      {"path only", "a.txt|C:\\plan\\a.txt\n", "plan\n", ""},
      {"no match", plan_list, "zebra\n", ""},
      {"query longer than every name", plan_list, "plan.txt.backup\n", ""},
      {"duplicate lines are written twice", "a|C:\\a\na|C:\\a\n", "a\n", "C:\\a\nC:\\a\n"},
      {"list order kept", "b1|X\\b1\na|X\\a\nb2|X\\b2\n", "b\n", "X\\b1\nX\\b2\n"},
  };
  for (const auto& c : cases) expect_search(c);
}

// Case is ignored for matching only: the path comes out as the list has it. Byte 0xE9 does not
// match 0xC9, so the query "caf\xe9" finds one of the two accented names.
TEST(SearcherRun, IgnoresTheCaseOfAsciiLettersOnly) {
  const search_case cases[] = {
      {"lower query", plan_list, "report\n", "D:\\Work\\Report.DOCX\n"},
      {"mixed query", plan_list, "rEpOrT.dOcX\n", "D:\\Work\\Report.DOCX\n"},
      {"path keeps its case", "Plan.TXT|C:\\Data\\Plan.TXT\n", "plan.txt\n",
       "C:\\Data\\Plan.TXT\n"},
      // 0xE9 and 0xC9 are the two cases of one accented letter in Windows-1252.
      {"bytes above 127 match exactly",
       "caf\xe9.txt|C:\\caf\xe9.txt\nCAF\xc9.TXT|C:\\CAF\xc9.TXT\n", "caf\xe9\n",
       "C:\\caf\xe9.txt\n"},
      {"other accented case", "caf\xe9.txt|C:\\caf\xe9.txt\nCAF\xc9.TXT|C:\\CAF\xc9.TXT\n",
       "CAF\xc9\n", "C:\\CAF\xc9.TXT\n"},
      {"punctuation is exact", "a[1].txt|C:\\a[1].txt\na{1}.txt|C:\\a{1}.txt\n", "[1]\n",
       "C:\\a[1].txt\n"},
  };
  for (const auto& c : cases) expect_search(c);
}

// Separators before the name are skipped, the next one ends the name, and the rest is the path,
// even if it starts with a separator: "a||C:\a" gives "|C:\a". A line left without a path prints
// nothing even when its name matches, as with "|C:\old\" and the query "old". The string with NULs
// is built with an explicit length, as it would otherwise end at the first NUL.
TEST(SearcherRun, SplitsEachLineAtItsFirstSeparator) {
  const search_case cases[] = {
      {"leading separators are skipped", "||a.txt|C:\\x\\a.txt\n", "a.txt\n", "C:\\x\\a.txt\n"},
      // An empty entry name: the path becomes the name part, and there is no path part.
      {"empty entry name", "|C:\\old\\\nold|C:\\old\n", "old\n", "C:\\old\n"},
      {"no separator", "abc\nb|C:\\b\n", "b\n", "C:\\b\n"},
      {"separator at the end", "abc|\nb|C:\\b\n", "b\n", "C:\\b\n"},
      {"two separators in a row", "a||C:\\a\n", "a\n", "|C:\\a\n"},
      {"later separators belong to the path", "a|b|c\n", "a\n", "b|c\n"},
      {"only separators", "|||\n", "\n", ""},
      {"the name part ends at the first separator", "a|b.txt|C:\\a|b.txt\n", "b.txt\n", ""},
      // A NUL ends the usable text of a line.
      {"NUL in the name", std::string("ab\0c|C:\\x\nab|C:\\ab\0zz\n", 23), "ab\n", "C:\\ab\n"},
  };
  for (const auto& c : cases) expect_search(c);
}

// An empty query matches every name, yet only lines with a path are printed: of the six lines in
// the first case, just "a" and "d". A CR is dropped only right before the LF; elsewhere it is
// matched like other characters. A query holding a separator finds nothing because the name part
// ends before one.
TEST(SearcherRun, TakesTheFirstQueryLineAsItStands) {
  const search_case cases[] = {
      {"empty query lists every path", "a|C:\\a\n\n|C:\\b\\\nc|\nnoseparator\nd|C:\\d\n", "\n",
       "C:\\a\nC:\\d\n"},
      {"empty query file", "a|C:\\a\n", "", "C:\\a\n"},
      {"only the first line counts", plan_list, "zebra\nplan\n", ""},
      {"blanks are part of the query", "a b.txt|X\\a b.txt\nab.txt|X\\ab.txt\n", " b\n",
       "X\\a b.txt\n"},
      {"a trailing blank is kept", "ab.txt|X\\ab.txt\n", "b \n", ""},
      {"a separator in the query never matches", "a|b|c\n", "a|b\n", ""},
      {"no final line break in the query file", plan_list, "plan", "C:\\data\\plan.txt\n"},
      // A query file saved on Windows.
      {"CR LF query", plan_list, "plan\r\nother\r\n", "C:\\data\\plan.txt\n"},
      {"lone CR is part of the query", "a\rb|X\\a\rb\nab|X\\ab\n", "A\rB\n", "X\\a\rb\n"},
  };
  for (const auto& c : cases) expect_search(c);
}

// A last line without a line break counts like the others, and empty lines give no output even for
// the empty query, which matches everything else that has a path.
TEST(SearcherRun, ReadsTheListLineByLine) {
  const search_case cases[] = {
      {"no final line break", "a|C:\\a\nb|C:\\b", "b\n", "C:\\b\n"},
      {"empty list", "", "\n", ""},
      {"only line breaks", "\n\n\n", "\n", ""},
      // A list saved on Windows: the CR belongs to the line break, not to the path.
      {"CR LF list", "plan.txt|C:\\plan.txt\r\nb|C:\\b\r\n", "txt\n", "C:\\plan.txt\n"},
      {"CR LF list, empty query", "a|C:\\a\r\nb|C:\\b", "\n", "C:\\a\nC:\\b\n"},
      {"lone CR stays in the path", "a|C:\\a\rb\n", "a\n", "C:\\a\rb\n"},
  };
  for (const auto& c : cases) expect_search(c);
}

// With both the file and the folder flag of a name false, it is missing. Never set both: the file
// is written first, and making a folder of the same name would then throw.
struct error_case {
  const char* name;
  bool query_file;  // "searchquery.txt" present (else missing)
  bool query_is_folder;
  bool list_file;  // "file_arranged.txt" present
  bool list_is_folder;
  bool results_is_folder;
  const char* message;
  bool pauses;
};

// Each of these failures still exits with 0, so the message is the only sign of it. Only an
// unusable query file makes the searcher wait for input.
TEST(SearcherRun, ReportsEachFileItCannotUse) {
  const error_case cases[] = {
      {"query file missing", false, false, true, false, false,
       "Error.  'searchquery.txt' wasn't found.", true},
      {"query file is a folder", false, true, true, false, false,
       "Error.  'searchquery.txt' wasn't found.", true},
      {"list missing", true, false, false, false, false, "Error.  'file_arranged.txt' wan't found.",
       false},
      {"list is a folder", true, false, false, true, false,
       "Error.  'file_arranged.txt' wan't found.", false},
      {"results cannot be opened", true, false, true, false, true,
       "Error.  'results.txt' couldn't be opened for output.", false},
  };
  for (const auto& c : cases) {
    scratch_dir dir;
    if (c.query_file) dir.write("searchquery.txt", "a\n");
    if (c.query_is_folder) std::filesystem::create_directory(dir / "searchquery.txt");
    if (c.list_file) dir.write("file_arranged.txt", "a|C:\\a\n");
    if (c.list_is_folder) std::filesystem::create_directory(dir / "file_arranged.txt");
    if (c.results_is_folder) {
      std::filesystem::create_directory(dir / "results.txt");
    } else {
      // Earlier results must outlive a failed run, so this catches a searcher that empties
      // "results.txt" before it has opened its inputs.
      dir.write("results.txt", "earlier\n");
    }
    const auto run = e2e::run_searcher(dir, "\n");
    EXPECT_EQ(run.exit_code, 0) << c.name;
    EXPECT_EQ(run.output, native(std::string(c.message) + "\n")) << c.name;
    EXPECT_EQ(run.read_input, c.pauses) << c.name;
    // In the remaining case "results.txt" is a folder, with no text to compare.
    if (!c.results_is_folder) {
      EXPECT_EQ(dir.read("results.txt"), "earlier\n") << c.name;
    }
  }
}

#ifndef _WIN32
TEST(SearcherRun, ReportsResultsThatCannotBeWritten) {
  scratch_dir dir;
  dir.write("searchquery.txt", "a\n");
  dir.write("file_arranged.txt", "a|C:\\a\nb|C:\\b\na2|C:\\a2\n");
  // On Linux /dev/full can be opened but refuses the data written to it with a "no space" error,
  // so this reaches the write failure, not the open failure tested above.
  std::filesystem::create_symlink("/dev/full", dir / "results.txt");
  const auto run = e2e::run_searcher(dir, "\n");
  EXPECT_EQ(run.exit_code, 0);
  // Both matches, "a" and "a2", still reach the console before the error; "b" is no match.
  EXPECT_EQ(run.output, "C:\\a\nC:\\a2\nError.  'results.txt' couldn't be written.\n");
  EXPECT_FALSE(run.read_input);
}
#endif

// The whole tool: the arranger's list is what the searcher reads.
TEST(WholeTool, ArrangesThenFindsByName) {
  scratch_dir dir;
  dir.write("file.txt",
            "C:\\Users\\ann\\Documents\\Plan 2024.xlsx\r\n"
            "C:\\Users\\ann\\plans\\\r\n"
            "readme.txt\r\n"
            "\\\\nas\\share\\PLANETS.jpg\r\n"
            "D:\\plan\\other.txt\r\n");
  dir.write("searchquery.txt", "plan\r\n");
  // ASSERT, because without the arranger's list the searcher's result would say nothing.
  ASSERT_EQ(e2e::run_arranger(dir).exit_code, 0);
  const auto run = e2e::run_searcher(dir);
  // "plan" is in two file names, in either case. "D:\plan\other.txt" has it only in a folder, and
  // "C:\Users\ann\plans\" has no name after its last backslash.
  const std::string found =
      "C:\\Users\\ann\\Documents\\Plan 2024.xlsx\n"
      "\\\\nas\\share\\PLANETS.jpg\n";
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, native(found));
  EXPECT_EQ(dir.read("results.txt"), native(found));
}

}  // namespace
