// The lists' lock on POSIX systems: an flock on the lock file, which the
// system lets go of when the holder ends, however it ends.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/list_lock.h"

namespace engine {
namespace {

// The holder's line at the start of the open file `descriptor`.
std::string holder_line(int descriptor) {
  char text[512];
  const ssize_t size = pread(descriptor, text, sizeof text, 0);
  if (size <= 0) return "";
  std::string line(text, static_cast<std::size_t>(size));
  const std::size_t end = line.find_first_of("\r\n");
  return end == std::string::npos ? line : line.substr(0, end);
}

}  // namespace

list_lock::~list_lock() {
  if (descriptor_ < 0) return;
  // Taken away while still held, so no one takes a lock on a file that
  // then disappears under it.
  unlink(path_.c_str());
  close(descriptor_);
}

bool list_lock::take(const std::string& lock_path, const std::string& holder,
                     std::string* other_holder, std::string* error) {
  other_holder->clear();
  const int descriptor = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (descriptor < 0) {
    *error = "'" + lock_path + "' couldn't be made: " + std::strerror(errno) + ".";
    return false;
  }
  // A moment's shared lock of someone only looking (lock_holder) is waited
  // out; a keeper's is not.
  int tries = 0;
  while (flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK && ++tries < 10) {
    usleep(20000);
  }
  if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    const bool held_by_another = errno == EWOULDBLOCK;
    *other_holder = held_by_another ? holder_line(descriptor) : "";
    if (held_by_another && other_holder->empty()) *other_holder = "another program";
    if (!held_by_another) *error = "'" + lock_path + "' couldn't be locked.";
    close(descriptor);
    return false;
  }
  const std::string line = holder + "\n";
  if (ftruncate(descriptor, 0) != 0 ||
      pwrite(descriptor, line.data(), line.size(), 0) != static_cast<ssize_t>(line.size())) {
    *error = "'" + lock_path + "' couldn't be written.";
    unlink(lock_path.c_str());
    close(descriptor);
    return false;
  }
  path_ = lock_path;
  descriptor_ = descriptor;
  return true;
}

bool list_lock::held() const { return descriptor_ >= 0; }

std::string lock_holder(const std::string& lock_path) {
  const int descriptor = open(lock_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return "";
  std::string holder;
  // A shared lock is refused only while a keeper holds its own.
  if (flock(descriptor, LOCK_SH | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      holder = holder_line(descriptor);
      if (holder.empty()) holder = "another program";
    }
  } else {
    flock(descriptor, LOCK_UN);
  }
  close(descriptor);
  return holder;
}

}  // namespace engine
