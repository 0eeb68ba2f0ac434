// The local time zone on POSIX systems: localtime_r's offset.
#include <time.h>

#include "engine/local_time.h"

namespace engine {

std::int64_t system_utc_offset(std::int64_t utc_seconds) {
  const time_t when = static_cast<time_t>(utc_seconds);
  struct tm local {};
  if (localtime_r(&when, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

}  // namespace engine
