// An entry's details on POSIX systems: stat, with the write time to the
// nanosecond.
#include <sys/stat.h>

#include "engine/file_details.h"

namespace engine {

entry_details file_details(const char* path) {
  entry_details details;
  struct stat status {};
  if (stat(path, &status) != 0) return details;
  details.known = true;
  details.is_folder = S_ISDIR(status.st_mode);
  details.size = details.is_folder ? 0 : static_cast<std::uint64_t>(status.st_size);
#if defined(__APPLE__)
  const struct timespec written = status.st_mtimespec;
#else
  const struct timespec written = status.st_mtim;
#endif
  details.write_time = static_cast<std::int64_t>(written.tv_sec) * ticks_per_second +
                       static_cast<std::int64_t>(written.tv_nsec) / 100;
  return details;
}

}  // namespace engine
