// Watching folders on Windows: each watched folder held open with an
// overlapped ReadDirectoryChangesW pending on one I/O completion port, which
// wait() waits on and wake() posts to. Outside wine a root's watch covers
// everything below it; wine reports only a folder's own entries, so there
// each folder is watched on its own. A change is reported as the folder that
// holds the entry that changed. The parent of a watched folder whose parent
// is not watched is watched too, for the folder's own name only, so that a
// root deleted or renamed away is reported.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/folder_watch.h"
#include "toolkit/detail/utf8.h"
#include "windows_path.h"

namespace engine {
namespace {

std::atomic<bool> lose_events_once{false};

bool under_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

constexpr DWORD folder_changes_filter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                        FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

// What a watch waits for at once: a whole tree's changes come in bursts; a
// single folder's fit a page (wine may hold thousands of them), and more
// than that is reported as lost, which reads the folder again.
constexpr std::size_t subtree_buffer_bytes = 64 * 1024;
constexpr std::size_t folder_buffer_bytes = 4 * 1024;

// The key wake() posts with; watches take keys from 1 up.
constexpr ULONG_PTR wake_key = 0;

// The path to open for the folder `native`: full, with the prefix that lifts
// the length limit; a drive ("C:") as its root folder.
std::wstring open_path(const std::string& native) {
  std::wstring wide = from_wtf8(native);
  if (!wide.empty() && wide.back() == L':') wide.push_back(L'\\');
  return full_path(wide);
}

// `path` without the prefix that lifts the length limit, as the volume calls
// take it.
std::wstring unprefixed(const std::wstring& path) {
  if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\\\" + path.substr(8);
  if (path.compare(0, 4, L"\\\\?\\") == 0) return path.substr(4);
  return path;
}

// The root of the drive or share the folder at the full path `path` lies
// on: a drive letter's root as it stands; "" when unknown.
std::wstring volume_root(const std::wstring& path) {
  const std::wstring plain = unprefixed(path);
  if (plain.size() >= 2 && plain[1] == L':') return plain.substr(0, 2) + L"\\";
  std::wstring volume(plain.size() + 2, L'\0');
  if (!GetVolumePathNameW(plain.c_str(), &volume[0], static_cast<DWORD>(volume.size()))) {
    return L"";
  }
  volume.resize(volume.find(L'\0'));
  return volume;
}

// Whether CreateFileW failed for want of handles or memory.
bool out_of_handles(DWORD error) {
  return error == ERROR_TOO_MANY_OPEN_FILES || error == ERROR_NO_SYSTEM_RESOURCES ||
         error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_NOT_ENOUGH_QUOTA;
}

// `native` with the first `size` units of `relative` (a path below it) after it.
std::string path_below(const std::string& native, const wchar_t* relative, std::size_t size) {
  std::string path = native;
  if (size == 0) return path;
  if (path.empty() || path.back() != '\\') path.push_back('\\');
  toolkit::utf8::append_utf16_as_wtf8(relative, size, &path);
  return path;
}

// How many units of `name` (a path below a watched folder) name the folder
// that holds it: those before its last backslash; none for the watched
// folder itself.
std::size_t parent_size(const wchar_t* name, std::size_t size) {
  while (size > 0 && name[size - 1] != L'\\') --size;
  return size == 0 ? 0 : size - 1;
}

// The folder that holds `native` and the name it has there; false for a
// drive or share root.
bool split_parent(const std::string& native, std::string* parent, std::wstring* name) {
  const std::size_t slash = native.find_last_of('\\');
  if (slash == std::string::npos || slash == 0 || slash + 1 == native.size()) return false;
  if (native.compare(0, 2, "\\\\") == 0 && native.find('\\', 2) == slash) return false;
  *parent = native.substr(0, slash);
  *name = from_wtf8(native.substr(slash + 1));
  return true;
}

bool same_name(const std::wstring& name, const wchar_t* other, std::size_t size) {
  return CompareStringOrdinal(name.data(), static_cast<int>(name.size()), other,
                              static_cast<int>(size), TRUE) == CSTR_EQUAL;
}

// Adds folders to a wait's changes, each once.
class change_report {
 public:
  explicit change_report(folder_changes* changes)
      : changes_(changes),
        changed_(changes->changed.begin(), changes->changed.end()),
        lost_(changes->lost.begin(), changes->lost.end()) {}

  void changed(const std::string& folder) {
    if (changed_.insert(folder).second) {
      changes_->changed.push_back(folder);
      added_ = true;
    }
  }
  void lost(const std::string& folder) {
    if (lost_.insert(folder).second) {
      changes_->lost.push_back(folder);
      added_ = true;
    }
  }
  bool added() const { return added_; }

 private:
  folder_changes* changes_;
  std::unordered_set<std::string> changed_;
  std::unordered_set<std::string> lost_;
  bool added_ = false;
};

// One folder held open with a read of its changes pending. A watch reports
// its changes under `native`; a guard watches the folder that holds watched
// roots, for their names only.
struct open_folder {
  std::string native;
  ULONG_PTR key = 0;  // its reads' ends come with it
  HANDLE handle = INVALID_HANDLE_VALUE;
  OVERLAPPED overlapped{};
  std::vector<DWORD> buffer;  // DWORDs: the records are aligned so
  bool subtree = false;
  bool guard = false;
  std::map<std::wstring, std::string> guarded;  // a guard's: name -> root
  bool closing = false;                         // closed; its read's end is still to come

  ~open_folder() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }

  bool arm() {
    overlapped = OVERLAPPED{};
    const DWORD filter = guard ? FILE_NOTIFY_CHANGE_DIR_NAME : folder_changes_filter;
    return ReadDirectoryChangesW(handle, buffer.data(),
                                 static_cast<DWORD>(buffer.size() * sizeof(DWORD)), subtree, filter,
                                 nullptr, &overlapped, nullptr) != 0;
  }
};

// Calls `visit(action, name, size)` for each record of the first `bytes` of
// `buffer`.
template <typename Visit>
void for_each_record(const std::vector<DWORD>& buffer, DWORD bytes, Visit visit) {
  const char* at = reinterpret_cast<const char*>(buffer.data());
  const char* end = at + bytes;
  while (end - at >= static_cast<std::ptrdiff_t>(offsetof(FILE_NOTIFY_INFORMATION, FileName))) {
    const auto* record = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(at);
    const std::size_t name_bytes = std::min<std::size_t>(
        record->FileNameLength,
        static_cast<std::size_t>(end - at) - offsetof(FILE_NOTIFY_INFORMATION, FileName));
    visit(record->Action, record->FileName, name_bytes / sizeof(wchar_t));
    if (record->NextEntryOffset == 0) break;
    at += record->NextEntryOffset;
  }
}

bool takes_name_away(DWORD action) {
  return action == FILE_ACTION_REMOVED || action == FILE_ACTION_RENAMED_OLD_NAME;
}

class windows_folder_watch : public folder_watch {
 public:
  windows_folder_watch()
      : port_(CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1)),
        one_by_one_(under_wine()) {}

  ~windows_folder_watch() override {
    for (auto& entry : open_) close(entry.second.get());
    // Each read cancelled still ends on the port, into its buffer: wait
    // for them before the buffers go.
    while (!open_.empty()) {
      DWORD bytes = 0;
      ULONG_PTR key = 0;
      OVERLAPPED* overlapped = nullptr;
      const BOOL done = GetQueuedCompletionStatus(port_, &bytes, &key, &overlapped, 1000);
      if (overlapped != nullptr) {
        open_.erase(key);
      } else if (!done) {
        break;
      }
    }
    for (auto& entry : open_) entry.second.release();  // still read into: left
    if (port_ != nullptr) CloseHandle(port_);
  }

  bool watches_subtrees() const override { return !one_by_one_; }

  watch_result watch(const std::string& native, std::uint64_t /*key*/, bool subtree) override {
    if (watches_.count(native) != 0) return watch_result::watched;
    if (one_by_one_ && watches_.size() >= wine_folder_limit) return watch_result::limit_reached;
    const std::wstring path = open_path(native);
    if (on_remote_drive(path)) return watch_result::not_reported;
    ULONG_PTR key = 0;
    const watch_result result = open(path, native, subtree && !one_by_one_, false, &key);
    if (result != watch_result::watched) return result;
    watches_[native] = key;
    guard_root(native);
    return result;
  }

  void unwatch(const std::string& native, std::uint64_t /*key*/) override {
    const auto found = watches_.find(native);
    if (found == watches_.end()) return;
    close(open_.at(found->second).get());
    watches_.erase(found);
    unguard_root(native);
  }

  bool wait(std::chrono::milliseconds timeout, folder_changes* changes) override {
    if (lose_events_once.exchange(false)) {
      changes->all_lost = true;
      return true;
    }
    change_report report(changes);
    const ULONGLONG until = GetTickCount64() + clamped_milliseconds(timeout);
    for (;;) {
      const ULONGLONG now = GetTickCount64();
      const DWORD left = report.added() || now >= until ? 0 : static_cast<DWORD>(until - now);
      if (port_ == nullptr) {
        Sleep(left);
        return false;
      }
      DWORD bytes = 0;
      ULONG_PTR key = 0;
      OVERLAPPED* overlapped = nullptr;
      const BOOL done = GetQueuedCompletionStatus(port_, &bytes, &key, &overlapped, left);
      if (overlapped == nullptr) break;  // the time is up, or a wake
      const DWORD error = done ? ERROR_SUCCESS : GetLastError();
      const auto found = open_.find(key);
      if (found != open_.end()) read_ended(found->second.get(), error, bytes, &report);
    }
    return report.added();
  }

  void wake() override {
    if (port_ != nullptr) PostQueuedCompletionStatus(port_, 0, wake_key, nullptr);
  }

  std::size_t watched() const override { return watches_.size(); }

 private:
  // Whether the folder at the full path `path` lies on a network drive,
  // whose server does not tell of changes made by others. Each drive's type
  // is asked once: under wine the question takes a millisecond.
  bool on_remote_drive(const std::wstring& path) {
    const std::wstring root = volume_root(path);
    if (root.empty()) return false;
    const auto known = remote_roots_.find(root);
    if (known != remote_roots_.end()) return known->second;
    const bool remote = GetDriveTypeW(root.c_str()) == DRIVE_REMOTE;
    remote_roots_.emplace(root, remote);
    return remote;
  }

  static DWORD clamped_milliseconds(std::chrono::milliseconds timeout) {
    if (timeout.count() <= 0) return 0;
    return static_cast<DWORD>(std::min<long long>(timeout.count(), INFINITE - 1));
  }

  // Opens the folder at `path` and starts reading its changes, as *key.
  watch_result open(const std::wstring& path, const std::string& native, bool subtree, bool guard,
                    ULONG_PTR* key) {
    if (port_ == nullptr) return watch_result::failed;
    auto folder = std::make_unique<open_folder>();
    folder->native = native;
    folder->subtree = subtree;
    folder->guard = guard;
    folder->handle = CreateFileW(
        path.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (folder->handle == INVALID_HANDLE_VALUE) {
      return out_of_handles(GetLastError()) ? watch_result::limit_reached : watch_result::failed;
    }
    const std::size_t bytes = subtree ? subtree_buffer_bytes : folder_buffer_bytes;
    folder->buffer.resize(bytes / sizeof(DWORD));
    folder->key = *key = next_key_++;
    if (CreateIoCompletionPort(folder->handle, port_, *key, 0) == nullptr) {
      return out_of_handles(GetLastError()) ? watch_result::limit_reached : watch_result::failed;
    }
    // A read that fails at once ends nowhere: nothing waits on its buffer.
    if (!folder->arm()) return watch_result::failed;
    open_[*key] = std::move(folder);
    return watch_result::watched;
  }

  // Closes the folder's handle; its read then ends cancelled, and the
  // folder goes when that end comes.
  void close(open_folder* folder) {
    if (folder->closing) return;
    folder->closing = true;
    CancelIoEx(folder->handle, nullptr);
    CloseHandle(folder->handle);
    folder->handle = INVALID_HANDLE_VALUE;
  }

  // A watched folder whose parent is not watched: that parent is watched for
  // the folder's name, to learn of the folder deleted or renamed away.
  void guard_root(const std::string& native) {
    std::string parent;
    std::wstring name;
    if (!split_parent(native, &parent, &name) || watches_.count(parent) != 0) return;
    auto guard = guards_.find(parent);
    if (guard == guards_.end()) {
      ULONG_PTR key = 0;
      if (open(open_path(parent), parent, false, true, &key) != watch_result::watched) return;
      guard = guards_.emplace(parent, key).first;
    }
    open_.at(guard->second)->guarded[name] = native;
  }

  void unguard_root(const std::string& native) {
    std::string parent;
    std::wstring name;
    if (!split_parent(native, &parent, &name)) return;
    const auto guard = guards_.find(parent);
    if (guard == guards_.end()) return;
    open_folder* folder = open_.at(guard->second).get();
    folder->guarded.erase(name);
    if (!folder->guarded.empty()) return;
    close(folder);
    guards_.erase(guard);
  }

  // What the end of a folder's read brought: its records, or that events
  // were lost, or that the folder went. The read is then started again.
  void read_ended(open_folder* folder, DWORD error, DWORD bytes, change_report* report) {
    if (folder->closing) {
      open_.erase(folder->key);
      return;
    }
    bool still_there = error == ERROR_SUCCESS || error == ERROR_NOTIFY_ENUM_DIR;
    if (error == ERROR_NOTIFY_ENUM_DIR || (error == ERROR_SUCCESS && bytes == 0)) {
      lose(folder, report);
    } else if (error == ERROR_SUCCESS) {
      if (folder->guard) {
        read_guard_records(*folder, bytes, report);
      } else {
        read_watch_records(*folder, bytes, report);
      }
    }
    if (still_there && folder->arm()) return;
    // The folder was deleted, or can be read no more.
    if (folder->guard) {
      for (const auto& root : folder->guarded) report->changed(root.second);
      guards_.erase(folder->native);
    } else {
      report->changed(folder->native);
      watches_.erase(folder->native);
      unguard_root(folder->native);
    }
    const ULONG_PTR key = folder->key;
    close(folder);
    open_.erase(key);  // its read has ended: nothing reads into it now
  }

  void lose(const open_folder* folder, change_report* report) {
    if (!folder->guard) {
      report->lost(folder->native);
      return;
    }
    for (const auto& root : folder->guarded) report->changed(root.second);
  }

  void read_watch_records(const open_folder& folder, DWORD bytes, change_report* report) {
    for_each_record(folder.buffer, bytes, [&](DWORD action, const wchar_t* name, std::size_t size) {
      report->changed(path_below(folder.native, name, parent_size(name, size)));
      if (!takes_name_away(action)) return;
      // A watched folder below, deleted or renamed away.
      const std::string gone = path_below(folder.native, name, size);
      if (watches_.count(gone) != 0) report->changed(gone);
    });
  }

  void read_guard_records(const open_folder& guard, DWORD bytes, change_report* report) {
    for_each_record(guard.buffer, bytes, [&](DWORD action, const wchar_t* name, std::size_t size) {
      if (!takes_name_away(action)) return;
      for (const auto& root : guard.guarded) {
        if (same_name(root.first, name, size)) report->changed(root.second);
      }
    });
  }

  HANDLE port_;
  bool one_by_one_;  // wine: each folder on its own, up to a limit
  ULONG_PTR next_key_ = wake_key + 1;
  std::map<ULONG_PTR, std::unique_ptr<open_folder>> open_;  // by key, closing ones too
  std::map<std::string, ULONG_PTR> watches_;                // folder -> key of its watch
  std::map<std::string, ULONG_PTR> guards_;                 // parent of roots -> key of its guard
  std::map<std::wstring, bool> remote_roots_;               // drive or share root -> whether remote
};

}  // namespace

std::unique_ptr<folder_watch> folder_watch::create() {
  return std::make_unique<windows_folder_watch>();
}

void force_lost_events_for_tests() { lose_events_once = true; }

}  // namespace engine
