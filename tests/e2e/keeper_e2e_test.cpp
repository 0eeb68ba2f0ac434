// `lister --watch` on trees the tests change while it runs: once the changes
// settle, the lists it keeps are byte for byte those a fresh `lister` run of
// the same folders writes, and its change log tells each change at once.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "keeper_support.h"

namespace {

using namespace keeper_test;
using testing_support::scratch_dir;
using testing_support::write_file;

// A small tree: a few folders deep, files at each level.
void make_base_tree(const fs::path& tree) {
  fs::create_directories(tree / "a" / "b");
  fs::create_directories(tree / "c");
  for (const char* file : {"a/f1", "a/b/f2", "c/f3", "top.txt"}) write_file(tree / file, "x");
}

std::string root_of(const fs::path& tree, const char* written = "C:") {
  return tree.string() + "=" + written;
}

// The lists in `kept` are written anew (they were `before`) and equal to a
// fresh run's of `roots` in `fresh`, within 10 s.
::testing::AssertionResult kept_current(const fs::path& kept, const fs::path& fresh,
                                        const std::vector<std::string>& roots, ino_t before) {
  std::vector<std::string> command{LISTER_PATH};
  command.insert(command.end(), roots.begin(), roots.end());
  lists_files expected;
  lists_files got;
  const bool same = eventually([&] {
    if (arranged_identity(kept) == before) return false;
    if (run_to_end(command, fresh).exit_code != 0) return false;
    expected = lists_in(fresh);
    got = lists_in(kept);
    return got == expected;
  });
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << (arranged_identity(kept) == before ? "the lists were not written anew\n" : "")
         << "kept:\n"
         << got.list << "fresh:\n"
         << expected.list;
}

struct change_case {
  const char* what;
  void (*change)(const fs::path& tree);
};

const change_case change_cases[] = {
    {"a file created", [](const fs::path& t) { write_file(t / "a" / "new.txt", "hello"); }},
    {"a file deleted", [](const fs::path& t) { fs::remove(t / "a" / "f1"); }},
    {"a file renamed", [](const fs::path& t) { fs::rename(t / "top.txt", t / "top2.txt"); }},
    {"a folder with a subtree renamed", [](const fs::path& t) { fs::rename(t / "a", t / "z"); }},
    {"a folder with a subtree deleted", [](const fs::path& t) { fs::remove_all(t / "a"); }},
    {"a file moved between folders",
     [](const fs::path& t) { fs::rename(t / "a" / "b" / "f2", t / "c" / "f2"); }},
    {"a folder moved into another",
     [](const fs::path& t) { fs::rename(t / "c", t / "a" / "b" / "c"); }},
    {"a case-only rename", [](const fs::path& t) { fs::rename(t / "c", t / "C"); }},
    {"mkdir -p with files made at once",
     [](const fs::path& t) {
       fs::create_directories(t / "n" / "o" / "p");
       for (const char* file : {"n/1", "n/o/2", "n/o/p/3", "n/o/p/4"}) write_file(t / file, "y");
     }},
    {"names Windows forbids, written with stand-ins",
     [](const fs::path& t) {
       fs::create_directories(t / "a" / "x:y");
       write_file(t / "a" / "x:y" / "q?.txt", "x");
       fs::rename(t / "c", t / "c|d");
     }},
    {"a file's size and date changed",
     [](const fs::path& t) {
       std::ofstream(t / "a" / "b" / "f2", std::ios::app) << "longer";
       fs::last_write_time(t / "c" / "f3",
                           fs::file_time_type::clock::now() - std::chrono::hours(5));
     }},
    {"many changes in a row",
     [](const fs::path& t) {
       for (int i = 0; i < 50; ++i) write_file(t / "c" / ("m" + std::to_string(i)), "z");
       fs::rename(t / "a", t / "c" / "a");
       fs::remove(t / "c" / "m7");
     }},
};

class KeeperChange : public ::testing::TestWithParam<change_case> {};

TEST_P(KeeperChange, TheListsSettleAsAFreshRunWritesThem) {
  scratch_dir dir;
  const fs::path tree = dir / "tree", kept = dir / "kept", fresh = dir / "fresh";
  make_base_tree(tree);
  fs::create_directories(kept);
  fs::create_directories(fresh);
  running_keeper keeper(kept, {root_of(tree)});
  ASSERT_TRUE(keeper.keeping()) << keeper.said();
  const ino_t before = arranged_identity(kept);
  GetParam().change(tree);
  EXPECT_TRUE(kept_current(kept, fresh, {root_of(tree)}, before)) << keeper.said();
  EXPECT_EQ(keeper.stop(), 0);
  EXPECT_NE(keeper.said().find("stopped; the lists are whole and current."), std::string::npos)
      << keeper.said();
}

INSTANTIATE_TEST_SUITE_P(Changes, KeeperChange, ::testing::ValuesIn(change_cases),
                         [](const ::testing::TestParamInfo<change_case>& info) {
                           std::string name;
                           for (const char* c = info.param.what; *c != '\0'; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

// A folder given that disappears leaves the lists; the other is kept.
TEST(Keeper, ARootRemovedLeavesTheLists) {
  scratch_dir dir;
  const fs::path first = dir / "first", second = dir / "second";
  const fs::path kept = dir / "kept", fresh = dir / "fresh";
  make_base_tree(first);
  make_base_tree(second);
  fs::create_directories(kept);
  fs::create_directories(fresh);
  running_keeper keeper(kept, {root_of(first), root_of(second, "D:")});
  ASSERT_TRUE(keeper.keeping()) << keeper.said();
  const ino_t before = arranged_identity(kept);
  fs::remove_all(second);
  EXPECT_TRUE(kept_current(kept, fresh, {root_of(first)}, before)) << keeper.said();
  EXPECT_NE(keeper.said().find("is gone: its entries leave the lists."), std::string::npos)
      << keeper.said();
}

// Events the system lost (the test seam drops the first changes and reports
// them lost) are made up for by reading every folder again.
TEST(Keeper, LostEventsAreMadeUpByReadingAgain) {
  scratch_dir dir;
  const fs::path tree = dir / "tree", kept = dir / "kept", fresh = dir / "fresh";
  make_base_tree(tree);
  fs::create_directories(kept);
  fs::create_directories(fresh);
  running_keeper keeper(kept, {root_of(tree)}, {"LISTER_TEST_LOSE_EVENTS=1"});
  ASSERT_TRUE(keeper.keeping()) << keeper.said();
  const ino_t before = arranged_identity(kept);
  write_file(tree / "a" / "b" / "lost.txt", "x");
  fs::rename(tree / "c", tree / "a" / "c2");
  EXPECT_TRUE(kept_current(kept, fresh, {root_of(tree)}, before)) << keeper.said();
  EXPECT_NE(keeper.said().find("changes were lost"), std::string::npos) << keeper.said();
}

// The change log tells a created file as a "+" record and a deleted one as
// a "-" record within a second, long before the lists are written.
TEST(Keeper, TheChangeLogTellsChangesAtOnce) {
  scratch_dir dir;
  const fs::path tree = dir / "tree", kept = dir / "kept";
  make_base_tree(tree);
  fs::create_directories(kept);
  running_keeper keeper(kept, {root_of(tree)});
  ASSERT_TRUE(keeper.keeping()) << keeper.said();
  const fs::path log = kept / "file_arranged.changes";
  const std::string start = file_or_empty(log);
  ASSERT_EQ(start.rfind("lister changes 1 ", 0), 0u) << start;
  write_file(tree / "a" / "made.txt", "12345");
  fs::remove(tree / "c" / "f3");
  const auto has = [&log](const std::string& record) {
    return eventually([&] { return file_or_empty(log).find(record) != std::string::npos; },
                      std::chrono::milliseconds(1000));
  };
  EXPECT_TRUE(has(" made.txt|C:\\a\\made.txt\n")) << file_or_empty(log);
  EXPECT_TRUE(has("\n+5 ")) << file_or_empty(log);
  EXPECT_TRUE(has("\n-f3|C:\\c\\f3\n")) << file_or_empty(log);
}

// Each record's line is byte for byte the line the arranged list holds once
// it is written anew, names written with stand-ins included.
TEST(Keeper, LoggedLinesAreTheArrangedListsLines) {
  scratch_dir dir;
  const fs::path tree = dir / "tree", kept = dir / "kept";
  make_base_tree(tree);
  fs::create_directories(kept);
  running_keeper keeper(kept, {root_of(tree)});
  ASSERT_TRUE(keeper.keeping()) << keeper.said();
  const ino_t before = arranged_identity(kept);
  fs::create_directories(tree / "a" / "b" / "new:folder");
  write_file(tree / "a" / "b" / "new:folder" / "what?.txt", "x");
  std::string records;
  ASSERT_TRUE(eventually(
      [&] {
        records = file_or_empty(kept / "file_arranged.changes");
        return records.find("what") != std::string::npos;
      },
      std::chrono::seconds(2)))
      << records;
  std::vector<std::string> lines;  // of the "+" records
  for (std::size_t at = records.find("\n+"); at != std::string::npos;
       at = records.find("\n+", at + 1)) {
    const std::size_t line_at = records.find(' ', records.find(' ', at) + 1) + 1;
    lines.push_back(records.substr(line_at, records.find('\n', line_at) - line_at));
  }
  ASSERT_EQ(lines.size(), 2u) << records;
  EXPECT_EQ(lines[1],
            "what\xEF\x80\xBF.txt|C:\\a\\b\\new\xEF\x80\xBA"
            "folder\\what\xEF\x80\xBF.txt");
  ASSERT_TRUE(eventually([&] { return arranged_identity(kept) != before; })) << keeper.said();
  const std::string arranged = file_or_empty(kept / "file_arranged.txt");
  for (const std::string& line : lines) {
    EXPECT_NE(arranged.find("\n" + line + "\n"), std::string::npos) << line << "\n" << arranged;
  }
}

// One keeper per lists: a second refuses, and so does a plain lister, which
// leaves the lists as they are.
TEST(Keeper, ASecondKeeperAndAPlainListerAreRefused) {
  scratch_dir dir;
  const fs::path tree = dir / "tree", kept = dir / "kept";
  make_base_tree(tree);
  fs::create_directories(kept);
  running_keeper keeper(kept, {root_of(tree)});
  ASSERT_TRUE(keeper.keeping()) << keeper.said();
  const lists_files before = lists_in(kept);
  const std::string holder = "lister --watch, process " + std::to_string(keeper.pid());

  const finished_run second = run_to_end({LISTER_PATH, "--watch", root_of(tree)}, kept);
  EXPECT_EQ(second.exit_code, 1);
  EXPECT_EQ(second.said, "lister: the lists here are kept by " + holder + "; stop it first.\n");

  const finished_run plain = run_to_end({LISTER_PATH, root_of(tree)}, kept);
  EXPECT_EQ(plain.exit_code, 1);
  EXPECT_EQ(plain.said, "lister: the lists here are kept by " + holder +
                            ": they are current; stop it to list anew.\n");
  EXPECT_TRUE(lists_in(kept) == before);

  EXPECT_EQ(keeper.stop(), 0);
  EXPECT_EQ(run_to_end({LISTER_PATH, root_of(tree)}, kept).exit_code, 0);
}

// Killed outright while it may be writing the lists, the keeper leaves them
// whole (each list the arranged form of the other); started again, it lists
// anew, takes away what the kill left and keeps them current.
TEST(Keeper, KilledWhileWritingThenStartedAgain) {
  scratch_dir dir;
  const fs::path tree = dir / "tree", kept = dir / "kept", fresh = dir / "fresh";
  make_base_tree(tree);
  for (int i = 0; i < 3000; ++i) write_file(tree / "c" / ("g" + std::to_string(i)), "x");
  fs::create_directories(kept);
  fs::create_directories(fresh);
  for (const int wait_ms : {1900, 2050, 2200}) {
    running_keeper keeper(kept, {root_of(tree)});
    ASSERT_TRUE(keeper.keeping()) << keeper.said();
    write_file(tree / "a" / ("k" + std::to_string(wait_ms)), "x");
    std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
    keeper.stop(SIGKILL);
    const lists_files left = lists_in(kept);
    testing_support::scratch_dir arranged;
    arranged.write("file.txt", left.list);
    ASSERT_EQ(run_to_end({ARRANGER_PATH}, arranged.path()).exit_code, 0);
    EXPECT_EQ(arranged.read("file_arranged.txt"), left.arranged) << wait_ms;
  }
  write_file(kept / "file.txt.partial", "left by a run cut short");
  write_file(kept / "file_arranged.txt.old", "left by a run cut short");
  running_keeper again(kept, {root_of(tree)});
  ASSERT_TRUE(again.keeping()) << again.said();
  EXPECT_FALSE(fs::exists(kept / "file.txt.partial"));
  EXPECT_FALSE(fs::exists(kept / "file_arranged.txt.old"));
  const ino_t before = arranged_identity(kept);
  write_file(tree / "after.txt", "x");
  EXPECT_TRUE(kept_current(kept, fresh, {root_of(tree)}, before)) << again.said();
}

// The lists inside the folder they list: their own files are never changes,
// and the lists written anew hold them as a fresh run would find them.
TEST(Keeper, ListsInsideTheTreeAreNotChanges) {
  scratch_dir dir;
  const fs::path tree = dir / "tree";
  make_base_tree(tree);
  running_keeper keeper(tree / "c", {root_of(tree)}, {}, {}, dir.path());
  ASSERT_TRUE(keeper.keeping()) << keeper.said();
  const ino_t first = arranged_identity(tree / "c");
  // Nothing changed but its own files: the lists are not written again.
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  EXPECT_EQ(arranged_identity(tree / "c"), first);
  const std::string log = file_or_empty(tree / "c" / "file_arranged.changes");
  EXPECT_EQ(log.find('\n'), log.size() - 1) << log;
  write_file(tree / "a" / "real.txt", "x");
  EXPECT_TRUE(eventually([&] { return arranged_identity(tree / "c") != first; }));
  const std::string list = file_or_empty(tree / "c" / "file.txt");
  EXPECT_NE(list.find("C:\\a\\real.txt\n"), std::string::npos) << list;
  EXPECT_NE(list.find("C:\\c\\file_arranged.lock\n"), std::string::npos) << list;
}

// As a user without root's rights (nobody, through setpriv), when the tests
// run as root.
TEST(Keeper, KeepsTheListsAsAnotherUser) {
  if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) {
    GTEST_SKIP() << "needs root and /usr/bin/setpriv";
  }
  scratch_dir dir;
  const fs::path tree = dir / "tree", kept = dir / "kept", fresh = dir / "fresh";
  make_base_tree(tree);
  fs::create_directories(kept);
  fs::create_directories(fresh);
  chmod(dir.path().c_str(), 0755);
  chmod(kept.c_str(), 0777);
  running_keeper keeper(kept, {root_of(tree)}, {},
                        {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  ASSERT_TRUE(keeper.keeping()) << keeper.said();
  const ino_t before = arranged_identity(kept);
  fs::rename(tree / "a", tree / "moved");
  write_file(tree / "moved" / "b" / "new", "x");
  EXPECT_TRUE(kept_current(kept, fresh, {root_of(tree)}, before)) << keeper.said();
}

}  // namespace
