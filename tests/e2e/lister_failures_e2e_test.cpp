// The lister when it cannot do its job: a missing folder, a list that cannot
// be replaced, a wrong command line; the old lists stay as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e.h"
#include "lister_support.h"

namespace {

using namespace lister_test;
using testing_support::run_result;
using testing_support::scratch_dir;

TEST(ListerFailures, AMissingFolderLeavesTheOldListsAsTheyWere) {
  scratch_dir dir;
  dir.write("file.txt", "old list\n");
  dir.write("file_arranged.txt", "old arranged\n");
  const run_result run = run_lister(dir, {root_argument(dir / "missing", false)});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(dir.read("file.txt"), "old list\n");
  EXPECT_EQ(dir.read("file_arranged.txt"), "old arranged\n");
  EXPECT_FALSE(dir.exists("file.txt.partial"));
  EXPECT_FALSE(dir.exists("file_arranged.txt.partial"));
  EXPECT_FALSE(dir.exists("file_arranged.details.partial"));
}

// A list that cannot be replaced (a folder in its place here; on Windows
// mostly a file another program holds): the other one, already replaced or
// not, is the old one again, and nothing is left behind.
TEST(ListerFailures, ANewPairThatCannotReplaceTheOldOneLeavesTheOldPair) {
  for (const std::string held : {"file.txt", "file_arranged.txt", "file_arranged.details"}) {
    SCOPED_TRACE(held + " cannot be replaced");
    scratch_dir dir;
    make_tree(dir / "tree", {"", {}, {"a.txt"}, {}, {}});
    dir.write("file.txt", "old list\n");
    dir.write("file_arranged.txt", "old arranged\n");
    fs::remove(dir / held);
    fs::create_directories(dir / held / "inside");
    const run_result run = run_lister(dir, {root_argument(dir / "tree", false)});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(fs::is_directory(dir / held));
    EXPECT_TRUE(held == "file.txt" || dir.read("file.txt") == "old list\n");
    EXPECT_TRUE(held == "file_arranged.txt" || dir.read("file_arranged.txt") == "old arranged\n");
    for (const char* leftover :
         {"file.txt.partial", "file_arranged.txt.partial", "file_arranged.txt.old",
          "file_arranged.details.partial", "file_arranged.details.old"}) {
      EXPECT_FALSE(dir.exists(leftover)) << leftover;
    }
  }
}

TEST(ListerFailures, AWrongCommandLineIsAUsageError) {
  scratch_dir dir;
  const std::vector<std::vector<std::string>> wrong =
      on_windows ? std::vector<std::vector<std::string>>{}
                 : std::vector<std::vector<std::string>>{{}, {"/tmp"}, {"=C:\\"}, {"/tmp="}};
  for (const auto& arguments : wrong) {
    EXPECT_EQ(run_lister(dir, arguments).exit_code, 2);
    EXPECT_FALSE(dir.exists("file.txt"));
  }
}

}  // namespace
