// The searcher's block scans, each width against a plain loop: every
// candidate found, in order, and no byte read outside the block (the buffers
// are exactly sized, for the address sanitizer).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "toolkit/detail/byte_scan.h"

namespace {

using toolkit::byte_pair;

// Every position in [0, last] where the pair holds, as a plain loop finds them.
std::vector<std::size_t> plain_positions(const char* block, std::size_t last,
                                         const byte_pair& pair) {
  std::vector<std::size_t> found;
  for (std::size_t p = 0; p <= last; ++p) {
    if (pair.holds_at(block + p)) found.push_back(p);
  }
  return found;
}

// Every position a scan hands to its confirm, collected by saying no to each.
template <typename Scan>
std::vector<std::size_t> scanned_positions(Scan scan, const char* block, std::size_t last,
                                           const byte_pair& pair) {
  std::vector<std::size_t> found;
  const char* stop = scan(block, block + last, pair, [&](const char* candidate) {
    found.push_back(static_cast<std::size_t>(candidate - block));
    return false;
  });
  EXPECT_EQ(stop, nullptr);
  return found;
}

TEST(ByteScan, EveryWidthFindsWhatAPlainLoopFinds) {
  std::mt19937 random(7);
  const char alphabet[] = "aAbB|\\\n.E";
  for (int round = 0; round < 3000; ++round) {
    const std::size_t size = 1 + random() % 300;
    std::unique_ptr<char[]> block(new char[size]);
    for (std::size_t i = 0; i < size; ++i) block[i] = alphabet[random() % (sizeof alphabet - 1)];
    // A letter pair folds case; a separator or a feed does not.
    const std::size_t first_offset = random() % size, second_offset = random() % size;
    const std::size_t reach = first_offset > second_offset ? first_offset : second_offset;
    const std::size_t last = size - 1 - reach;
    const bool fold_first = random() % 2, fold_second = random() % 2;
    const byte_pair pair{first_offset,
                         second_offset,
                         static_cast<char>(fold_first ? toolkit::ascii_case_bit : 0),
                         fold_first ? 'a' : '|',
                         static_cast<char>(fold_second ? toolkit::ascii_case_bit : 0),
                         fold_second ? 'b' : '\n'};
    const auto expected = plain_positions(block.get(), last, pair);
    const auto sse2 = [](auto... args) { return toolkit::find_byte_pair_sse2(args...); };
    EXPECT_EQ(scanned_positions(sse2, block.get(), last, pair), expected) << "round " << round;
#ifdef TOOLKIT_HAVE_AVX2
    if (toolkit::cpu_has_avx2()) {
      const auto avx2 = [](auto... args) { return toolkit::find_byte_pair_avx2(args...); };
      EXPECT_EQ(scanned_positions(avx2, block.get(), last, pair), expected) << "round " << round;
    }
#endif
    // The first position a confirm accepts is the answer.
    if (!expected.empty()) {
      const std::size_t wanted = expected[random() % expected.size()];
      const char* found = toolkit::find_byte_pair(
          block.get(), block.get() + last, pair,
          [&](const char* candidate) { return candidate == block.get() + wanted; });
      EXPECT_EQ(found, block.get() + wanted) << "round " << round;
    }
  }
}

// The scan for any of several pairs in one pass, each width and each count
// of pairs, against a plain loop: a position where any pair holds, once.
TEST(ByteScan, AnyOfSeveralPairsAsAPlainLoopFindsThem) {
  std::mt19937 random(13);
  const char alphabet[] = "aAbB|\n\xC5\xBF\xE2\x84\xAA";
  for (int round = 0; round < 3000; ++round) {
    const std::size_t size = 1 + random() % 300;
    std::unique_ptr<char[]> block(new char[size]);
    for (std::size_t i = 0; i < size; ++i) block[i] = alphabet[random() % (sizeof alphabet - 1)];
    const std::size_t count = 1 + random() % toolkit::max_byte_pairs;
    std::vector<byte_pair> pairs;
    std::size_t reach = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t first_offset = random() % std::min<std::size_t>(size, 8);
      const std::size_t second_offset = random() % std::min<std::size_t>(size, 8);
      reach = std::max({reach, first_offset, second_offset});
      const char fold = random() % 2 ? toolkit::ascii_case_bit : 0;
      const auto first_want = static_cast<char>(alphabet[random() % (sizeof alphabet - 1)] | fold);
      const char second_want = alphabet[random() % (sizeof alphabet - 1)];
      pairs.push_back({first_offset, second_offset, fold, first_want, 0, second_want});
    }
    if (reach >= size) continue;
    const std::size_t last = size - 1 - reach;
    std::vector<std::size_t> expected;
    for (std::size_t p = 0; p <= last; ++p) {
      if (std::any_of(pairs.begin(), pairs.end(),
                      [&](const byte_pair& pair) { return pair.holds_at(block.get() + p); })) {
        expected.push_back(p);
      }
    }
    std::vector<std::size_t> found;
    const char* stop = toolkit::find_any_byte_pair(
        block.get(), block.get() + last, pairs.data(), pairs.size(), [&](const char* candidate) {
          found.push_back(static_cast<std::size_t>(candidate - block.get()));
          return false;
        });
    EXPECT_EQ(stop, nullptr) << "round " << round;
    EXPECT_EQ(found, expected) << "round " << round << ", " << count << " pairs";
  }
}

// The forward and the backward scan of one or a few bytes, and the count of
// one, on exactly sized blocks of every length around the sixteen-byte steps.
TEST(ByteScan, FirstLastAndCountOfBytesAsAPlainLoopFindsThem) {
  std::mt19937 random(11);
  const char alphabet[] = "ab|\n\0\\";
  for (int round = 0; round < 2000; ++round) {
    const std::size_t size = random() % 70;
    std::unique_ptr<char[]> block(new char[size]);
    for (std::size_t i = 0; i < size; ++i) block[i] = alphabet[random() % (sizeof alphabet - 1)];
    const char* begin = block.get();
    const char* end = begin + size;

    const char* first_feed_or_nul = end;
    const char* first_separator_or_feed = end;
    for (const char* at = end; at > begin;) {
      --at;
      if (*at == '\n' || *at == '\0') first_feed_or_nul = at;
      if (*at == '|' || *at == '\n') first_separator_or_feed = at;
    }
    EXPECT_EQ(toolkit::find_first_of(begin, end, '\n', '\0'), first_feed_or_nul) << round;
    EXPECT_EQ(toolkit::find_first_of(begin, end, '|', '\n', '\0'),
              std::min(first_feed_or_nul, first_separator_or_feed))
        << round;

    const char* last_backslash = nullptr;
    for (const char* at = begin; at < end; ++at) {
      if (*at == '\\') last_backslash = at;
    }
    EXPECT_EQ(toolkit::find_last_byte(begin, end, '\\'), last_backslash) << round;
    EXPECT_EQ(toolkit::count_byte(begin, end, '\n'),
              static_cast<std::size_t>(std::count(begin, end, '\n')))
        << round;
  }
}

// Line feeds counted across more chunks than one byte lane can count alone,
// in sixteen- and in sixty-four-byte steps.
TEST(ByteScan, CountsBytesPastALanesLimit) {
  for (const std::size_t size : {0, 15, 16, 17, 63, 64, 65, 4080, 4081, 16320, 16321, 40000}) {
    const std::string feeds(size, '\n');
    EXPECT_EQ(toolkit::count_byte(feeds.data(), feeds.data() + size, '\n'), size);
    std::string every_third(size, 'a');
    for (std::size_t i = 0; i < size; i += 3) every_third[i] = '\n';
    EXPECT_EQ(toolkit::count_byte(every_third.data(), every_third.data() + size, '\n'),
              (size + 2) / 3);
  }
}

}  // namespace
