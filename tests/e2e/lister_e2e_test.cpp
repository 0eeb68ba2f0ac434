// The lister on small trees made here: the exact source list it writes, the
// arranged list equal to the arranger's output for it, the same bytes with
// one thread and with many, and the old lists kept when a run fails or is
// interrupted. Under wine: the same paths as `cmd /c dir /s /b /a`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e.h"
#include "lister_support.h"
#include "support/bytes.h"

#ifdef _WIN32
#include <stdlib.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using namespace lister_test;
using e2e::native;
using testing_support::run_result;
using testing_support::scratch_dir;
using testing_support::shown;

// A folder name of 60 characters: five of them make a path over 260.
std::string long_name(char level) { return std::string("level_") + level + std::string(53, 'x'); }

std::vector<tree_case> tree_cases() {
  const std::string l1 = long_name('1'), l2 = long_name('2'), l3 = long_name('3'),
                    l4 = long_name('4'), l5 = long_name('5');
  std::vector<tree_case> cases = {
      {"hidden files, letter case, an empty folder: a folder's entries first, then its "
       "subfolders' listings",
       {".git", "empty", "sub", "sub/inner"},
       {".hidden", "b.txt", "A.txt", "_under", "Zeta", "sub/y", "sub/X", "sub/inner/deep.txt",
        ".git/config"},
       {},
       {".git", ".hidden", "A.txt", "b.txt", "empty", "sub", "Zeta", "_under", ".git\\config",
        "sub\\inner", "sub\\X", "sub\\y", "sub\\inner\\deep.txt"}},
      {"letters of every kind, sorted by their case folding",
       {"Ωmega"},
       {"ß", "éa", "Émile", "ωa", "Яблоко", "日本", "😀", "Ärger", "zebra", "kelp",
        "\xE2\x84\xAA"
        "elvin",
        "Ωmega/Ünïcödé.txt"},
       {},
       {"kelp",
        "\xE2\x84\xAA"
        "elvin",
        "zebra", "ß", "Ärger", "éa", "Émile", "ωa", "Ωmega", "Яблоко", "日本", "😀",
        "Ωmega\\Ünïcödé.txt"}},
      {"a path over 260 characters",
       {l1, l1 + "/" + l2, l1 + "/" + l2 + "/" + l3, l1 + "/" + l2 + "/" + l3 + "/" + l4,
        l1 + "/" + l2 + "/" + l3 + "/" + l4 + "/" + l5},
       {l1 + "/" + l2 + "/" + l3 + "/" + l4 + "/" + l5 + "/file.txt"},
       {},
       {l1, l1 + "\\" + l2, l1 + "\\" + l2 + "\\" + l3, l1 + "\\" + l2 + "\\" + l3 + "\\" + l4,
        l1 + "\\" + l2 + "\\" + l3 + "\\" + l4 + "\\" + l5,
        l1 + "\\" + l2 + "\\" + l3 + "\\" + l4 + "\\" + l5 + "\\file.txt"}},
      {"an empty tree", {}, {}, {}, {}},
  };
  if (!on_windows) {
    cases.push_back(
        {"names only Linux has: invalid UTF-8 kept as it is, names equal but for "
         "case by their bytes, a line break left out",
         {"dir\xFE"},
         {"bad\xFF", "Same", "same", "line\nbreak", "dir\xFE/f"},
         {},
         {"bad\xFF", "dir\xFE", "Same", "same", "dir\xFE\\f"}});
    // Written as WSL shows such names to Windows; two names written alike
    // keep the order of the names themselves ('|' before U+F07C).
    cases.push_back(
        {"characters Windows forbids written as their stand-ins U+F000 plus the character",
         {"a|b"},
         {"back\\slash.txt", "q\"<>*.txt", "a\uF07Cb", "a|b/in:side?.txt"},
         {},
         {"a\uF07Cb", "a\uF07Cb", "back\uF05Cslash.txt", "q\uF022\uF03C\uF03E\uF02A.txt",
          "a\uF07Cb\\in\uF03Aside\uF03F.txt"}});
  }
  // Under wine too, whose links are reparse points that give no tag.
  cases.push_back({"a link loop: links listed, never entered",
                   {"a"},
                   {"a/f"},
                   {{"a/loop", ".."}, {"up", "a"}},
                   {"a", "up", "a\\f", "a\\loop"}});
  return cases;
}

TEST(ListerTrees, WritesEveryPathInListingOrderWithAnyNumberOfThreads) {
  for (const tree_case& tree : tree_cases()) {
    SCOPED_TRACE(tree.what);
    scratch_dir dir;
    const fs::path root = dir / "tree";
    make_tree(root, tree);
    const std::string expected = expected_list(root, tree.expected);
    for (const char* threads : {"1", "8"}) {
      SCOPED_TRACE(std::string("threads: ") + threads);
      set_threads(threads);
      const run_result run = run_lister(dir, {root_argument(root, false)});
      EXPECT_EQ(run.exit_code, 0);
      const std::string list = dir.read("file.txt");
      EXPECT_EQ(list, expected) << shown(list) << "\nexpected " << shown(expected);
      EXPECT_EQ(dir.read("file_arranged.txt"), arranged_by_arranger(list));
      EXPECT_FALSE(dir.exists("file.txt.partial"));
      EXPECT_FALSE(dir.exists("lister_skipped.txt"));
    }
    remove_folder_links(root, tree);
  }
  set_threads("0");
}

// More folders than the readers may hold ahead of the writer (over a
// thousand), so that they hold back and read the awaited folder first: the
// order stays the listing order with one thread and with many.
TEST(ListerTrees, ATreeWiderThanTheReadAheadListsInOrderWithAnyNumberOfThreads) {
  scratch_dir dir;
  const fs::path root = dir / "tree";
  const auto numbered = [](char letter, int number) {
    return std::string(1, letter) + (number < 10 ? "0" : "") + std::to_string(number);
  };
  std::vector<std::string> expected;
  for (int top = 0; top < 40; ++top) expected.push_back(numbered('d', top));
  for (int top = 0; top < 40; ++top) {
    for (int below = 0; below < 60; ++below) {
      fs::create_directories(root / numbered('d', top) / numbered('e', below));
      expected.push_back(numbered('d', top) + "\\" + numbered('e', below));
    }
  }
  for (const char* threads : {"1", "8"}) {
    SCOPED_TRACE(std::string("threads: ") + threads);
    set_threads(threads);
    ASSERT_EQ(run_lister(dir, {root_argument(root, false)}).exit_code, 0);
    EXPECT_TRUE(dir.read("file.txt") == expected_list(root, expected));
  }
  set_threads("0");
}

// Listing the folder the lists are written to (on Windows the usual case:
// every fixed drive, from a folder on one of them): the lists being made
// are not in them.
TEST(ListerTrees, TheListsBeingMadeAreNotListed) {
  scratch_dir dir;
  make_tree(dir / "sub", {"", {}, {"a.txt"}, {}, {}});
  ASSERT_EQ(run_lister(dir, {root_argument(dir.path(), false)}).exit_code, 0);
  EXPECT_EQ(dir.read("file.txt"), expected_list(dir.path(), {"sub", "sub\\a.txt"}));
  // The old lists are files like any other; a file named as a list being
  // made, in another folder, is listed too.
  testing_support::write_file(dir / "sub" / "file.txt.partial", "x");
  ASSERT_EQ(run_lister(dir, {root_argument(dir.path(), false)}).exit_code, 0);
  EXPECT_EQ(dir.read("file.txt"),
            expected_list(dir.path(), {"file.txt", "file_arranged.details", "file_arranged.txt",
                                       "sub", "sub\\a.txt", "sub\\file.txt.partial"}));
}

TEST(ListerTrees, AFolderGivenWithAFinalSeparatorListsTheSame) {
  const tree_case tree = tree_cases().front();
  scratch_dir dir;
  const fs::path root = dir / "tree";
  make_tree(root, tree);
  ASSERT_EQ(run_lister(dir, {root_argument(root, true)}).exit_code, 0);
  EXPECT_EQ(dir.read("file.txt"), expected_list(root, tree.expected));
}

TEST(ListerTrees, SeveralFoldersAreListedOneAfterTheOther) {
  scratch_dir dir;
  make_tree(dir / "one", {"", {}, {"b", "a"}, {}, {}});
  make_tree(dir / "two", {"", {}, {"c"}, {}, {}});
  ASSERT_EQ(run_lister(dir, {root_argument(dir / "two", false), root_argument(dir / "one", false)})
                .exit_code,
            0);
  if (on_windows) {
    EXPECT_EQ(dir.read("file.txt"),
              mark + native((dir / "two").string() + "\\c\n" + (dir / "one").string() + "\\a\n" +
                            (dir / "one").string() + "\\b\n"));
  } else {
    EXPECT_EQ(dir.read("file.txt"), mark + "C:\\c\nC:\\a\nC:\\b\n");
  }
}

#ifdef _WIN32

// UTF-16LE text (cmd /u) as UTF-8; the test's names need no surrogates.
std::string utf8_of_utf16(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const unsigned unit =
        static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (unit < 0x80) {
      out += static_cast<char>(unit);
    } else if (unit < 0x800) {
      out += static_cast<char>(0xC0 | unit >> 6);
      out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | unit >> 12);
      out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (unit & 0x3F));
    }
  }
  return out;
}

std::vector<std::string> sorted_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    at = end + 1;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST(ListerUnderWine, ListsTheSamePathsAsDirSBA) {
  tree_case tree = tree_cases().front();
  tree.files.push_back("Ωmega.txt");
  tree.files.push_back("sub/日本.txt");
  scratch_dir dir;
  const fs::path root = dir / "tree";
  make_tree(root, tree);
  ASSERT_EQ(run_lister(dir, {root_argument(root, false)}).exit_code, 0);
  const std::string list = dir.read("file.txt");
  // cmd /u writes Unicode (UTF-16LE) where its output is redirected.
  const fs::path listed = dir / "dir.txt";
  const std::wstring command =
      L"cmd /u /c dir /s /b /a \"" + root.wstring() + L"\" > \"" + listed.wstring() + L"\"";
  ASSERT_EQ(_wsystem(command.c_str()), 0);
  EXPECT_EQ(sorted_lines(list.substr(mark.size())),
            sorted_lines(utf8_of_utf16(testing_support::read_file(listed))));
}

#else

// A folder the lister may not read: listed, not entered, named in
// lister_skipped.txt. Root may read everything, so as root the lister runs
// as the user nobody through setpriv.
TEST(ListerFailures, AnUnreadableFolderIsListedSkippedAndNamed) {
  const bool as_root = geteuid() == 0;
  if (as_root && access("/usr/bin/setpriv", X_OK) != 0) {
    GTEST_SKIP() << "running as root without /usr/bin/setpriv: every folder is readable";
  }
  scratch_dir dir;
  const fs::path root = dir / "tree";
  make_tree(root, {"", {"closed", "open"}, {"closed/secret", "open/f"}, {}, {}});
  chmod((root / "closed").c_str(), 0);
  chmod(dir.path().c_str(), 0777);
  const std::string argument = root_argument(root, false);
  const run_result run =
      as_root ? testing_support::run_program(
                    "/usr/bin/setpriv", dir.path(), "",
                    {"--reuid=65534", "--regid=65534", "--clear-groups", LISTER_PATH, argument})
              : run_lister(dir, {argument});
  chmod((root / "closed").c_str(), 0700);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(dir.read("file.txt"), mark + "C:\\closed\nC:\\open\nC:\\open\\f\n");
  EXPECT_EQ(dir.read("lister_skipped.txt"), mark + "C:\\closed\n");
}

// A mount point is listed and not entered, a bind mount of the same file
// system (a loop here) included. Mounting needs root: skipped elsewhere.
TEST(ListerTrees, MountPointsAreListedNotEntered) {
  scratch_dir dir;
  const fs::path root = dir / "tree";
  make_tree(root, {"", {"disk", "loop", "plain"}, {"plain/f"}, {}, {}});
  const std::string disk = (root / "disk").string(), loop = (root / "loop").string();
  if (std::system(("mount -t tmpfs none '" + disk + "' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "no permission to mount here";
  }
  testing_support::write_file(root / "disk" / "inside", "x");
  const bool bound =
      std::system(("mount --bind '" + root.string() + "' '" + loop + "'").c_str()) == 0;
  const run_result run = run_lister(dir, {root_argument(root, false)});
  if (bound) std::system(("umount '" + loop + "'").c_str());
  std::system(("umount '" + disk + "'").c_str());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(bound);
  EXPECT_EQ(dir.read("file.txt"), mark + "C:\\disk\nC:\\loop\nC:\\plain\nC:\\plain\\f\n");
}

// Runs the lister through a shell that first runs `setup` (a shell
// command), keeping the summary it writes to standard error in summary.txt.
run_result run_lister_in_shell(const scratch_dir& dir, const std::string& setup,
                               const std::string& argument) {
  return testing_support::run_program(
      "/bin/sh", dir.path(), "",
      {"-c", setup + "; exec \"$0\" \"$1\" 2>summary.txt", LISTER_PATH, argument});
}

TEST(ListerTrees, TheSummaryCountsNamesWrittenWithStandInsAndNamesLeftOut) {
  scratch_dir dir;
  const fs::path root = dir / "tree";
  make_tree(root, {"", {"a|b"}, {"x:y", "a|b/c", "plain", "line\n|break"}, {}, {}});
  ASSERT_EQ(run_lister_in_shell(dir, "true", root_argument(root, false)).exit_code, 0);
  const std::string summary = dir.read("summary.txt");
  EXPECT_NE(summary.find(" 2 names with characters Windows forbids (\\ : * ? \" < > |) written "
                         "with WSL's stand-ins (U+F000 plus the character). 1 name with a line "
                         "break left out.\n"),
            std::string::npos)
      << summary;
}

// Makes `levels` folders called `name`, each in the one before, in `root`,
// and a file in the last; through descriptors, as their paths outgrow what
// the system takes in one. Returns the paths listed below `root`.
std::vector<std::string> make_deep_chain(const fs::path& root, const std::string& name,
                                         int levels) {
  std::vector<std::string> listed;
  std::string path;
  int folder = open(root.c_str(), O_RDONLY | O_DIRECTORY);
  for (int level = 0; level < levels; ++level) {
    mkdirat(folder, name.c_str(), 0700);
    const int next = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY);
    close(folder);
    folder = next;
    path += (level == 0 ? "" : "\\") + name;
    listed.push_back(path);
  }
  close(openat(folder, "bottom.txt", O_CREAT | O_WRONLY, 0600));
  close(folder);
  listed.push_back(path + "\\bottom.txt");
  return listed;
}

// Folders whose paths are longer than the system takes (4,096 bytes) are
// read like any other: each is opened from its parent.
TEST(ListerTrees, FoldersDeeperThanTheLongestPathAreListed) {
  scratch_dir dir;
  const fs::path root = dir / "tree";
  fs::create_directories(root);
  const std::vector<std::string> expected = make_deep_chain(root, std::string(200, 'n'), 25);
  ASSERT_GT(expected.back().size(), 5000u);
  for (const char* threads : {"1", "8"}) {
    SCOPED_TRACE(std::string("threads: ") + threads);
    set_threads(threads);
    EXPECT_EQ(run_lister(dir, {root_argument(root, false)}).exit_code, 0);
    EXPECT_TRUE(dir.read("file.txt") == expected_list(root, expected));
    EXPECT_FALSE(dir.exists("lister_skipped.txt"));
  }
  set_threads("0");
  // The scratch folder's own removal goes by paths, too long here.
  std::system(("rm -rf '" + root.string() + "'").c_str());
}

// The listing of a comb `levels` deep below `prefix`: at each level a
// folder d that goes on and a folder s that holds a file f.
void comb_listing(const std::string& prefix, int levels, std::vector<std::string>* listed) {
  if (levels == 0) return;
  listed->push_back(prefix + "d");
  listed->push_back(prefix + "s");
  comb_listing(prefix + "d\\", levels - 1, listed);
  listed->push_back(prefix + "s\\f");
}

// A walk that would keep more folders open than the process may open
// descriptors (each level's s waits while d's subtree is read) lists the
// same: past its share, a folder is opened from the nearest one kept open.
TEST(ListerTrees, AWalkWithFewDescriptorsListsEverything) {
  scratch_dir dir;
  const fs::path root = dir / "tree";
  std::string chain;
  for (int level = 0; level < 60; ++level) {
    fs::create_directories(root / chain / "s");
    testing_support::write_file(root / chain / "s" / "f", "x");
    chain += "d/";
    fs::create_directories(root / chain);
  }
  std::vector<std::string> expected;
  comb_listing("", 60, &expected);
  for (const char* threads : {"1", "2"}) {
    SCOPED_TRACE(std::string("threads: ") + threads);
    set_threads(threads);
    EXPECT_EQ(run_lister_in_shell(dir, "ulimit -n 32", root_argument(root, false)).exit_code, 0);
    EXPECT_TRUE(dir.read("file.txt") == expected_list(root, expected)) << dir.read("summary.txt");
    EXPECT_FALSE(dir.exists("lister_skipped.txt"));
  }
  set_threads("0");
}

// Interrupted while it writes (Ctrl+C): the old lists stay, the partial ones
// go. The partial source list is a pipe here, so the lister waits in the
// middle of its writing until the test has sent the signal.
TEST(ListerFailures, AnInterruptedRunLeavesTheOldListsAsTheyWere) {
  scratch_dir dir;
  const fs::path root = dir / "tree";
  tree_case big{"", {}, {}, {}, {}};
  for (int i = 0; i < 3000; ++i) big.files.push_back("file number " + std::to_string(i) + ".txt");
  make_tree(root, big);
  dir.write("file.txt", "old list\n");
  dir.write("file_arranged.txt", "old arranged\n");
  const fs::path pipe = dir / "file.txt.partial";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string argument = root_argument(root, false);
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    execl(LISTER_PATH, LISTER_PATH, argument.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(child, 0);
  const int reader = open(pipe.c_str(), O_RDONLY);  // waits for the lister to open it
  ASSERT_GE(reader, 0);
  char head[3];
  EXPECT_EQ(read(reader, head, sizeof head), 3);  // the mark: the lister is writing
  kill(child, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(reader);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(dir.read("file.txt"), "old list\n");
  EXPECT_EQ(dir.read("file_arranged.txt"), "old arranged\n");
  EXPECT_FALSE(fs::exists(fs::symlink_status(pipe)));
  EXPECT_FALSE(dir.exists("file_arranged.txt.partial"));
  EXPECT_FALSE(dir.exists("file_arranged.details.partial"));
}

#endif

}  // namespace
