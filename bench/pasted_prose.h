// A long text of ordinary words, as a user might paste into the finder's
// query: common English words, the commonest far more often than the rest,
// so that most words repeat many times. The same size gives the same bytes.
#ifndef BENCH_PASTED_PROSE_H_
#define BENCH_PASTED_PROSE_H_

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

namespace bench {

// `size` bytes of words separated by single spaces, the last one possibly cut.
// Example: pasted_prose(20) => "notes when when budg"
inline std::string pasted_prose(std::size_t size) {
  static const char* const words[] = {
      "the",       "of",       "and",      "to",       "in",      "a",        "is",
      "that",      "for",      "it",       "as",       "was",     "with",     "be",
      "by",        "on",       "not",      "this",     "are",     "or",       "from",
      "at",        "which",    "but",      "have",     "an",      "had",      "they",
      "you",       "were",     "their",    "one",      "all",     "we",       "can",
      "has",       "there",    "been",     "if",       "more",    "when",     "will",
      "would",     "who",      "so",       "no",       "report",  "budget",   "plan",
      "project",   "meeting",  "notes",    "draft",    "final",   "review",   "contract",
      "photo",     "music",    "letter",   "invoice",  "summary", "schedule", "table",
      "offer",     "holiday",  "customer", "payment",  "quarter", "annual",   "presentation",
      "agreement", "proposal", "minutes",  "template", "backup",  "archive",  "January",
      "February",  "March",    "April",    "Monday",   "Friday",  "office",   "school",
      "family",    "garden",   "kitchen",  "travel",   "house",   "water",    "light"};
  constexpr std::uint32_t count = static_cast<std::uint32_t>(std::size(words));
  std::uint64_t state = 1;  // splitmix64, as make_path_list draws
  const auto below = [&state](std::uint32_t bound) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<std::uint32_t>(((z >> 32) * bound) >> 32);
  };
  std::string text;
  while (text.size() < size) {
    // The smaller of two draws: the first words come far more often.
    const std::uint32_t first = below(count), second = below(count);
    if (!text.empty()) text += ' ';
    text += words[first < second ? first : second];
  }
  text.resize(size);
  return text;
}

}  // namespace bench

#endif  // BENCH_PASTED_PROSE_H_
