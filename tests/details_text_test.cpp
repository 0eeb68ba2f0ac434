// Sizes and dates in the short forms the programs show.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/details_text.h"
#include "engine/entry_details.h"
#include "engine/local_time.h"

namespace {

// Units are powers of 1024, although the texts say KB, MB and GB.
constexpr std::uint64_t kib = 1024;
constexpr std::uint64_t mib = 1024 * kib;
constexpr std::uint64_t gib = 1024 * mib;

// The unit and the decimal are chosen by the rounded value. 10189 bytes are 9.950 KB, which would
// round to 10.0 and so lose the decimal; 1048064 bytes are 1023.5 KB, which would round to 1024
// and so become 1.0 MB.
TEST(DetailsText, SizesRoundToOneDecimalUnderTenAndNeverShow1024) {
  const struct {
    std::uint64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 B"},
      {812, "812 B"},
      {1023, "1023 B"},
      {1024, "1.0 KB"},
      {1075, "1.0 KB"},  // 1.0498
      {1076, "1.1 KB"},  // 1.0508
      {4300, "4.2 KB"},
      {10188, "9.9 KB"},  // 9.949
      {10189, "10 KB"},   // 9.950
      {10240, "10 KB"},
      {13 * mib + 400 * kib, "13 MB"},
      {1048063, "1023 KB"},  // 1023.499
      {1048064, "1.0 MB"},   // 1023.5
      {mib - 1, "1.0 MB"},
      {1395864371, "1.3 GB"},
      {1023 * gib + 600 * mib, "1.0 TB"},
      {2 * 1024 * gib, "2.0 TB"},
      {(std::uint64_t{1} << 62) - 1, "4.0 EB"},
      {UINT64_MAX, "16 EB"},
  };
  for (const auto& each : cases) EXPECT_EQ(engine::size_text(each.bytes), each.text) << each.bytes;
}

// Offsets are seconds to add to UTC, positive to the east.
std::int64_t fixed_offset_hours(int hours) { return hours * std::int64_t{3600}; }

TEST(DetailsText, DatesShowLocalTimeToTheMinute) {
  const auto utc = [](std::int64_t) { return fixed_offset_hours(0); };
  const auto east = [](std::int64_t) { return fixed_offset_hours(1); };
  const auto west = [](std::int64_t) { return fixed_offset_hours(-5); };
  const std::int64_t second = engine::ticks_per_second;
  // 06:36 UTC, as seconds since 1970 turned into ticks.
  const std::int64_t morning =
      (engine::days_from_civil({2026, 12, 17}) * 86400 + 6 * 3600 + 36 * 60) * second;
  // Three hours later and five hours west this is 22:00 the evening before, so the offset must be
  // added before the date is split off.
  const std::int64_t new_year = engine::days_from_civil({2026, 1, 1}) * 86400 * second;
  const struct {
    std::int64_t ticks;
    engine::utc_offset_function offset;
    const char* text;
  } cases[] = {
      {morning, east, "2026-12-17 07:36"},
      {morning + 59 * second + second - 1, east, "2026-12-17 07:36"},
      {morning, utc, "2026-12-17 06:36"},
      {new_year + 3 * 3600 * second, west, "2025-12-31 22:00"},
      {0, utc, "1970-01-01 00:00"},
      {-1, utc, "1969-12-31 23:59"},
      {-116444736000000000, utc, "1601-01-01 00:00"},
      {engine::days_from_civil({2024, 2, 29}) * 86400 * second - 1, east, "2024-02-29 00:59"},
  };
  // Minutes are cut, not rounded: the last tick of 07:36 still shows 07:36. Before 1970 the cut
  // goes downwards, so tick -1 is 23:59 of the previous day.
  for (const auto& each : cases) {
    EXPECT_EQ(engine::date_text(each.ticks, each.offset), each.text) << each.ticks;
  }
}

TEST(DetailsText, TheSystemsZoneIsWithinADayOfUtc) {
  const engine::local_clock clock = engine::system_local_clock();
  const std::int64_t now = engine::seconds_of_ticks(clock.now);
  // Half a year back reaches the other side of a daylight saving change, where a zone has one.
  for (const std::int64_t when : {now, now - 180 * 86400, std::int64_t{0}}) {
    const std::int64_t offset = clock.utc_offset(when);
    EXPECT_LE(offset, 14 * 3600);
    EXPECT_GE(offset, -12 * 3600);
    // Offsets are whole quarter hours.
    EXPECT_EQ(offset % 900, 0);
  }
  // The text depends on the clock and zone of the machine, so just its length is compared.
  EXPECT_EQ(engine::date_text(clock.now).size(), std::string("2026-12-17 07:36").size());
}

}  // namespace
