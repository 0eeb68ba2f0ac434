// Filter words read into stretches of sizes or times, and entries held
// against them.
#include "engine/entry_filter.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace engine {
namespace {

// A stretch [from, to) of sizes in bytes or of times in ticks.
struct stretch {
  std::int64_t from;
  // Excluded, so that one day's end can be the next day's start without a moment belonging to
  // both.
  std::int64_t to;
};

// Marks an open upper end for sizes and times alike; parse_filter() turns it into the unsigned
// maximum for sizes.
constexpr std::int64_t no_end = std::numeric_limits<std::int64_t>::max();
// A size this large stands for no end: no file comes near it.
constexpr std::int64_t largest_size = std::int64_t{1} << 62;

// Folds A to Z alone and leaves other bytes as they are, whatever the locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Folds `text` but not `lower_word`, which must be given in lower case or its capitals will match
// nothing.
bool same_letters(std::string_view text, std::string_view lower_word) {
  return text.size() == lower_word.size() &&
         std::equal(text.begin(), text.end(), lower_word.begin(),
                    [](char a, char b) { return lower(a) == b; });
}

bool starts_with_letters(std::string_view text, std::string_view lower_prefix) {
  return text.size() >= lower_prefix.size() &&
         same_letters(text.substr(0, lower_prefix.size()), lower_prefix);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The digits at the start of `text`, taken off it.
std::string_view take_digits(std::string_view* text) {
  std::size_t count = 0;
  while (count < text->size() && is_digit((*text)[count])) ++count;
  const std::string_view digits = text->substr(0, count);
  text->remove_prefix(count);
  return digits;
}

// Expects digits only, and no more than 18 of them, which a std::int64_t can hold. The callers
// check the length first.
std::int64_t number_of(std::string_view digits) {
  std::int64_t number = 0;
  for (const char digit : digits) number = number * 10 + (digit - '0');
  return number;
}

// The first size of [bytes, ...) a file can have, capped at largest_size.
std::int64_t whole_bytes_from(double bytes) {
  // Files have whole bytes, so a bound between two moves up: 1.6 MiB is 1677721.6 bytes and
  // becomes 1677722.
  const double whole = std::ceil(bytes);
  // Compared while still a double, because converting one too large for std::int64_t is undefined.
  return whole >= static_cast<double>(largest_size) ? largest_size
                                                    : static_cast<std::int64_t>(whole);
}

// A size as its last digit's step: "1mb" is [1 MiB, 2 MiB), "1.5mb"
// [1.5 MiB, 1.6 MiB). Null when `text` is no size.
std::optional<stretch> read_size(std::string_view text) {
  const std::string_view whole = take_digits(&text);
  std::string_view fraction;
  if (!text.empty() && text.front() == '.') {
    text.remove_prefix(1);
    fraction = take_digits(&text);
    if (fraction.empty()) return std::nullopt;
  }
  // The limit covers both parts, as their digits are joined into one number below. A size needs a
  // digit before its point, so ".5mb" is refused.
  if (whole.empty() || whole.size() + fraction.size() > 18) return std::nullopt;
  double unit = 0;
  if (text.empty() || same_letters(text, "b")) {
    unit = 1;
  } else if (same_letters(text, "kb")) {
    unit = 1024.0;
  } else if (same_letters(text, "mb")) {
    unit = 1024.0 * 1024;
  } else if (same_letters(text, "gb")) {
    unit = 1024.0 * 1024 * 1024;
  } else {
    return std::nullopt;
  }
  // The value in steps of its last digit: 1.5mb is 15 steps of 0.1 MiB.
  std::int64_t steps = number_of(whole);
  for (const char digit : fraction) steps = steps * 10 + (digit - '0');
  const double digits = static_cast<double>(steps);
  const double step = unit / std::pow(10.0, static_cast<double>(fraction.size()));
  // For "1.5mb" the step is 104857.6 bytes: 15 steps give 1572864 and 16 give 1677722 after
  // rounding up. A plain "10" gives [10, 11), exactly ten bytes.
  const std::int64_t from = whole_bytes_from(digits * step);
  const std::int64_t to = whole_bytes_from((digits + 1) * step);
  // An end that reached the cap becomes no_end, so the stretch stays open above.
  return stretch{from, to == largest_size ? no_end : to};
}

// Each midnight is converted on its own, so a day on which the clocks change need not be 24 hours
// long.
std::int64_t ticks_at_local_midnight(std::int64_t days, const local_clock& clock) {
  return utc_from_local(days * 86400, clock.utc_offset) * ticks_per_second;
}

// The local days [first, end) as a stretch of time.
stretch local_days(std::int64_t first, std::int64_t end, const local_clock& clock) {
  return stretch{ticks_at_local_midnight(first, clock), ticks_at_local_midnight(end, clock)};
}

std::int64_t local_today(const local_clock& clock) {
  const std::int64_t now = seconds_of_ticks(clock.now);
  const std::int64_t local = now + clock.utc_offset(now);
  // Division cuts toward zero, so negative times are shifted first: -1 becomes -86400 / 86400, day
  // -1, where plain division would give day 0.
  return local >= 0 ? local / 86400 : (local - 86399) / 86400;
}

// A date as its stretch of local time. Null when `text` is no date.
std::optional<stretch> read_date(std::string_view text, const local_clock& clock) {
  if (same_letters(text, "today") || same_letters(text, "yesterday") ||
      same_letters(text, "week")) {
    const std::int64_t today = local_today(clock);
    if (same_letters(text, "today")) return local_days(today, today + 1, clock);
    if (same_letters(text, "yesterday")) return local_days(today - 1, today, clock);
    // Today and the six days before it: if today is day 100, the stretch covers days 94 to 100.
    return local_days(today - 6, today + 1, clock);
  }
  const std::string_view year = take_digits(&text);
  if (year.size() != 4) return std::nullopt;
  civil_date start{static_cast<int>(number_of(year)), 1, 1};
  // Where the text ends decides how long the stretch is: "2024" is a year, "2024-3" a month and
  // "2024-03-05" a day.
  if (text.empty()) {
    return local_days(days_from_civil(start), days_from_civil({start.year + 1, 1, 1}), clock);
  }
  if (text.front() != '-') return std::nullopt;
  text.remove_prefix(1);
  const std::string_view month = take_digits(&text);
  if (month.empty() || month.size() > 2) return std::nullopt;
  start.month = static_cast<int>(number_of(month));
  if (start.month < 1 || start.month > 12) return std::nullopt;
  if (text.empty()) {
    // December's end is the first of January in the next year, as there is no month 13.
    const civil_date next = start.month == 12 ? civil_date{start.year + 1, 1, 1}
                                              : civil_date{start.year, start.month + 1, 1};
    return local_days(days_from_civil(start), days_from_civil(next), clock);
  }
  if (text.front() != '-') return std::nullopt;
  text.remove_prefix(1);
  const std::string_view day = take_digits(&text);
  if (day.empty() || day.size() > 2 || !text.empty()) return std::nullopt;
  start.day = static_cast<int>(number_of(day));
  // The month was checked above, so days_in_month() gets one from 1 to 12.
  if (start.day < 1 || start.day > days_in_month(start.year, start.month)) return std::nullopt;
  const std::int64_t first = days_from_civil(start);
  return local_days(first, first + 1, clock);
}

// Reads "V", ">V", ">=V", "<V", "<=V" or "A..B" with `read_value`, which
// gives a value's stretch; `lowest` is where a stretch below a value starts.
template <typename ReadValue>
std::optional<stretch> read_comparison(std::string_view text, std::int64_t lowest,
                                       const ReadValue& read_value) {
  // Looked for before any sign, so ">1kb..4kb" is refused: ">1kb" is no value to `read_value`. One
  // point is not enough to match, which leaves "1.5mb" whole.
  const std::size_t dots = text.find("..");
  if (dots != std::string_view::npos) {
    const std::optional<stretch> first = read_value(text.substr(0, dots));
    const std::optional<stretch> last = read_value(text.substr(dots + 2));
    if (!first || !last) return std::nullopt;
    // Takes in the whole of the last value: "1kb..4kb" is [1024, 5120). The ends are not put in
    // order, so "4kb..1kb" gives a `to` below its `from`.
    return stretch{first->from, last->to};
  }
  const bool above = !text.empty() && text.front() == '>';
  const bool below = !text.empty() && text.front() == '<';
  if (above || below) text.remove_prefix(1);
  const bool or_equal = (above || below) && !text.empty() && text.front() == '=';
  if (or_equal) text.remove_prefix(1);
  const std::optional<stretch> value = read_value(text);
  if (!value) return std::nullopt;
  // A value is a stretch, so "above" starts where it ends: ">1mb" starts at 2 MiB, ">=1mb" at 1
  // MiB.
  if (above) return stretch{or_equal ? value->from : value->to, no_end};
  // The other way round: "<1mb" ends at 1 MiB, while "<=1mb" takes in the value's own stretch and
  // ends at 2 MiB.
  if (below) return stretch{lowest, or_equal ? value->to : value->from};
  return value;
}

parsed_filter refused(std::string_view word, const char* what) {
  parsed_filter parsed;
  parsed.error = "'" + std::string(word) + "' is not " + what;
  return parsed;
}

}  // namespace

// Keeps what both filters allow. Limits that `other` lacks are passed over, so `has_size_` and
// `has_date_` are not set for a limit that no word gave.
void entry_filter::narrow(const entry_filter& other) {
  kinds_ &= other.kinds_;
  if (other.has_size_) keep_sizes(other.size_from_, other.size_to_);
  if (other.has_date_) keep_times(other.time_from_, other.time_to_);
}

// Repeated limits overlap: [1 MiB, no end) and then [0, 4 MiB) leave [1 MiB, 4 MiB). Limits that
// don't meet leave a start at or past the end.
void entry_filter::keep_sizes(std::uint64_t from, std::uint64_t to) {
  has_size_ = true;
  size_from_ = std::max(size_from_, from);
  size_to_ = std::min(size_to_, to);
}

void entry_filter::keep_times(std::int64_t from, std::int64_t to) {
  has_date_ = true;
  time_from_ = std::max(time_from_, from);
  time_to_ = std::min(time_to_, to);
}

// Tests for the same four prefixes that parse_filter() reads, so a new kind of filter must be
// added to both.
bool is_filter_word(std::string_view word) {
  return starts_with_letters(word, "size:") || starts_with_letters(word, "date:") ||
         starts_with_letters(word, "file:") || starts_with_letters(word, "folder:");
}

parsed_filter parse_filter(std::string_view word, const local_clock& clock) {
  parsed_filter parsed;
  if (starts_with_letters(word, "file:") || starts_with_letters(word, "folder:")) {
    const bool files = starts_with_letters(word, "file:");
    if (files) {
      parsed.filter.keep_files_only();
    } else {
      parsed.filter.keep_folders_only();
    }
    // Skips the prefix, 5 letters for "file:" and 7 for "folder:". The rest is kept as typed, so
    // "file:Report" leaves "Report", and "file:" alone leaves empty text.
    parsed.text = std::string(word.substr(files ? 5 : 7));
    return parsed;
  }
  if (starts_with_letters(word, "size:")) {
    const std::optional<stretch> sizes = read_comparison(word.substr(5), 0, read_size);
    if (!sizes) return refused(word, "a size, such as size:>10mb, size:<1.5gb or size:1kb..4kb");
    // Size bounds are unsigned in the filter, so the signed no_end must be widened or it would
    // become an ordinary limit.
    const auto as_size = [](std::int64_t bound) {
      return bound == no_end ? std::numeric_limits<std::uint64_t>::max()
                             : static_cast<std::uint64_t>(bound);
    };
    parsed.filter.keep_sizes(as_size(sizes->from), as_size(sizes->to));
    return parsed;
  }
  if (starts_with_letters(word, "date:")) {
    // Binds the clock so that read_comparison() can call it with text alone, as it does
    // read_size().
    const auto read_local_date = [&clock](std::string_view text) { return read_date(text, clock); };
    const std::optional<stretch> times =
        read_comparison(word.substr(5), std::numeric_limits<std::int64_t>::min(), read_local_date);
    if (!times) {
      return refused(word, "a date, such as date:2024, date:>=2024-03, date:today or date:week");
    }
    parsed.filter.keep_times(times->from, times->to);
    return parsed;
  }
  // Reached by words for which is_filter_word() is false.
  return refused(word, "a filter: size:, date:, file: or folder:");
}

}  // namespace engine
