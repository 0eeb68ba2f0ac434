// Entries put in order by name, size and date, ties in the order given,
// against a plain stable sort on a larger random list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/entry_order.h"

namespace {

using engine::entry_details;
using engine::order_by;

// Owns the strings that the views handed out by fields_of() point into.
struct model_line {
  std::string name;
  std::string path;
  entry_details details;
};

// The callbacks refer to the list instead of copying it, so it must outlive the returned fields
// and stay unchanged while they are in use. The explicit string_view return type matters: without
// it the lambda would return a temporary string and the view made from it would dangle.
engine::entry_fields fields_of(const std::vector<model_line>& lines) {
  engine::entry_fields fields;
  fields.name = [&lines](std::size_t line) -> std::string_view { return lines[line].name; };
  fields.path = [&lines](std::size_t line) -> std::string_view { return lines[line].path; };
  fields.details = [&lines](std::size_t line) { return lines[line].details; };
  return fields;
}

entry_details sized(std::uint64_t size, std::int64_t time) {
  return entry_details{size, time, false, true};
}

// Lines 0..7: names that differ in case only, share a long beginning, are
// empty; sizes and dates that tie; two lines without details.
const std::vector<model_line>& small_list() {
  // Static, because the callbacks keep a reference to this list. Line numbers in the expected
  // orders are positions here, so new lines belong at the end.
  static const std::vector<model_line> lines = {
      {"b.txt", "C:\\x\\b.txt", sized(5, 300)},
      {"A.txt", "C:\\y\\A.txt", sized(9, 100)},
      {"a.txt", "C:\\x\\a.txt", entry_details{}},
      {"B.TXT", "C:\\X\\B.TXT", sized(5, 300)},
      {"longname_prefix_2", "C:\\l2", sized(9, -50)},
      {"longname_prefix_1", "C:\\l1", entry_details{0, 0, true, false}},
      {"", "C:\\x\\", entry_details{1000, 300, true, true}},
      {"longname_prefix_1", "C:\\l1", sized(0, 100)},
  };
  return lines;
}

// Sorts a copy of the line numbers; the model lines themselves never move. The numbers may be a
// part of the list in any order.
std::vector<std::size_t> sorted(std::vector<std::size_t> lines, order_by by, bool reversed) {
  engine::sort_lines(&lines, engine::entry_order{by, reversed}, fields_of(small_list()));
  return lines;
}

using order = std::vector<std::size_t>;

// Equal names fall back to the path: a.txt in C:\x comes before A.txt in C:\y, giving 2, 1.
// Reversing turns the keys round but not the ties, so 0, 3 and 5, 7 keep their order both ways.
// The last case shows that ties follow the order passed in, not the line number.
TEST(EntryOrder, SortsByNameThenPathIgnoringCaseTiesInTheirOrder) {
  const order all = {0, 1, 2, 3, 4, 5, 6, 7};
  // b.txt (C:\x) and B.TXT (C:\X) tie: list order.
  EXPECT_EQ(sorted(all, order_by::name, false), (order{6, 2, 1, 0, 3, 5, 7, 4}));
  EXPECT_EQ(sorted(all, order_by::name, true), (order{4, 5, 7, 0, 3, 1, 2, 6}));
  EXPECT_EQ(sorted({7, 3, 5, 0}, order_by::name, false), (order{3, 0, 7, 5}));
}

TEST(EntryOrder, SortsBySizeOrDateUnknownLast) {
  const order all = {0, 1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(sorted(all, order_by::size, false), (order{6, 1, 4, 0, 3, 7, 2, 5}));
  EXPECT_EQ(sorted(all, order_by::size, true), (order{7, 0, 3, 1, 4, 6, 2, 5}));
  EXPECT_EQ(sorted(all, order_by::date, false), (order{0, 3, 6, 1, 7, 4, 2, 5}));
  EXPECT_EQ(sorted(all, order_by::date, true), (order{4, 1, 7, 0, 3, 6, 2, 5}));
  EXPECT_EQ(sorted({5, 3, 2, 0}, order_by::size, false), (order{3, 0, 5, 2}));
}

// No key is compared: reversing 3, 1, 2 gives 2, 1, 3, the passed order read backwards.
TEST(EntryOrder, ListOrderLeavesTheLinesOrTurnsThemAround) {
  EXPECT_EQ(sorted({3, 1, 2}, order_by::list, false), (order{3, 1, 2}));
  EXPECT_EQ(sorted({3, 1, 2}, order_by::list, true), (order{2, 1, 3}));
  EXPECT_EQ(sorted({}, order_by::name, false), order{});
}

// A plain comparison of the model: A-Z folded, bytes else.
std::string folded(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) {
    // Bytes outside A-Z stay as they are, whatever the locale.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

TEST(EntryOrder, AgreesWithAPlainStableSortOnARandomList) {
  // A fixed seed, so that a failure can be repeated.
  std::mt19937 random(17);
  // Few letters and long shared beginnings, so that keys tie often.
  const std::string letters = "aAbB_\xC3\xA9";
  // More lines than one run sorts by comparing, so the radix passes run.
  std::vector<model_line> lines(70000);
  for (model_line& line : lines) {
    line.name = std::string(random() % 3 == 0 ? "same_beginning_" : "");
    const std::size_t length = random() % 6;
    // Picks single bytes, so the two bytes of the accented letter can appear apart and names need
    // not be valid UTF-8.
    for (std::size_t i = 0; i < length; ++i) line.name += letters[random() % letters.size()];
    line.path = "C:\\" + std::string(1, letters[random() % 4]) + "\\" + line.name;
    const bool known = random() % 10 != 0;
    line.details = known ? sized(random() % 50, static_cast<std::int64_t>(random() % 50) - 25)
                         : entry_details{};
  }
  std::vector<std::size_t> given(lines.size());
  // 7919 shares no factor with 70000, so each line number occurs exactly once, shuffled: 0, 7919,
  // 15838 and so on, with i = 9 wrapping to 1271. Ties broken by line number instead of given
  // order would show up.
  for (std::size_t i = 0; i < given.size(); ++i) given[i] = (i * 7919) % given.size();

  for (const order_by by : {order_by::name, order_by::size, order_by::date}) {
    for (const bool reversed : {false, true}) {
      std::vector<std::size_t> expected = given;
      // Reversal swaps the operands of the comparison. Reversing the sorted result instead would
      // also turn the ties round.
      std::stable_sort(expected.begin(), expected.end(), [&](std::size_t a, std::size_t b) {
        const model_line& x = lines[a];
        const model_line& y = lines[b];
        if (by == order_by::name) {
          const auto key_x = std::make_pair(folded(x.name), folded(x.path));
          const auto key_y = std::make_pair(folded(y.name), folded(y.path));
          return reversed ? key_y < key_x : key_x < key_y;
        }
        // Decided before reversed is looked at, so unknown lines go last either way.
        if (x.details.known != y.details.known) return x.details.known;
        // Two unknown lines count as equal, which keeps their given order and the strict ordering
        // stable_sort requires.
        if (!x.details.known) return false;
        const std::int64_t value_x =
            by == order_by::size ? static_cast<std::int64_t>(x.details.size) : x.details.write_time;
        const std::int64_t value_y =
            by == order_by::size ? static_cast<std::int64_t>(y.details.size) : y.details.write_time;
        return reversed ? value_x < value_y : value_x > value_y;
      });
      std::vector<std::size_t> actual = given;
      engine::sort_lines(&actual, engine::entry_order{by, reversed}, fields_of(lines));
      EXPECT_EQ(actual, expected) << static_cast<int>(by) << " reversed " << reversed;
    }
  }
}

}  // namespace
