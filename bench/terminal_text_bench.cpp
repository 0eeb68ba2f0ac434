// The pass that makes the searcher's output safe for a terminal, timed on a
// real result list: each 1 MiB piece checked as write_standard_output
// checks it on a terminal, against copying the same pieces (what the output
// costs at the least). Prints the fastest of a few rounds of each.
//
// Usage: terminal_text_bench FILE [unicode]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/output.h"
#include "console/terminal_text.h"

namespace {

constexpr int rounds = 7;

template <typename Pass>
double fastest_seconds(const std::string& text, Pass pass) {
  double best = 1e9;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t at = 0; at < text.size(); at += engine::default_piece_size) {
      pass(text.data() + at, std::min(engine::default_piece_size, text.size() - at));
    }
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: terminal_text_bench FILE [unicode]\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const bool unicode = argc > 2 && std::strcmp(argv[2], "unicode") == 0;
  std::size_t unchanged = 0;
  const double check = fastest_seconds(text, [&](const char* data, std::size_t size) {
    unchanged += console::terminal_lines_unchanged(std::string_view(data, size), unicode);
  });
  std::vector<char> copy(engine::default_piece_size);
  const double copied = fastest_seconds(
      text, [&](const char* data, std::size_t size) { std::memcpy(copy.data(), data, size); });
  const double megabytes = static_cast<double>(text.size()) / 1e6;
  std::printf(
      "%.0f MB, %s: check %.3f s (%.0f MB/s), copy %.3f s (%.0f MB/s), %zu pieces unchanged\n",
      megabytes, unicode ? "unicode" : "8-bit", check, megabytes / check, copied,
      megabytes / copied, unchanged / rounds);
  return copy[0] == 1;  // keeps the copies from being optimised away
}
