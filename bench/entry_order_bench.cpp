// The orders of entries timed on a real path list: every line sorted by
// name, size and date, each way, with made-up details (the same for the
// same line). Prints the fastest of a few rounds of each.
//
// Usage: entry_order_bench FILE   (one path per line, as file.txt)
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/entry_order.h"

namespace {

constexpr int rounds = 3;

// The views point into the text given to lines_of, so that text must outlive these.
struct line_fields {
  std::string_view name;
  std::string_view path;
  engine::entry_details details;
};

// Splits at line feeds: a blank line still gets an entry, a last line without a break counts, and
// a final break adds none.
std::vector<line_fields> lines_of(const std::string& text) {
  std::vector<line_fields> lines;
  std::uint64_t hash = 1;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view path(text.data() + at, end - at);
    const std::size_t slash = path.rfind('\\');
    // Wraps modulo 2^64 and depends only on the line's position, so every run sorts the same
    // details.
    hash = hash * 6364136223846793005ull + 1442695040888963407ull;
    // The size stays below 2^32. The shift by 8 leaves 56 bits, so the signed time is never
    // negative. The last flag is false for one line in every 256.
    const engine::entry_details details{(hash >> 20) % (1ull << 32),
                                        static_cast<std::int64_t>(hash >> 8) % (1ll << 53), false,
                                        (hash & 0xFF) != 0};
    // For "C:\a\b.txt" the last backslash is at 4, so the name is "b.txt"; without a backslash the
    // whole line is the name.
    lines.push_back(
        {slash == std::string_view::npos ? path : path.substr(slash + 1), path, details});
    at = end + 1;
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: entry_order_bench FILE\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration. A file that
  // cannot be opened gives an empty text and zero lines.
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::vector<line_fields> lines = lines_of(text);
  engine::entry_fields fields;
  fields.name = [&lines](std::size_t line) { return lines[line].name; };
  fields.path = [&lines](std::size_t line) { return lines[line].path; };
  fields.details = [&lines](std::size_t line) { return lines[line].details; };

  const struct {
    const char* name;
    engine::order_by by;
  } orders[] = {{"name", engine::order_by::name},
                {"size", engine::order_by::size},
                {"date", engine::order_by::date}};
  std::size_t check = 0;
  for (const auto& order : orders) {
    for (const bool reversed : {false, true}) {
      double best = 1e9;
      for (int round = 0; round < rounds; ++round) {
        // Each round starts again from list order, outside the timed span, so no round sorts what
        // an earlier one already ordered.
        std::vector<std::size_t> sorted(lines.size());
        for (std::size_t i = 0; i < sorted.size(); ++i) sorted[i] = i;
        const auto start = std::chrono::steady_clock::now();
        engine::sort_lines(&sorted, engine::entry_order{order.by, reversed}, fields);
        // The minimum is kept because other work on the machine can only lengthen a round.
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        check += sorted.empty() ? 0 : sorted.front();
      }
      std::printf("%zu lines by %s%s: %.3f s\n", lines.size(), order.name,
                  reversed ? " reversed" : "", best);
    }
  }
  return check == 1;  // keeps the sorts from being optimised away
}
