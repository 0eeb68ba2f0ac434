// The lister's system side on Linux: folders read with getdents64, the kind
// of each entry taken from the entry itself, its size and write time from a
// statx on the open folder and its name, and a stat per folder (its volume). Each
// folder is opened from its parent, kept open while its subfolders wait, so
// no path grows past the system's limit and no link is followed.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/folder_reader.h"
#include "engine/windows_name.h"

namespace engine {
namespace {

// How many folders the walk keeps open at most: half the descriptors the
// process may open, so that the rest of the program keeps its share, and no
// more than 1,024 (as many as may be read ahead of the writer).
int kept_folder_limit() {
  static const int limit = [] {
    struct rlimit descriptors;
    if (getrlimit(RLIMIT_NOFILE, &descriptors) != 0 || descriptors.rlim_cur == RLIM_INFINITY) {
      return 1024;
    }
    return static_cast<int>(std::min<rlim_t>(descriptors.rlim_cur / 2, 1024));
  }();
  return limit;
}

std::atomic<int> kept_folders{0};

}  // namespace

// A folder's descriptor, closed when the last place that refers to it goes.
class open_folder {
 public:
  explicit open_folder(int descriptor) : descriptor_(descriptor) {}
  open_folder(const open_folder&) = delete;
  open_folder& operator=(const open_folder&) = delete;
  ~open_folder() {
    close(descriptor_);
    kept_folders.fetch_sub(1);
  }
  int descriptor() const { return descriptor_; }

 private:
  const int descriptor_;
};

namespace {

// The kernel's directory entry, as getdents64 writes it.
struct kernel_dirent64 {
  std::uint64_t d_ino;
  std::int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

bool is_dot_or_dot_dot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

std::int64_t ticks_of(std::int64_t seconds, std::int64_t nanoseconds) {
  return seconds * ticks_per_second + nanoseconds / 100;
}

// The size and write time of the entry `name` of the open folder `folder`,
// the link itself for a link, as the system holds them (no waiting for a
// network file system to agree); sets *is_folder when it is a folder.
entry_details details_of(int folder, const char* name, bool* is_folder) {
  entry_details details;
#ifdef STATX_BASIC_STATS
  struct statx info;
  if (statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC,
            STATX_TYPE | STATX_SIZE | STATX_MTIME, &info) == 0) {
    *is_folder = S_ISDIR(info.stx_mode);
    details.known = (info.stx_mask & (STATX_SIZE | STATX_MTIME)) == (STATX_SIZE | STATX_MTIME);
    if (details.known) {
      details.size = info.stx_size;
      details.write_time = ticks_of(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
    }
    return details;
  }
  if (errno != ENOSYS) return details;
#endif
  struct stat status;
  if (fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return details;
  *is_folder = S_ISDIR(status.st_mode);
  details.known = true;
  details.size = static_cast<std::uint64_t>(status.st_size);
  details.write_time = ticks_of(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
  return details;
}

folder_status status_of_error(int error) {
  return (error == ENOENT || error == ENOTDIR || error == ELOOP) ? folder_status::gone
                                                                 : folder_status::unreadable;
}

// Sets *volume to the mount the open folder `folder` lies on: its mount id
// where the system tells it (Linux 5.8 on), so that a bind mount of the same
// file system is a mount point too, else its device. Never 0.
bool volume_of(int folder, volume_id* volume) {
#ifdef STATX_MNT_ID
  struct statx info;
  if (statx(folder, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_MNT_ID, &info) == 0 &&
      (info.stx_mask & STATX_MNT_ID) != 0) {
    *volume = (static_cast<volume_id>(info.stx_mnt_id) << 1) | 1;
    return true;
  }
#endif
  struct stat info_by_device;
  if (fstat(folder, &info_by_device) != 0) return false;
  *volume = (static_cast<volume_id>(info_by_device.st_dev) << 1) | 2;
  return true;
}

constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Opens the folder at `path` below the open folder `from`, name by name,
// following no link; the folders on the way are only passed through.
// Returns the descriptor, or -1 with errno set.
int open_by_names(int from, const std::string& path) {
  int at = from;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t slash = path.find('/', begin);
    const bool last = slash == std::string::npos;
    const std::string name = path.substr(begin, last ? std::string::npos : slash - begin);
    const int flags =
        last ? folder_flags | O_NOFOLLOW : O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    const int next = openat(at, name.c_str(), flags);
    const int error = errno;
    if (at != from) close(at);
    errno = error;
    if (next < 0 || last) return next;
    at = next;
    begin = slash + 1;
  }
}

// Opens the folder at `place`: a folder given by its path, following a
// link there; any other from its open folder, following none. Returns the
// descriptor, or -1 with errno set.
int open_place(const folder_place& place) {
  if (place.from == nullptr) {
    return open(place.path.empty() ? "/" : place.path.c_str(), folder_flags);
  }
  if (place.path.find('/') == std::string::npos) {
    return openat(place.from->descriptor(), place.path.c_str(), folder_flags | O_NOFOLLOW);
  }
  return open_by_names(place.from->descriptor(), place.path);
}

// Where the subfolders of the folder at `place`, open as `folder`, are
// found from: the folder itself when it may be kept open (it then is),
// else the way to it from the folder `place` starts at.
folder_place place_below(const folder_place& place, int* folder) {
  const bool given = place.from == nullptr;
  if (kept_folders.fetch_add(1) < kept_folder_limit() || given) {
    folder_place below{std::make_shared<open_folder>(*folder), std::string()};
    *folder = -1;
    return below;
  }
  kept_folders.fetch_sub(1);
  return place;
}

std::atomic<bool>* interruption_flag = nullptr;
void (*after_first_interruption)() = nullptr;

// What a second interruption does, set outside the signal handler and read
// in it: only fixed buffers and a lock-free flag, so that the handler may.
enum second_interruption : int { end_now, hold_on };
std::atomic<int> second_interruption_mode{end_now};
constexpr int max_leftovers = 3;
char leftover_paths[max_leftovers][4096];
int leftover_count = 0;
char last_words_text[512];
std::size_t last_words_size = 0;

extern "C" void note_interruption(int) {
  if (interruption_flag == nullptr) return;
  if (!interruption_flag->exchange(true)) {
    if (after_first_interruption != nullptr) after_first_interruption();
    return;
  }
  if (second_interruption_mode.load() != end_now) return;
  // The second one: the user will not wait for a folder that does not answer.
  for (int i = 0; i < leftover_count; ++i) unlink(leftover_paths[i]);
  const ssize_t written = write(STDERR_FILENO, last_words_text, last_words_size);
  static_cast<void>(written);
  _exit(1);
}

}  // namespace

folder_status read_folder(const folder_place& place, volume_id parent_volume,
                          folder_listing* listing, volume_id* volume, folder_place* below) {
  listing->clear();
  *below = folder_place();
  int folder = open_place(place);
  if (folder < 0) return status_of_error(errno);
  if (!volume_of(folder, volume)) {
    close(folder);
    return folder_status::unreadable;
  }
  if (parent_volume != 0 && *volume != parent_volume) {
    close(folder);
    return folder_status::read;
  }
  alignas(8) static thread_local char buffer[1 << 16];
  folder_status status = folder_status::read;
  for (;;) {
    const long got = syscall(SYS_getdents64, folder, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      status = status_of_error(errno);
      listing->clear();
      break;
    }
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const kernel_dirent64*>(buffer + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (is_dot_or_dot_dot(name)) continue;
      // Where the file system gives no kind with the entry, its details do.
      bool asked_folder = false;
      entry_details details = details_of(folder, name, &asked_folder);
      const bool is_folder = entry->d_type == DT_UNKNOWN ? asked_folder : entry->d_type == DT_DIR;
      details.is_folder = is_folder;
      if (is_folder) details.size = 0;  // the walk adds up its files
      const std::size_t size = std::strlen(name);
      const auto written_at = static_cast<std::uint32_t>(listing->names.size());
      std::uint32_t native_at = written_at;
      if (append_windows_name(name, size, &listing->names)) {
        native_at = static_cast<std::uint32_t>(listing->names.size());
        listing->names.append(name, size);
      }
      const auto written_size =
          static_cast<std::uint32_t>(native_at == written_at ? size : native_at - written_at);
      listing->entries.push_back({written_at, written_size, native_at,
                                  static_cast<std::uint32_t>(size), is_folder, is_folder, details});
    }
  }
  if (status == folder_status::read) *below = place_below(place, &folder);
  if (folder >= 0) close(folder);
  return status;
}

folder_place subfolder_place(const folder_place& below, const char* name, std::size_t size) {
  folder_place place{below.from, std::string()};
  place.path.reserve(below.path.size() + 1 + size);
  if (!below.path.empty()) place.path.append(below.path).append(1, '/');
  place.path.append(name, size);
  return place;
}

bool list_roots_from_arguments(int argc, char** argv, std::vector<list_root>* roots,
                               std::string* error) {
  static const char example[] = "as in: lister /mnt/c=C:\\ /srv/share=\\\\fileserver\\public";
  if (argc < 2) {
    *error =
        std::string("give each folder to list with the Windows name it stands for, ") + example;
    return false;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const std::size_t equals = argument.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == argument.size()) {
      *error = "'" + argument + "' gives no folder and Windows name: write FOLDER=WINDOWSNAME, " +
               example;
      return false;
    }
    list_root root;
    root.native = argument.substr(0, equals);
    while (root.native.size() > 0 && root.native.back() == '/') root.native.pop_back();
    root.written = argument.substr(equals + 1);
    for (char& c : root.written) {
      if (c == '/') c = '\\';
    }
    while (!root.written.empty() && root.written.back() == '\\') root.written.pop_back();
    if (root.written.empty()) {
      *error = "'" + argument + "' gives no Windows name after the '=', " + example;
      return false;
    }
    roots->push_back(root);
  }
  return true;
}

std::vector<list_root> fixed_drive_roots() { return {}; }

bool identify_path(const std::string& path, file_identity* identity) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return false;
  *identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  return true;
}

bool identify_file(const folder_place& place, file_identity* identity) {
  struct stat info;
  const int from = place.from == nullptr ? AT_FDCWD : place.from->descriptor();
  if (fstatat(from, place.path.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  *identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  return true;
}

void on_second_interruption(bool end_at_once, const std::vector<std::string>& leftovers) {
  second_interruption_mode.store(hold_on);
  leftover_count = 0;
  for (const std::string& path : leftovers) {
    if (leftover_count == max_leftovers || path.size() >= sizeof leftover_paths[0]) break;
    std::memcpy(leftover_paths[leftover_count], path.c_str(), path.size() + 1);
    ++leftover_count;
  }
  if (end_at_once) second_interruption_mode.store(end_now);
}

void catch_interruptions(std::atomic<bool>* requested, const std::string& last_words,
                         void (*then)()) {
  interruption_flag = requested;
  after_first_interruption = then;
  last_words_size = std::min(last_words.size(), sizeof last_words_text);
  std::memcpy(last_words_text, last_words.data(), last_words_size);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = note_interruption;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

}  // namespace engine
