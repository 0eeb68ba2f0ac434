// Watching folders on Linux: one inotify watch per folder, its events read
// from one descriptor, and a pipe to wake the wait. Folders are known by the
// keys they were watched with, not their paths, which a hundred thousand
// watches would hold many megabytes of.
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <unordered_map>
#include <unordered_set>

#include "engine/folder_watch.h"

namespace engine {
namespace {

std::atomic<bool> lose_events_once{false};

// File systems whose folders do not learn of changes made by other
// machines: SMB/CIFS, NFS, 9p (WSL's drvfs), FUSE and AFS.
bool reports_changes(const std::string& path) {
  struct statfs info;
  if (statfs(path.c_str(), &info) != 0) return true;
  switch (static_cast<unsigned long>(info.f_type)) {
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case 0x6969UL:      // NFS
    case 0x01021997UL:  // 9p
    case 0x65735546UL:  // FUSE
    case 0x5346414FUL:  // AFS
      return false;
    default:
      return true;
  }
}

constexpr std::uint32_t watched_events =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB |
    IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

class inotify_watch final : public folder_watch {
 public:
  inotify_watch() {
    descriptor_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (pipe2(wake_pipe_, O_NONBLOCK | O_CLOEXEC) != 0) wake_pipe_[0] = wake_pipe_[1] = -1;
  }

  ~inotify_watch() override {
    for (int end : {descriptor_, wake_pipe_[0], wake_pipe_[1]}) {
      if (end >= 0) close(end);
    }
  }

  bool watches_subtrees() const override { return false; }

  watch_result watch(const std::string& native, std::uint64_t key, bool /*subtree*/) override {
    if (descriptor_ < 0) return watch_result::limit_reached;
    if (!reports_changes(native)) return watch_result::not_reported;
    const int id = inotify_add_watch(descriptor_, native.c_str(), watched_events);
    if (id < 0) {
      return errno == ENOSPC || errno == ENOMEM ? watch_result::limit_reached
                                                : watch_result::failed;
    }
    // A folder moved keeps its watch: it reports under its new key now.
    const auto had = keys_.find(id);
    if (had != keys_.end() && had->second != key) {
      const auto old = ids_.find(had->second);
      if (old != ids_.end() && old->second == id) ids_.erase(old);
    }
    keys_[id] = key;
    ids_[key] = id;
    return watch_result::watched;
  }

  void unwatch(const std::string& /*native*/, std::uint64_t key) override {
    const auto found = ids_.find(key);
    if (found == ids_.end()) return;
    const int id = found->second;
    ids_.erase(found);
    const auto reported = keys_.find(id);
    if (reported != keys_.end() && reported->second == key) {
      keys_.erase(reported);
      inotify_rm_watch(descriptor_, id);
    }
  }

  bool wait(std::chrono::milliseconds timeout, folder_changes* changes) override {
    if (lose_events_once.exchange(false)) {
      changes->all_lost = true;
      return true;
    }
    if (descriptor_ < 0) return false;
    pollfd ends[2] = {{descriptor_, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
    const int ready = poll(ends, wake_pipe_[0] >= 0 ? 2 : 1, static_cast<int>(timeout.count()));
    if (ready <= 0) return false;
    if (ends[1].revents != 0) drain_wake_pipe();
    if ((ends[0].revents & POLLIN) == 0) return false;
    const std::size_t before = changes->changed_keys.size();
    const bool lost = read_events(changes);
    return lost || changes->changed_keys.size() != before;
  }

  void wake() override {
    if (wake_pipe_[1] < 0) return;
    const char byte = 0;
    // Full when a wake is already waiting, which is as good.
    [[maybe_unused]] const ssize_t written = write(wake_pipe_[1], &byte, 1);
  }

  std::size_t watched() const override { return keys_.size(); }

 private:
  void drain_wake_pipe() {
    char bytes[64];
    while (read(wake_pipe_[0], bytes, sizeof bytes) > 0) {
    }
  }

  // Reads every waiting event; true when some were lost.
  bool read_events(folder_changes* changes) {
    alignas(inotify_event) char buffer[64 * 1024];
    std::unordered_set<std::uint64_t> seen(changes->changed_keys.begin(),
                                           changes->changed_keys.end());
    bool lost = false;
    for (;;) {
      const ssize_t size = read(descriptor_, buffer, sizeof buffer);
      if (size <= 0) break;
      for (ssize_t at = 0; at < size;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if ((event->mask & IN_Q_OVERFLOW) != 0) {
          changes->all_lost = lost = true;
          continue;
        }
        if ((event->mask & IN_IGNORED) != 0) {
          forget(event->wd);
          continue;
        }
        const auto key = keys_.find(event->wd);
        if (key == keys_.end()) continue;
        if (seen.insert(key->second).second) changes->changed_keys.push_back(key->second);
      }
    }
    return lost;
  }

  // The system dropped a watch (its folder deleted, or unwatched).
  void forget(int id) {
    const auto key = keys_.find(id);
    if (key == keys_.end()) return;
    const auto found = ids_.find(key->second);
    if (found != ids_.end() && found->second == id) ids_.erase(found);
    keys_.erase(key);
  }

  int descriptor_ = -1;
  int wake_pipe_[2] = {-1, -1};
  std::unordered_map<int, std::uint64_t> keys_;  // watch -> key it reports under
  std::unordered_map<std::uint64_t, int> ids_;   // key -> its watch
};

}  // namespace

std::unique_ptr<folder_watch> folder_watch::create() { return std::make_unique<inotify_watch>(); }

void force_lost_events_for_tests() { lose_events_once = true; }

}  // namespace engine
