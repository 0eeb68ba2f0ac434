#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "toolkit/text.h"

// The generator is the platform's, so no test hard-codes a sequence: each one
// seeds it, lets the toolkit draw, then seeds it again and replays the draws
// that the rules call for with rand() itself. The draw after the toolkit's
// must then match the next replayed draw, which pins the number of draws.

namespace {

constexpr unsigned seed = 20240611u;

// The byte a value of the rules ends up as.
char low_byte(long long value) {
  return static_cast<char>(static_cast<unsigned char>(value & 0xFF));
}

// What the rules make of one draw for a bound: rand() % bound, and 0 for the
// empty range of a bound of 0.
long long reduce(int draw, int bound) { return bound == 0 ? 0 : draw % bound; }

struct bound_case {
  int bound;
  int offset;
};

const bound_case bound_cases[] = {
    // Ordinary bounds, below and above the 8 bits of a char.
    {1, 0},
    {2, 3},
    {10, 9},
    {256, 0},
    {300, 1},
    {RAND_MAX, 0},
    // Offsets that push the value past 8 bits, or below 0.
    {10, 250},
    {10, -5},
    {7, INT_MAX},
    // Negative bounds reduce by their magnitude; a bound of 0 is an empty range.
    {-10, 0},
    {INT_MIN, 2},
    {0, 0},
    {0, 65},
};

TEST(RandomChar, TakesOneDrawReducedByTheBound) {
  const int draws = 64;
  for (const bound_case& row : bound_cases) {
    std::srand(seed);
    std::vector<char> plain, offset;
    for (int i = 0; i < draws; ++i) {
      plain.push_back(toolkit::random_char(row.bound));
      offset.push_back(toolkit::random_char_offset(row.bound, row.offset));
    }
    const int next = std::rand();

    std::srand(seed);
    for (int i = 0; i < draws; ++i) {
      EXPECT_EQ(low_byte(reduce(std::rand(), row.bound)), plain[i])
          << "bound " << row.bound << " draw " << i;
      EXPECT_EQ(low_byte(reduce(std::rand(), row.bound) + row.offset), offset[i])
          << "bound " << row.bound << " offset " << row.offset << " draw " << i;
    }
    EXPECT_EQ(std::rand(), next) << "bound " << row.bound << ": one draw per character";
  }
}

TEST(RandomChar, BoundOfOneGivesTheOffsetItself) {
  std::srand(seed);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ('\0', toolkit::random_char(1));
    EXPECT_EQ('A', toolkit::random_char_offset(1, 65));
    // A bound of 0 yields the same, and never divides by zero.
    EXPECT_EQ('\0', toolkit::random_char(0));
    EXPECT_EQ('A', toolkit::random_char_offset(0, 65));
  }
}

// Replays fill_random's draws: a kind draw, then for an even one an offset
// draw, then the character's own draw.
std::vector<char> replay_fill(int bound, int count) {
  std::vector<char> bytes;
  for (int i = 0; i < count; ++i) {
    if (std::rand() % 2 == 1) {
      bytes.push_back(low_byte(reduce(std::rand(), bound)));
    } else {
      const int offset = std::rand() % 10;
      bytes.push_back(low_byte(reduce(std::rand(), bound) + offset));
    }
  }
  return bytes;
}

TEST(FillRandom, WritesExactlyCountBytesFromTheRightDraws) {
  const struct {
    int bound;
    int count;
  } cases[] = {
      // Nothing to write: nothing drawn, nothing touched.
      {10, 0},
      {10, -3},
      // A few bytes, and enough to take both kinds of draw many times.
      {10, 3},
      {1, 50},
      {256, 200},
      {300, 200},
      {-10, 50},
      {0, 50},
  };
  const char untouched = '\x5A';
  for (const auto& row : cases) {
    std::vector<char> buffer(static_cast<size_t>(row.count > 0 ? row.count : 0) + 4, untouched);
    std::srand(seed);
    toolkit::fill_random(buffer.data(), row.bound, row.count);
    const int next = std::rand();

    std::srand(seed);
    const std::vector<char> expected = replay_fill(row.bound, row.count);
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(expected[i], buffer[i]) << "bound " << row.bound << " position " << i;
    }
    EXPECT_EQ(std::rand(), next) << "bound " << row.bound << " count " << row.count;
    for (size_t i = expected.size(); i < buffer.size(); ++i) {
      EXPECT_EQ(untouched, buffer[i]) << "bound " << row.bound << " position " << i;
    }
  }
}

TEST(FillRandom, KeepsBytesInsideTheRangeOfBothKinds) {
  // Below 8 bits no byte is cut: values lie in 0..|bound|+8, or 0..9 for a
  // bound of 0. Over many bytes both kinds occur, so values that only an
  // offset reaches must turn up.
  const int bounds[] = {1, 10, 0, -10};
  for (int bound : bounds) {
    const int magnitude = bound < 0 ? -bound : bound;
    const int highest = magnitude == 0 ? 9 : magnitude + 8;
    std::vector<char> buffer(2000);
    std::srand(seed);
    toolkit::fill_random(buffer.data(), bound, static_cast<int>(buffer.size()));
    // The plain kind gives 0..magnitude-1, or 0 alone for a bound of 0.
    const int above_plain = magnitude == 0 ? 1 : magnitude;
    int offset_only = 0;
    for (char byte : buffer) {
      const int value = static_cast<unsigned char>(byte);
      EXPECT_LE(value, highest) << "bound " << bound;
      if (value >= above_plain) ++offset_only;
    }
    EXPECT_GT(offset_only, 0) << "bound " << bound;
  }
}

}  // namespace
