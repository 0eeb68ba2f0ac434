// The local time zone on Windows: localtime_s, its reading of the clock
// set against the UTC second it was given.
#include <time.h>

#include "engine/local_time.h"

namespace engine {

std::int64_t system_utc_offset(std::int64_t utc_seconds) {
  const __time64_t when = utc_seconds;
  struct tm local {};
  if (_localtime64_s(&local, &when) != 0) return 0;
  const std::int64_t local_seconds =
      days_from_civil(civil_date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}) * 86400 +
      local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  return local_seconds - utc_seconds;
}

}  // namespace engine
