#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "toolkit/text.h"

namespace {

using toolkit::match_list;
using toolkit::owned_text;
using toolkit::string_list;
using toolkit::text_range;

// Records that own buffers must not be copied by accident (a copy would free
// the same buffers twice); moving is allowed.
static_assert(!std::is_copy_constructible_v<match_list> && !std::is_copy_assignable_v<match_list>);
static_assert(!std::is_copy_constructible_v<owned_text> && !std::is_copy_assignable_v<owned_text>);
static_assert(!std::is_copy_constructible_v<string_list> &&
              !std::is_copy_assignable_v<string_list>);
static_assert(std::is_nothrow_move_constructible_v<match_list> &&
              std::is_nothrow_move_constructible_v<owned_text> &&
              std::is_nothrow_move_constructible_v<string_list>);

std::vector<int> positions_of(const match_list& list) {
  return std::vector<int>(list.positions, list.positions + list.count);
}

std::vector<std::string> pieces_of(const string_list& list) {
  std::vector<std::string> pieces;
  for (int i = 0; i < list.count; ++i) pieces.emplace_back(list.items[i].get());
  return pieces;
}

enum class Walk { forward, plain, backward };

bool collect(Walk walk, const char* text, const char* pattern, match_list* list) {
  switch (walk) {
    case Walk::forward:
      return toolkit::collect_matches_forward(text, pattern, list);
    case Walk::plain:
      return toolkit::collect_matches(text, pattern, list);
    case Walk::backward:
      return toolkit::collect_matches_backward(text, pattern, list);
  }
  return false;
}

TEST(CollectMatches, CollectsEveryOccurrenceInWalkOrderWithCopies) {
  struct Case {
    Walk walk;
    const char* text;
    const char* pattern;
    std::vector<int> positions;
  } cases[] = {
      // Forward: ascending, overlapping occurrences each count.
      {Walk::forward, "aaaa", "aa", {0, 1, 2}},
      {Walk::forward, "abcabc", "bc", {1, 4}},
      {Walk::forward, "abc", "abc", {0}},
      {Walk::plain, "aaaa", "aa", {0, 1, 2}},
      {Walk::plain, "abcabc", "abc", {0, 3}},
      // Forward without an occurrence: absent, an occurrence running past the
      // end, the empty text, and the empty pattern (it occurs only at n).
      {Walk::forward, "abc", "x", {}},
      {Walk::forward, "xxa", "abc", {}},
      {Walk::forward, "", "a", {}},
      {Walk::forward, "abc", "", {}},
      {Walk::plain, "", "", {}},
      // Backward: descending, and position 0 is never examined.
      {Walk::backward, "abcabc", "bc", {4, 1}},
      {Walk::backward, "abca", "a", {3}},
      {Walk::backward, "aaaa", "aa", {2, 1}},
      {Walk::backward, "abc", "abc", {}},
      // Backward with the empty pattern: only position n, and nothing in the
      // empty text.
      {Walk::backward, "abc", "", {3}},
      {Walk::backward, "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "walk " << static_cast<int>(c.walk) << " text '" << c.text
                                      << "' pattern '" << c.pattern << "'");
    match_list list;
    const bool expected = !c.positions.empty();
    EXPECT_EQ(collect(c.walk, c.text, c.pattern, &list), expected);
    EXPECT_EQ(list.found, expected);
    EXPECT_EQ(list.get_count(), static_cast<int>(c.positions.size()));
    EXPECT_EQ(positions_of(list), c.positions);
    // The copies are stored whether or not anything was found, and are the
    // list's own buffers.
    ASSERT_NE(list.text_copy, nullptr);
    ASSERT_NE(list.pattern_copy, nullptr);
    EXPECT_STREQ(list.text_copy, c.text);
    EXPECT_STREQ(list.pattern_copy, c.pattern);
    EXPECT_NE(list.text_copy, c.text);
    EXPECT_NE(list.pattern_copy, c.pattern);
  }
}

TEST(CollectMatches, RefillingAListReplacesWhatItHeld) {
  match_list list;
  ASSERT_TRUE(toolkit::collect_matches_forward("aaaa", "aa", &list));
  // A second walk into the same list releases the first one's buffers
  // (checked for leaks under the sanitizer build) and leaves only its own.
  EXPECT_FALSE(toolkit::collect_matches_backward("xyz", "q", &list));
  EXPECT_EQ(list.get_count(), 0);
  EXPECT_FALSE(list.found);
  EXPECT_STREQ(list.text_copy, "xyz");
  EXPECT_STREQ(list.pattern_copy, "q");

  EXPECT_TRUE(toolkit::collect_matches("a.b.", ".", &list));
  EXPECT_EQ(positions_of(list), (std::vector<int>{1, 3}));
  EXPECT_TRUE(list.found);
}

TEST(MatchList, MovingHandsTheBuffersOver) {
  match_list source;
  toolkit::collect_matches_forward("abab", "ab", &source);
  const int* positions = source.positions;

  match_list moved(std::move(source));
  EXPECT_EQ(moved.positions, positions);
  EXPECT_EQ(positions_of(moved), (std::vector<int>{0, 2}));
  EXPECT_STREQ(moved.text_copy, "abab");
  EXPECT_TRUE(moved.found);
  EXPECT_EQ(source.positions, nullptr);
  EXPECT_EQ(source.text_copy, nullptr);
  EXPECT_EQ(source.pattern_copy, nullptr);
  EXPECT_EQ(source.get_count(), 0);
  EXPECT_FALSE(source.found);

  // Assigning over a filled list releases what it held.
  match_list target;
  toolkit::collect_matches_forward("xx", "x", &target);
  target = std::move(moved);
  EXPECT_EQ(positions_of(target), (std::vector<int>{0, 2}));
  EXPECT_STREQ(target.pattern_copy, "ab");
}

TEST(FindRange, SetsTheOccurrenceBoundsOrZeroZero) {
  const int first = -2;  // marks a row for find_first_range
  struct Case {
    int pos;
    const char* text;
    const char* pattern;
    int result;
    int start;
    int end;
  } cases[] = {
      // Found: (i, i+m), from position 0 on.
      {first, "abcabc", "bc", 1, 1, 3},
      {first, "abc", "abc", 1, 0, 3},
      {-1, "abcabc", "bc", 1, 1, 3},
      {1, "abcabc", "bc", 1, 4, 6},
      {0, "aaa", "aa", 1, 1, 3},
      // Not found: (0, 0) whatever the range held.
      {4, "abcabc", "bc", 0, 0, 0},
      {first, "xxa", "abc", 0, 0, 0},
      {first, "abc", "", 0, 0, 0},
      {-1, "abc", "", 0, 0, 0},
      {first, "", "a", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "pos " << c.pos << " text '" << c.text << "' pattern '" << c.pattern << "'");
    text_range range;
    range.set_bounds(7, 9);
    const int result = c.pos == first ? toolkit::find_first_range(c.text, c.pattern, &range)
                                      : toolkit::find_next_range(c.pos, c.text, c.pattern, &range);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(range.get_start(), c.start);
    EXPECT_EQ(range.get_end(), c.end);
  }
}

TEST(CopyByBounds, SelectorOneTakesTheStartAnyOtherTheEnd) {
  const char* text = "hello world";
  text_range hello;
  hello.set_bounds(0, 5);
  text_range world;
  world.set_bounds(6, 11);
  char out[16];

  struct BeforeOrFrom {
    bool before;
    const text_range* range;
    int selector;
    const char* expected;
  } single[] = {
      // copy_before_bound: the first `bound` characters.
      {true, &hello, 0, "hello"},
      {true, &hello, 1, ""},
      {true, &world, 1, "hello "},
      {true, &world, -1, "hello world"},
      // copy_from_bound: from `bound` to the end.
      {false, &world, 1, "world"},
      {false, &world, 2, ""},
      {false, &hello, 1, "hello world"},
      {false, &hello, 0, " world"},
  };
  for (const BeforeOrFrom& c : single) {
    SCOPED_TRACE(::testing::Message() << (c.before ? "before" : "from") << " (" << c.range->start
                                      << ", " << c.range->end << ") selector " << c.selector);
    if (c.before) {
      toolkit::copy_before_bound(text, out, c.range, c.selector);
    } else {
      toolkit::copy_from_bound(text, out, c.range, c.selector);
    }
    EXPECT_STREQ(out, c.expected);
  }

  struct Between {
    const text_range* range1;
    int selector1;
    const text_range* range2;
    int selector2;
    const char* expected;
  } between[] = {
      // The gap between the two words, the words themselves, and both.
      {&hello, 2, &world, 1, " "},
      {&hello, 1, &hello, 0, "hello"},
      {&world, 1, &world, 7, "world"},
      {&hello, 1, &world, 0, "hello world"},
      // A first bound not below the second gives the empty text.
      {&world, 1, &hello, 0, ""},
      {&hello, 0, &hello, 0, ""},
  };
  for (const Between& c : between) {
    SCOPED_TRACE(::testing::Message() << "(" << c.range1->start << ", " << c.range1->end
                                      << ") selector " << c.selector1 << " to (" << c.range2->start
                                      << ", " << c.range2->end << ") selector " << c.selector2);
    toolkit::copy_between_bounds(text, out, c.range1, c.selector1, c.range2, c.selector2);
    EXPECT_STREQ(out, c.expected);
  }
}

TEST(SplitText, CutsAtEveryOccurrenceAndJoinsBackToTheText) {
  struct Case {
    const char* text;
    const char* pattern;
    std::vector<std::string> pieces;
  } cases[] = {
      // The pattern stays at the head of every piece after the first.
      {"a,b,c", ",", {"a", ",b", ",c"}},
      {"a::b::c", "::", {"a", "::b", "::c"}},
      // A text that begins with the pattern gives an empty first piece; one
      // that ends with it gives the bare pattern last.
      {",a", ",", {"", ",a"}},
      {"ab,", ",", {"ab", ","}},
      {"abc", "abc", {"", "abc"}},
      {",,", ",", {"", ",", ","}},
      // Overlapping occurrences: every start is a cut.
      {"aaa", "aa", {"", "a", "aa"}},
      {"xaaaay", "aa", {"x", "a", "a", "aay"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "text '" << c.text << "' pattern '" << c.pattern << "'");
    string_list list;
    toolkit::split_text(c.text, c.pattern, &list);
    EXPECT_EQ(list.count, toolkit::count_occurrences(c.text, c.pattern) + 1);
    EXPECT_EQ(pieces_of(list), c.pieces);
    std::string joined;
    for (const std::string& piece : pieces_of(list)) joined += piece;
    EXPECT_EQ(joined, c.text);
  }
}

TEST(SplitText, WithoutAnOccurrenceLeavesTheListAsItWas) {
  const char* absent[][2] = {{"abc", "x"}, {"abc", ""}, {"", "x"}, {"", ""}, {"ab", "abc"}};
  string_list list;
  toolkit::split_text("1-2", "-", &list);
  const owned_text* items = list.items;
  for (const auto& row : absent) {
    SCOPED_TRACE(::testing::Message() << "text '" << row[0] << "' pattern '" << row[1] << "'");
    toolkit::split_text(row[0], row[1], &list);
    EXPECT_EQ(list.items, items);
    EXPECT_EQ(pieces_of(list), (std::vector<std::string>{"1", "-2"}));
  }

  string_list empty;
  toolkit::split_text("abc", "x", &empty);
  EXPECT_EQ(empty.count, 0);
  EXPECT_EQ(empty.items, nullptr);
}

TEST(SplitText, SplittingIntoAFilledListReplacesItsItems) {
  string_list list;
  toolkit::split_text("a,b,c,d", ",", &list);
  ASSERT_EQ(list.count, 4);
  // The old items and their buffers are released (leak-checked under the
  // sanitizer build); only the new pieces remain.
  toolkit::split_text("x|y", "|", &list);
  EXPECT_EQ(pieces_of(list), (std::vector<std::string>{"x", "|y"}));
}

TEST(OwnedText, ConstructionsAndOperations) {
  char source[] = "piece";
  owned_text copy(source);
  source[0] = 'P';
  EXPECT_STREQ(copy.get(), "piece") << "a copy, not the caller's buffer";

  // Empty, with room for the text: every piece of it fits.
  owned_text room = owned_text::with_room_for("piece");
  EXPECT_STREQ(room.get(), "");
  toolkit::copy_text(room.get(), "piece");
  EXPECT_STREQ(room.get(), "piece");

  // clear() empties the text in place and keeps the buffer.
  char* buffer = room.get();
  room.clear();
  EXPECT_EQ(room.get(), buffer);
  EXPECT_STREQ(room.get(), "");

  // An item that holds no buffer: clear() is harmless, assign() gives it one.
  owned_text item;
  EXPECT_EQ(item.get(), nullptr);
  item.clear();
  item.assign("ab");
  EXPECT_STREQ(item.get(), "ab");
  // Assigning again, even from its own text, replaces the buffer safely.
  item.assign(item.get());
  EXPECT_STREQ(item.get(), "ab");
  item.assign("longer text");
  EXPECT_STREQ(item.get(), "longer text");

  owned_text moved(std::move(item));
  EXPECT_STREQ(moved.get(), "longer text");
  EXPECT_EQ(item.get(), nullptr);
  moved = std::move(copy);
  EXPECT_STREQ(moved.get(), "piece");
  EXPECT_EQ(copy.get(), nullptr);
}

TEST(StringList, AllocateGivesEmptyItemsAndReplacesOldOnes) {
  string_list list;
  list.allocate(3);
  ASSERT_EQ(list.count, 3);
  for (int i = 0; i < list.count; ++i) EXPECT_EQ(list.items[i].get(), nullptr) << "item " << i;
  list.items[0].assign("first");
  list.items[2].assign("third");

  list.allocate(0);
  EXPECT_EQ(list.count, 0);

  list.allocate(1);
  list.items[0].assign("kept");
  string_list moved(std::move(list));
  EXPECT_EQ(moved.count, 1);
  EXPECT_STREQ(moved.items[0].get(), "kept");
  EXPECT_EQ(list.items, nullptr);
  EXPECT_EQ(list.count, 0);
}

}  // namespace
