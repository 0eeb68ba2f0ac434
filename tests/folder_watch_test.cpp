// Watching folders through the system's own watcher: which folder each kind
// of change is reported as, a watched folder deleted or renamed away, waits
// ended by wake(), and folders no longer watched.
#include "engine/folder_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "support/scratch_dir.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

#ifdef _WIN32
constexpr char separator = '\\';
#else
constexpr char separator = '/';
#endif

// The path as the watcher takes and reports it: the native form, in UTF-8.
std::string native(const fs::path& path) {
  const auto text = fs::path(path).make_preferred().u8string();
  return std::string(text.begin(), text.end());
}

// The native path of `relative` ('/' between its parts, UTF-8) below `root`.
std::string below(const fs::path& root, std::string relative) {
  if (relative.empty()) return native(root);
  std::replace(relative.begin(), relative.end(), '/', separator);
  return native(root) + separator + relative;
}

fs::path path_of(const fs::path& root, const std::string& relative) {
  return root / fs::u8path(relative);
}

// The keys folders are watched with: a number for each path, the same for
// the same path.
std::vector<std::string> watched_paths;

std::uint64_t key_of(const std::string& folder) {
  const auto found = std::find(watched_paths.begin(), watched_paths.end(), folder);
  if (found != watched_paths.end())
    return static_cast<std::uint64_t>(found - watched_paths.begin());
  watched_paths.push_back(folder);
  return watched_paths.size() - 1;
}

// The folders reported changed, by path or by key.
std::vector<std::string> changed_folders(const engine::folder_changes& changes) {
  std::vector<std::string> folders = changes.changed;
  for (const std::uint64_t key : changes.changed_keys) {
    folders.push_back(key < watched_paths.size() ? watched_paths[key]
                                                 : "key " + std::to_string(key));
  }
  return folders;
}

bool names(const std::vector<std::string>& folders, const std::string& folder) {
  return std::find(folders.begin(), folders.end(), folder) != folders.end();
}

engine::watch_result watch_folder(engine::folder_watch* watch, const std::string& folder,
                                  bool subtree) {
  return watch->watch(folder, key_of(folder), subtree);
}

// Waits up to 2 s, as long as it takes, for `folder` to be reported changed.
bool reported_changed(engine::folder_watch* watch, const std::string& folder,
                      engine::folder_changes* changes) {
  const auto give_up = steady_clock::now() + milliseconds(2000);
  while (!names(changed_folders(*changes), folder)) {
    const auto left = std::chrono::duration_cast<milliseconds>(give_up - steady_clock::now());
    if (left.count() <= 0) return false;
    watch->wait(left, changes);
  }
  return true;
}

std::string listed(const std::vector<std::string>& folders) {
  std::string text;
  for (const std::string& folder : folders) text += " [" + folder + "]";
  return text.empty() ? " nothing" : text;
}

// Watches `root` as a keeper does: the root with all below it where the
// system watches subtrees, else every folder on its own.
// With LISTER_FANOTIFY=1, its whole file system first, where the system
// permits.
void watch_tree(engine::folder_watch* watch, const fs::path& root) {
  if (std::getenv("LISTER_FANOTIFY") != nullptr && !watch->watch_file_system(native(root), 0)) {
    std::printf("the file system of %s cannot be watched at once here\n", native(root).c_str());
  }
  ASSERT_EQ(watch_folder(watch, native(root), true), engine::watch_result::watched);
  if (watch->watches_subtrees()) return;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_directory()) continue;
    ASSERT_EQ(watch_folder(watch, native(entry.path()), false), engine::watch_result::watched)
        << native(entry.path());
  }
}

TEST(FolderWatch, EachChangeIsReportedAsTheFolderHoldingIt) {
  const struct {
    const char* what;
    std::vector<const char*> folders;  // made before watching
    std::vector<const char*> files;
    std::function<void(const fs::path&)> change;
    const char* reported;  // relative to the root
  } cases[] = {
      {"a file created",
       {},
       {},
       [](const fs::path& root) { testing_support::write_file(root / "new.txt", "x"); },
       ""},
      {"a file created two levels down",
       {"a", "a/b"},
       {},
       [](const fs::path& root) { testing_support::write_file(root / "a" / "b" / "new.txt", "x"); },
       "a/b"},
      {"a file deleted",
       {"a"},
       {"a/old.txt"},
       [](const fs::path& root) { fs::remove(root / "a" / "old.txt"); },
       "a"},
      {"a file written to",
       {"a"},
       {"a/old.txt"},
       [](const fs::path& root) {
         testing_support::write_file(root / "a" / "old.txt", "longer now");
       },
       "a"},
      {"a folder renamed",
       {"a", "a/b"},
       {},
       [](const fs::path& root) { fs::rename(root / "a" / "b", root / "a" / "c"); },
       "a"},
      {"a file moved between folders",
       {"a", "b"},
       {"a/moved.txt"},
       [](const fs::path& root) { fs::rename(root / "a" / "moved.txt", root / "b" / "moved.txt"); },
       "b"},
      {"a file created in a folder named beyond ASCII",
       {"\xCE\xB4\xCE\xAD\xCE\xBD\xCF\x84\xCF\x81\xCE\xBF"},
       {},
       [](const fs::path& root) {
         testing_support::write_file(
             path_of(root, "\xCE\xB4\xCE\xAD\xCE\xBD\xCF\x84\xCF\x81\xCE\xBF/f"), "x");
       },
       "\xCE\xB4\xCE\xAD\xCE\xBD\xCF\x84\xCF\x81\xCE\xBF"},
  };
  for (const auto& row : cases) {
    testing_support::scratch_dir scratch;
    for (const char* folder : row.folders) fs::create_directory(path_of(scratch.path(), folder));
    for (const char* file : row.files) {
      testing_support::write_file(path_of(scratch.path(), file), "old");
    }
    const auto watch = engine::folder_watch::create();
    watch_tree(watch.get(), scratch.path());
    row.change(scratch.path());
    engine::folder_changes changes;
    const std::string expected = below(scratch.path(), row.reported);
    EXPECT_TRUE(reported_changed(watch.get(), expected, &changes))
        << row.what << ": waited for [" << expected << "], got" << listed(changed_folders(changes));
    EXPECT_TRUE(changes.lost.empty() && !changes.all_lost) << row.what;
  }
}

// Wine keeps a deleted folder, name and all, until its last handle is
// closed, and a watch holds one: no deletion happens while it is watched.
bool deletion_waits_for_watches() {
#ifdef _WIN32
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

// Only the folder itself watched, not the one holding it: its own watch
// tells that it went.
TEST(FolderWatch, AWatchedFolderTakenAwayIsNamed) {
  const struct {
    const char* what;
    bool deletes;
    std::function<void(const fs::path&)> take_away;
  } cases[] = {
      {"deleted", true, [](const fs::path& folder) { fs::remove(folder); }},
      {"renamed", false,
       [](const fs::path& folder) { fs::rename(folder, folder.parent_path() / "renamed"); }},
  };
  for (const auto& row : cases) {
    if (row.deletes && deletion_waits_for_watches()) continue;
    testing_support::scratch_dir scratch;
    const fs::path folder = scratch / "watched";
    fs::create_directory(folder);
    const auto watch = engine::folder_watch::create();
    ASSERT_EQ(watch_folder(watch.get(), native(folder), true), engine::watch_result::watched);
    row.take_away(folder);
    engine::folder_changes changes;
    EXPECT_TRUE(reported_changed(watch.get(), native(folder), &changes))
        << row.what << ": got" << listed(changed_folders(changes));
  }
}

// More changes at once than a watch holds may come as the folder lost; its
// watch goes on either way.
TEST(FolderWatch, ABurstOfChangesLeavesTheWatchWatching) {
  testing_support::scratch_dir scratch;
  const auto watch = engine::folder_watch::create();
  ASSERT_EQ(watch_folder(watch.get(), native(scratch.path()), false),
            engine::watch_result::watched);
  for (int i = 0; i < 2000; ++i) {
    testing_support::write_file(scratch / ("a rather long name for a file " + std::to_string(i)),
                                "x");
  }
  const std::string root = native(scratch.path());
  engine::folder_changes burst;
  const auto give_up = steady_clock::now() + milliseconds(5000);
  while (!names(changed_folders(burst), root) && !names(burst.lost, root) && !burst.all_lost &&
         steady_clock::now() < give_up) {
    watch->wait(milliseconds(500), &burst);
  }
  EXPECT_FALSE(burst.empty());
  while (watch->wait(milliseconds(200), &burst)) {
  }

  testing_support::write_file(scratch / "after.txt", "x");
  engine::folder_changes after;
  EXPECT_TRUE(reported_changed(watch.get(), root, &after)) << listed(changed_folders(after));
  EXPECT_EQ(watch->watched(), 1u);
}

TEST(FolderWatch, AFolderNoLongerWatchedIsNotReported) {
  testing_support::scratch_dir scratch;
  fs::create_directory(scratch / "kept");
  fs::create_directory(scratch / "dropped");
  const auto watch = engine::folder_watch::create();
  ASSERT_EQ(watch_folder(watch.get(), native(scratch / "kept"), false),
            engine::watch_result::watched);
  ASSERT_EQ(watch_folder(watch.get(), native(scratch / "dropped"), false),
            engine::watch_result::watched);
  EXPECT_EQ(watch->watched(), 2u);
  watch->unwatch(native(scratch / "dropped"), key_of(native(scratch / "dropped")));
  watch->unwatch(native(scratch / "never watched"), key_of(native(scratch / "never watched")));
  EXPECT_EQ(watch->watched(), 1u);

  testing_support::write_file(scratch / "dropped" / "unseen.txt", "x");
  testing_support::write_file(scratch / "kept" / "seen.txt", "x");
  engine::folder_changes changes;
  ASSERT_TRUE(reported_changed(watch.get(), native(scratch / "kept"), &changes));
  // Whatever else is waiting comes with a short wait more.
  watch->wait(milliseconds(200), &changes);
  EXPECT_FALSE(names(changed_folders(changes), native(scratch / "dropped")))
      << listed(changed_folders(changes));
}

TEST(FolderWatch, WatchingTwiceOrWhatIsNoFolder) {
  testing_support::scratch_dir scratch;
  testing_support::write_file(scratch / "file.txt", "x");
  const auto watch = engine::folder_watch::create();
  EXPECT_EQ(watch_folder(watch.get(), native(scratch.path()), false),
            engine::watch_result::watched);
  EXPECT_EQ(watch_folder(watch.get(), native(scratch.path()), false),
            engine::watch_result::watched);
  EXPECT_EQ(watch->watched(), 1u);
  EXPECT_EQ(watch_folder(watch.get(), native(scratch / "missing"), false),
            engine::watch_result::failed);
  EXPECT_EQ(watch_folder(watch.get(), native(scratch / "file.txt"), false),
            engine::watch_result::failed);
  EXPECT_EQ(watch->watched(), 1u);
}

// Far below the wait's own time: a wake that did not end it would show.
TEST(FolderWatch, WakeEndsAWait) {
  testing_support::scratch_dir scratch;
  const auto watch = engine::folder_watch::create();
  ASSERT_EQ(watch_folder(watch.get(), native(scratch.path()), false),
            engine::watch_result::watched);
  const auto waited = [&] {
    engine::folder_changes changes;
    const auto start = steady_clock::now();
    EXPECT_FALSE(watch->wait(milliseconds(60000), &changes));
    EXPECT_TRUE(changes.empty());
    return steady_clock::now() - start;
  };

  watch->wake();  // before the wait: it ends at once
  EXPECT_LT(waited(), milliseconds(30000));

  std::thread waker([&] {
    std::this_thread::sleep_for(milliseconds(100));
    watch->wake();
  });
  EXPECT_LT(waited(), milliseconds(30000));
  waker.join();
}

TEST(FolderWatch, LostEventsForcedForTestsComeOnce) {
  testing_support::scratch_dir scratch;
  const auto watch = engine::folder_watch::create();
  ASSERT_EQ(watch_folder(watch.get(), native(scratch.path()), false),
            engine::watch_result::watched);
  engine::force_lost_events_for_tests();
  engine::folder_changes changes;
  EXPECT_TRUE(watch->wait(milliseconds(0), &changes));
  EXPECT_TRUE(changes.all_lost);
  engine::folder_changes after;
  EXPECT_FALSE(watch->wait(milliseconds(0), &after));
  EXPECT_TRUE(after.empty());
}

}  // namespace
