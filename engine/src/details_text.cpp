// Sizes and dates in the short forms the programs show.
#include "engine/details_text.h"

#include <cmath>
#include <cstdio>

#include "engine/entry_details.h"

namespace engine {

// Turns a byte count into a short size and a tick count into a local date and time to the minute.
// size_text() divides by 1024 until the value fits its unit, then shows one decimal below ten and
// none from there on. date_text() shifts the time by the offset in force at that moment, then
// splits it into day and time of day.
std::string size_text(std::uint64_t bytes) {
  static const char* const units[] = {"B", "KB", "MB", "GB", "TB", "PB", "EB"};
  char text[32];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%u B", static_cast<unsigned>(bytes));
    return text;
  }
  std::size_t unit = 0;
  double value = static_cast<double>(bytes);
  while (value >= 1024 && unit + 1 < sizeof units / sizeof units[0]) {
    value /= 1024;
    ++unit;
  }
  // Rounded before the form is chosen: 9.96 makes 100 tenths and goes on to print "10", not
  // "10.0".
  const double tenths = std::floor(value * 10 + 0.5);
  if (tenths < 100) {
    std::snprintf(text, sizeof text, "%.1f %s", tenths / 10, units[unit]);
    return text;
  }
  const double whole = std::floor(value + 0.5);
  // Rounding can fill the unit: 1023.6 KB becomes 1024 and is shown as "1.0 MB".
  if (whole >= 1024 && unit + 1 < sizeof units / sizeof units[0]) {
    std::snprintf(text, sizeof text, "1.0 %s", units[unit + 1]);
  } else {
    std::snprintf(text, sizeof text, "%.0f %s", whole, units[unit]);
  }
  return text;
}

std::string date_text(std::int64_t ticks, const utc_offset_function& utc_offset) {
  const std::int64_t utc = seconds_of_ticks(ticks);
  const std::int64_t local = utc + utc_offset(utc);
  // `%` keeps the sign of a negative time: -1 gives -1, then 86399, which is 23:59 of the day
  // before.
  const std::int64_t seconds_of_day = ((local % 86400) + 86400) % 86400;
  const civil_date date = civil_from_days((local - seconds_of_day) / 86400);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", date.year, date.month, date.day,
                static_cast<int>(seconds_of_day / 3600),
                static_cast<int>(seconds_of_day / 60 % 60));
  return text;
}

}  // namespace engine
