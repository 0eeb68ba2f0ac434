// The calendar of entries' dates and their local time.
#include "engine/local_time.h"

#include <chrono>

#include "engine/entry_details.h"

namespace engine {

// Days from 1970-01-01, which itself gives 584388 + 135080 - 719468 = 0.
std::int64_t days_from_civil(civil_date date) {
  // Years counted from March, so that a leap day ends its year.
  const std::int64_t year = date.month <= 2 ? date.year - 1 : date.year;
  // Division truncates towards zero, so negative years are lowered first: year -1 falls in era -1
  // as its year 399.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  const std::int64_t month_from_march = date.month > 2 ? date.month - 3 : date.month + 9;
  // The fraction gives the days before a month counted from March: 0, 31, 61, 92.
  const std::int64_t day_of_year = (153 * month_from_march + 2) / 5 + date.day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

civil_date civil_from_days(std::int64_t days) {
  const std::int64_t shifted = days + 719468;
  const std::int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
  const std::int64_t day_of_era = shifted - era * 146097;
  // The corrections take out leap days, so a leap year's last day stays in it: day 1460 gives 1459
  // / 365 = 3, not 4.
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Inverse of the month formula above: day 30 gives month 0, day 31 month 1.
  const std::int64_t month_from_march = (5 * day_of_year + 2) / 153;
  civil_date date;
  date.day = static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
  date.month =
      static_cast<int>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
  date.year = static_cast<int>(year_of_era + era * 400 + (date.month <= 2 ? 1 : 0));
  return date;
}

int days_in_month(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // `month` must be 1 to 12, as it indexes the table unchecked.
  return month == 2 && leap ? 29 : days[month - 1];
}

std::int64_t utc_from_local(std::int64_t local_seconds, const utc_offset_function& utc_offset) {
  // The offset at the guess, then at the instant it gives: right on both
  // sides of a change of offset.
  const std::int64_t guess = local_seconds - utc_offset(local_seconds);
  // With the offset going from 1 to 2 hours at 01:00 UTC, local 01:30 first guesses 23:30 the day
  // before, whose offset of 1 hour gives 00:30.
  return local_seconds - utc_offset(guess);
}

std::int64_t seconds_of_ticks(std::int64_t ticks) {
  const std::int64_t seconds = ticks / ticks_per_second;
  // Rounds down, also before the epoch: tick -1 belongs to second -1, not 0.
  return ticks % ticks_per_second < 0 ? seconds - 1 : seconds;
}

local_clock system_local_clock() {
  local_clock clock;
  clock.now =
      std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(
          std::chrono::system_clock::now().time_since_epoch())
          .count();
  clock.utc_offset = system_utc_offset;
  return clock;
}

}  // namespace engine
