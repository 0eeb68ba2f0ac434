// Watching folders on Linux: one inotify watch per folder, or, where the
// system permits (CAP_SYS_ADMIN) and the listed folders make up most of a
// file system, one fanotify mark on the whole file system, whose events name
// the folder by its file handle; the events read from those descriptors,
// and a pipe to wake the wait. Folders are known by the
// keys they were watched with, not their paths, which a hundred thousand
// watches would hold many megabytes of.
#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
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

constexpr std::uint64_t file_system_events =
    FAN_CREATE | FAN_DELETE | FAN_MOVED_FROM | FAN_MOVED_TO | FAN_MODIFY | FAN_CLOSE_WRITE |
    FAN_ATTRIB | FAN_DELETE_SELF | FAN_MOVE_SELF | FAN_ONDIR;

// A folder as fanotify names it: its file system's id, then its file
// handle's type and bytes.
std::string handle_key(const void* fsid, int handle_type, const unsigned char* handle,
                       unsigned int size) {
  std::string key(static_cast<const char*>(fsid), sizeof(__kernel_fsid_t));
  key.append(reinterpret_cast<const char*>(&handle_type), sizeof handle_type);
  key.append(reinterpret_cast<const char*>(handle), size);
  return key;
}

// The handle key of the folder at `native`; empty when it cannot be told.
std::string handle_key_of(const std::string& native) {
  struct statfs info;
  if (statfs(native.c_str(), &info) != 0) return std::string();
  union {
    file_handle handle;
    char room[sizeof(file_handle) + MAX_HANDLE_SZ];
  } found;
  found.handle.handle_bytes = MAX_HANDLE_SZ;
  int mount_id = 0;
  if (name_to_handle_at(AT_FDCWD, native.c_str(), &found.handle, &mount_id, 0) != 0) {
    return std::string();
  }
  return handle_key(&info.f_fsid, found.handle.handle_type, found.handle.f_handle,
                    found.handle.handle_bytes);
}

// The entries on the file system of `native` (its inodes in use).
std::uint64_t entries_on_file_system(const std::string& native) {
  struct statfs info;
  if (statfs(native.c_str(), &info) != 0 || info.f_files < info.f_ffree) return 0;
  return info.f_files - info.f_ffree;
}

class inotify_watch final : public folder_watch {
 public:
  inotify_watch() {
    descriptor_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (pipe2(wake_pipe_, O_NONBLOCK | O_CLOEXEC) != 0) wake_pipe_[0] = wake_pipe_[1] = -1;
  }

  ~inotify_watch() override {
    for (int end : {descriptor_, marks_, wake_pipe_[0], wake_pipe_[1]}) {
      if (end >= 0) close(end);
    }
  }

  bool watches_subtrees() const override { return false; }

  bool watch_file_system(const std::string& native, std::uint64_t entries) override {
    struct stat place;
    if (stat(native.c_str(), &place) != 0 || !reports_changes(native)) return false;
    if (marked_.count(place.st_dev) != 0) return true;
    const char* asked = std::getenv("LISTER_FANOTIFY");
    if (asked != nullptr && std::strcmp(asked, "0") == 0) return false;
    const bool always = asked != nullptr && std::strcmp(asked, "1") == 0;
    if (!always && entries * 2 < entries_on_file_system(native)) return false;
    if (marks_ < 0) {
      marks_ = fanotify_init(FAN_CLASS_NOTIF | FAN_REPORT_DFID_NAME | FAN_CLOEXEC | FAN_NONBLOCK,
                             O_RDONLY | O_CLOEXEC);
      if (marks_ < 0) return false;  // not permitted, or too old a kernel
    }
    if (fanotify_mark(marks_, FAN_MARK_ADD | FAN_MARK_FILESYSTEM, file_system_events, AT_FDCWD,
                      native.c_str()) != 0) {
      return false;
    }
    marked_.insert(place.st_dev);
    return true;
  }

  watch_result watch(const std::string& native, std::uint64_t key, bool /*subtree*/) override {
    if (!marked_.empty()) {
      struct stat place;
      if (stat(native.c_str(), &place) == 0 && marked_.count(place.st_dev) != 0) {
        const std::string handle = handle_key_of(native);
        if (handle.empty()) return watch_result::failed;
        handle_keys_[handle] = key;
        return watch_result::watched;
      }
    }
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

  void unwatch(const std::string& native, std::uint64_t key) override {
    if (!handle_keys_.empty()) {
      // A folder gone keeps its entry: its handle never comes again.
      const auto marked = handle_keys_.find(handle_key_of(native));
      if (marked != handle_keys_.end() && marked->second == key) handle_keys_.erase(marked);
    }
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
    if (descriptor_ < 0 && marks_ < 0) return false;
    // A descriptor of -1 is left out by poll.
    pollfd ends[3] = {{descriptor_, POLLIN, 0}, {marks_, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
    const int ready = poll(ends, 3, static_cast<int>(timeout.count()));
    if (ready <= 0) return false;
    if (ends[2].revents != 0) drain_wake_pipe();
    const std::size_t before = changes->changed_keys.size();
    bool lost = false;
    if ((ends[0].revents & POLLIN) != 0) lost = read_events(changes);
    if ((ends[1].revents & POLLIN) != 0) lost = read_file_system_events(changes) || lost;
    return lost || changes->changed_keys.size() != before;
  }

  void wake() override {
    if (wake_pipe_[1] < 0) return;
    const char byte = 0;
    // Full when a wake is already waiting, which is as good.
    [[maybe_unused]] const ssize_t written = write(wake_pipe_[1], &byte, 1);
  }

  std::size_t watched() const override { return keys_.size() + handle_keys_.size(); }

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

  // Reads every waiting event of the marked file systems; true when some
  // were lost. Each names the folder whose entry changed by its handle
  // (a folder's own deletion or move names the folder itself). An event
  // with a name need not end on an 8-byte boundary: each is copied out
  // before it is read.
  bool read_file_system_events(folder_changes* changes) {
    char buffer[64 * 1024];
    std::unordered_set<std::uint64_t> seen(changes->changed_keys.begin(),
                                           changes->changed_keys.end());
    bool lost = false;
    for (;;) {
      const ssize_t size = read(marks_, buffer, sizeof buffer);
      if (size <= 0) break;
      const std::size_t read_size = static_cast<std::size_t>(size);
      fanotify_event_metadata event;
      for (std::size_t at = 0; at + sizeof event <= read_size; at += event.event_len) {
        std::memcpy(&event, buffer + at, sizeof event);
        if (event.event_len < sizeof event || event.event_len > read_size - at) break;
        if ((event.mask & FAN_Q_OVERFLOW) != 0) {
          changes->all_lost = lost = true;
          continue;
        }
        const std::uint64_t* key =
            folder_of(buffer + at + event.metadata_len, buffer + at + event.event_len);
        if (key != nullptr && seen.insert(*key).second) changes->changed_keys.push_back(*key);
      }
    }
    return lost;
  }

  // The key of the folder named by the first handle among an event's
  // records, from `at` to `end`; null when none watched. Its record: a
  // 4-byte header, the file system's id, then a file_handle.
  const std::uint64_t* folder_of(const char* at, const char* end) const {
    constexpr std::size_t fsid_at = 4;
    constexpr std::size_t handle_at = fsid_at + sizeof(__kernel_fsid_t);
    constexpr std::size_t bytes_at = handle_at + sizeof(file_handle);
    if (end - at < static_cast<std::ptrdiff_t>(bytes_at)) return nullptr;
    file_handle handle;
    std::memcpy(&handle, at + handle_at, sizeof handle);
    if (handle.handle_bytes > static_cast<std::size_t>(end - (at + bytes_at))) return nullptr;
    const auto found = handle_keys_.find(
        handle_key(at + fsid_at, handle.handle_type,
                   reinterpret_cast<const unsigned char*>(at + bytes_at), handle.handle_bytes));
    return found == handle_keys_.end() ? nullptr : &found->second;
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
  int marks_ = -1;  // fanotify, once a file system is marked
  int wake_pipe_[2] = {-1, -1};
  std::unordered_set<dev_t> marked_;                            // file systems marked
  std::unordered_map<std::string, std::uint64_t> handle_keys_;  // folder handle -> key
  std::unordered_map<int, std::uint64_t> keys_;                 // watch -> key it reports under
  std::unordered_map<std::uint64_t, int> ids_;                  // key -> its watch
};

}  // namespace

std::unique_ptr<folder_watch> folder_watch::create() { return std::make_unique<inotify_watch>(); }

void force_lost_events_for_tests() { lose_events_once = true; }

}  // namespace engine
