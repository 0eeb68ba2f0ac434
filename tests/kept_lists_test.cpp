// The keeper's memory of the disk called directly, with a watcher the test
// drives by hand: the folders it is told changed are read again and their
// changes logged as arranged lines, the folders watched follow the tree, and
// the lists written from memory are those a fresh walk of the disk writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/details_file.h"
#include "engine/kept_lists.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::scratch_dir;
using testing_support::write_file;

// Watches nothing: notes what it is asked to watch.
class noted_watch final : public engine::folder_watch {
 public:
  bool watches_subtrees() const override { return false; }
  engine::watch_result watch(const std::string& native, std::uint64_t, bool) override {
    watched_.insert(native);
    return engine::watch_result::watched;
  }
  void unwatch(const std::string& native, std::uint64_t) override { watched_.erase(native); }
  bool wait(std::chrono::milliseconds, engine::folder_changes*) override { return false; }
  void wake() override {}
  std::size_t watched() const override { return watched_.size(); }
  const std::set<std::string>& folders() const { return watched_; }

 private:
  std::set<std::string> watched_;
};

engine::list_request request_in(const fs::path& lists, const fs::path& root) {
  engine::list_request request;
  request.roots = {{root.string(), "C:"}};
  request.list_path = (lists / "file.txt").string();
  request.arranged_path = (lists / "file_arranged.txt").string();
  request.threads = 2;
  return request;
}

// The three files, the details without the arranged list's write time.
std::string lists_in(const fs::path& lists) {
  std::string details = read_file(lists / "file_arranged.details");
  details.replace(24, 8, 8, '\0');
  return read_file(lists / "file.txt") + "|" + read_file(lists / "file_arranged.txt") + "|" +
         details;
}

// "+NAME|PATH" or "-NAME|PATH" for each change, in the order logged.
std::vector<std::string> shown(const std::vector<engine::logged_change>& changes) {
  std::vector<std::string> lines;
  for (const engine::logged_change& change : changes) {
    lines.push_back((change.added ? "+" : "-") + change.line);
  }
  return lines;
}

struct apply_case {
  const char* what;
  void (*change)(const fs::path& tree);
  std::vector<std::string> changed;  // folders told, below the tree ("" the tree)
  std::vector<std::string> logged;   // in order
};

const apply_case apply_cases[] = {
    {"a file created",
     [](const fs::path& t) { write_file(t / "a" / "new", "x"); },
     {"a"},
     {"+new|C:\\a\\new"}},
    {"a file deleted", [](const fs::path& t) { fs::remove(t / "top"); }, {""}, {"-top|C:\\top"}},
    {"a file grown",
     [](const fs::path& t) { write_file(t / "a" / "f", "longer"); },
     {"a"},
     {"+f|C:\\a\\f"}},
    {"a folder renamed moves its subtree",
     [](const fs::path& t) { fs::rename(t / "a", t / "z"); },
     {""},
     // Each entry, then what is below it.
     {"-a|C:\\a", "-b|C:\\a\\b", "-g|C:\\a\\b\\g", "-f|C:\\a\\f", "+z|C:\\z", "+b|C:\\z\\b",
      "+g|C:\\z\\b\\g", "+f|C:\\z\\f"}},
    {"a new folder is read with all below it",
     [](const fs::path& t) {
       fs::create_directories(t / "n" / "o");
       write_file(t / "n" / "o" / "p", "x");
     },
     {""},
     {"+n|C:\\n", "+o|C:\\n\\o", "+p|C:\\n\\o\\p"}},
    {"a folder told that is gone leaves it to its parent",
     [](const fs::path& t) { fs::remove_all(t / "a" / "b"); },
     {"a/b", "a"},
     {"-b|C:\\a\\b", "-g|C:\\a\\b\\g"}},
    {"a folder told with nothing changed logs nothing", [](const fs::path&) {}, {"a"}, {}},
};

class KeptLists : public ::testing::TestWithParam<apply_case> {};

TEST_P(KeptLists, AppliedChangesAreLoggedAndWrittenAsAFreshWalkWritesThem) {
  scratch_dir dir;
  const fs::path tree = dir / "tree", kept = dir / "kept", fresh = dir / "fresh";
  fs::create_directories(tree / "a" / "b");
  fs::create_directories(kept);
  fs::create_directories(fresh);
  for (const char* file : {"top", "a/f", "a/b/g"}) write_file(tree / file, "x");
  noted_watch watch;
  engine::kept_lists lists(request_in(kept, tree), &watch);
  ASSERT_TRUE(lists.start().written);
  EXPECT_EQ(watch.folders(), (std::set<std::string>{tree.string(), (tree / "a").string(),
                                                    (tree / "a" / "b").string()}));
  GetParam().change(tree);
  engine::folder_changes changes;
  for (const std::string& folder : GetParam().changed) {
    changes.changed.push_back(folder.empty() ? tree.string() : (tree / folder).string());
  }
  std::vector<std::string> notes;
  EXPECT_EQ(shown(lists.apply(changes, &notes)), GetParam().logged);
  EXPECT_TRUE(notes.empty());
  ASSERT_TRUE(lists.rewrite().written);
  ASSERT_TRUE(engine::list_trees(request_in(fresh, tree)).written);
  EXPECT_EQ(lists_in(kept), lists_in(fresh));
  // Every folder of the tree is watched, and none that is gone.
  std::set<std::string> folders;
  for (const auto& entry : fs::recursive_directory_iterator(tree)) {
    if (entry.is_directory()) folders.insert(entry.path().string());
  }
  folders.insert(tree.string());
  EXPECT_EQ(watch.folders(), folders);
}

INSTANTIATE_TEST_SUITE_P(Changes, KeptLists, ::testing::ValuesIn(apply_cases),
                         [](const ::testing::TestParamInfo<apply_case>& info) {
                           std::string name;
                           for (const char* c = info.param.what; *c != '\0'; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

// The lists are written from memory: a change no one told of is not in them
// until the folder is read again, here through events reported lost.
TEST(KeptListsMemory, WrittenFromMemoryUntilLostEventsAreMadeUp) {
  scratch_dir dir;
  const fs::path tree = dir / "tree", kept = dir / "kept";
  fs::create_directories(tree / "a");
  fs::create_directories(kept);
  noted_watch watch;
  engine::kept_lists lists(request_in(kept, tree), &watch);
  ASSERT_TRUE(lists.start().written);
  write_file(tree / "a" / "unseen", "x");
  ASSERT_TRUE(lists.rewrite().written);
  EXPECT_EQ(read_file(kept / "file.txt").find("unseen"), std::string::npos);
  engine::folder_changes changes;
  changes.all_lost = true;
  std::vector<std::string> notes;
  EXPECT_EQ(shown(lists.apply(changes, &notes)),
            (std::vector<std::string>{"+unseen|C:\\a\\unseen"}));
  EXPECT_EQ(notes.size(), 1u);
  ASSERT_TRUE(lists.rewrite().written);
  EXPECT_NE(read_file(kept / "file.txt").find("C:\\a\\unseen"), std::string::npos);
}

// Changes the tree as the first folder is watched: after the whole tree was
// read, before any folder is watched.
class changing_watch final : public engine::folder_watch {
 public:
  explicit changing_watch(std::function<void()> change) : change_(std::move(change)) {}
  bool watches_subtrees() const override { return false; }
  engine::watch_result watch(const std::string&, std::uint64_t, bool) override {
    if (change_) std::exchange(change_, nullptr)();
    return engine::watch_result::watched;
  }
  void unwatch(const std::string&, std::uint64_t) override {}
  bool wait(std::chrono::milliseconds, engine::folder_changes*) override { return false; }
  void wake() override {}
  std::size_t watched() const override { return 0; }

 private:
  std::function<void()> change_;
};

// What changes between a folder's reading and its watch is read again at
// once, logged, and in the lists written next.
TEST(KeptListsStart, ChangesBeforeTheWatchesAreSetAreCaughtUp) {
  scratch_dir dir;
  const fs::path tree = dir / "tree", kept = dir / "kept", fresh = dir / "fresh";
  fs::create_directories(tree / "a" / "b");
  fs::create_directories(kept);
  fs::create_directories(fresh);
  for (const char* file : {"top", "a/f", "a/b/g"}) write_file(tree / file, "x");
  changing_watch watch([&tree] {
    write_file(tree / "a" / "b" / "new", "x");
    fs::remove(tree / "a" / "f");
    fs::create_directories(tree / "n");
    write_file(tree / "n" / "p", "x");
  });
  engine::kept_lists lists(request_in(kept, tree), &watch);
  ASSERT_TRUE(lists.start().written);
  std::vector<std::string> notes;
  std::vector<std::string> logged = shown(lists.catch_up(&notes));
  std::sort(logged.begin(), logged.end());
  EXPECT_EQ(logged, (std::vector<std::string>{"+new|C:\\a\\b\\new", "+n|C:\\n", "+p|C:\\n\\p",
                                              "-f|C:\\a\\f"}));
  EXPECT_TRUE(notes.empty());
  // Nothing changed since: nothing more to catch up.
  EXPECT_TRUE(lists.catch_up(&notes).empty());
  ASSERT_TRUE(lists.rewrite().written);
  ASSERT_TRUE(engine::list_trees(request_in(fresh, tree)).written);
  EXPECT_EQ(lists_in(kept), lists_in(fresh));
}

}  // namespace
