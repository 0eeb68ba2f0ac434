// The lock look of engine/list_lock.h as the finder needs it, until the
// keeper's own comes with it: who holds the lock file beside the list.
#include <fstream>

#include "engine/list_lock.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace engine {

std::string lock_path_for(const std::string& arranged_path) {
  const std::string suffix = ".txt";
  const bool ends_in_txt =
      arranged_path.size() >= suffix.size() &&
      arranged_path.compare(arranged_path.size() - suffix.size(), suffix.size(), suffix) == 0;
  return (ends_in_txt ? arranged_path.substr(0, arranged_path.size() - suffix.size())
                      : arranged_path) +
         ".lock";
}

std::string lock_holder(const std::string& lock_path) {
#ifdef _WIN32
  (void)lock_path;
  return std::string();
#else
  const int descriptor = open(lock_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return std::string();
  const bool held = flock(descriptor, LOCK_SH | LOCK_NB) != 0;
  close(descriptor);
  if (!held) return std::string();
  std::ifstream file(lock_path);
  std::string line;
  std::getline(file, line);
  return line.empty() ? std::string("a keeper") : line;
#endif
}

}  // namespace engine
