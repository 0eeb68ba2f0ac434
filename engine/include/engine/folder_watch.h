// Watching folders for changes among their entries: what `lister --watch`
// learns of the disk between walks. One implementation per platform
// (src/platform/): inotify on Linux, ReadDirectoryChangesW on Windows.
#ifndef ENGINE_FOLDER_WATCH_H_
#define ENGINE_FOLDER_WATCH_H_

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// What watch() made of a folder.
enum class watch_result {
  watched,        // its changes will be reported
  limit_reached,  // the system gives no more watches (inotify's limit, handles)
  not_reported,   // its file system does not report changes made elsewhere
                  // (SMB/CIFS, NFS, 9p/drvfs, a remote drive): walk it again
                  // at an interval instead
  failed,         // it could not be watched (gone, no permission)
};

// What one wait brought. Paths are native, as given to watch().
struct folder_changes {
  // Folders whose own entries changed (as `changed` tells), by the key they
  // were watched with, each once: how a watcher that keeps no paths reports
  // the folders it watches one by one (Linux).
  std::vector<std::uint64_t> changed_keys;
  // Folders whose own entries changed (one created, deleted, renamed or
  // moved in or out, written to, its size or time changed), each once; a
  // watched folder that was itself deleted or moved away is named too.
  std::vector<std::string> changed;
  // Watched folders whose events were lost (Windows: ERROR_NOTIFY_ENUM_DIR
  // or a read of no length): each must be read again with all below it.
  std::vector<std::string> lost;
  // Events were lost for every watched folder (inotify's IN_Q_OVERFLOW).
  bool all_lost = false;
  bool empty() const {
    return changed_keys.empty() && changed.empty() && lost.empty() && !all_lost;
  }
};

class folder_watch {
 public:
  // The platform's watcher. Under wine (ntdll's wine_get_version found),
  // subtrees are not watched (wine reports only a folder's own entries), and
  // folders are watched one by one up to `wine_folder_limit`.
  static std::unique_ptr<folder_watch> create();

  virtual ~folder_watch() = default;

  // Whether watch(root, true) reports every change below the root, so
  // that only roots need watching (Windows outside wine).
  virtual bool watches_subtrees() const = 0;

  // Watches the whole file system the folder `native` lies on at once,
  // where the system permits it and it is worth it: the `entries` listed
  // there make up at least half of that file system's (Linux: a fanotify
  // mark, which needs CAP_SYS_ADMIN; LISTER_FANOTIFY=1 leaves out the share,
  // =0 never marks). Folders on it are then watched without a watch of
  // their own, and no limit. False where it does not.
  virtual bool watch_file_system(const std::string& /*native*/, std::uint64_t /*entries*/) {
    return false;
  }

  // Starts watching the folder at `native` (Linux: the path's bytes; Windows:
  // WTF-8): its own entries, and with `subtree` (only where
  // watches_subtrees()) everything below it. `key` is the caller's own
  // number for the folder, which changes may come under instead of its path
  // (folder_changes::changed_keys). Watching a folder watched already, or
  // one that another watched path now leads to (a folder moved), is fine:
  // the watch then reports under `native` and `key`.
  virtual watch_result watch(const std::string& native, std::uint64_t key, bool subtree) = 0;

  // Stops watching the folder watched as `native` with `key`; nothing when
  // it is not watched (or its watch now reports under another path or key).
  virtual void unwatch(const std::string& native, std::uint64_t key) = 0;

  // Waits up to `timeout` for changes and adds what came to *changes.
  // Returns at once when changes are waiting; false when none came (timeout,
  // or wake()). Uses no CPU while it waits.
  virtual bool wait(std::chrono::milliseconds timeout, folder_changes* changes) = 0;

  // Ends a wait() at once; safe from another thread and from a signal or
  // console handler (Ctrl+C).
  virtual void wake() = 0;

  // How many folders are watched now.
  virtual std::size_t watched() const = 0;
};

// How many folders are watched one by one under wine, where each takes a
// handle and wine runs short of them near 20,000.
constexpr std::size_t wine_folder_limit = 15000;

// Test seam: when set, the next wait() reports every watched folder as lost
// (as an overflow does), once.
void force_lost_events_for_tests();

}  // namespace engine

#endif  // ENGINE_FOLDER_WATCH_H_
