// Local time for entries' dates: the calendar, and a clock that gives "now"
// and the local time zone's offset, which tests fix.
#ifndef ENGINE_LOCAL_TIME_H_
#define ENGINE_LOCAL_TIME_H_

#include <cstdint>
#include <functional>

namespace engine {

// Seconds east of UTC that local time is at the UTC second `utc_seconds`
// since 1970.
using utc_offset_function = std::function<std::int64_t(std::int64_t utc_seconds)>;

struct local_clock {
  std::int64_t now = 0;  // 100-ns ticks since 1970-01-01 UTC
  utc_offset_function utc_offset;
};

// The system's local time zone (localtime_r / localtime_s).
std::int64_t system_utc_offset(std::int64_t utc_seconds);

// Now and the system's local time zone.
local_clock system_local_clock();

struct civil_date {
  int year = 1970;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
};

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and
// back.
std::int64_t days_from_civil(civil_date date);
civil_date civil_from_days(std::int64_t days);
int days_in_month(int year, int month);

// The UTC second when local time reads `local_seconds` (seconds since
// 1970-01-01 00:00 as the local clock shows them).
std::int64_t utc_from_local(std::int64_t local_seconds, const utc_offset_function& utc_offset);

// Whole seconds of a tick count, rounded down (also before 1970).
std::int64_t seconds_of_ticks(std::int64_t ticks);

}  // namespace engine

#endif  // ENGINE_LOCAL_TIME_H_
