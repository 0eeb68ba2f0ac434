// An entry's size and date as the programs show them: "4.2 KB",
// "2026-12-17 07:36".
#ifndef ENGINE_DETAILS_TEXT_H_
#define ENGINE_DETAILS_TEXT_H_

#include <cstdint>
#include <string>

#include "engine/local_time.h"

namespace engine {

// A size in its short form, 1024-based: bytes below 1024 as they are
// ("812 B"); above, in the largest unit that gives at least 1, rounded to
// the nearest: one decimal under 10 ("4.2 KB"), none from 10 up ("13 MB").
// A value that rounds to 1024 shows in the next unit ("1.0 MB").
std::string size_text(std::uint64_t bytes);

// A time in ticks as local time to the minute, "2026-12-17 07:36", in the
// zone `utc_offset` tells (the system's unless given).
std::string date_text(std::int64_t ticks,
                      const utc_offset_function& utc_offset = system_utc_offset);

}  // namespace engine

#endif  // ENGINE_DETAILS_TEXT_H_
