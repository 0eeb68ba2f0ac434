// What the fuzz targets share: the engines' files in memory, and reporting a
// difference from a model as a crash with both sides shown.
#ifndef FUZZ_FUZZ_SUPPORT_H_
#define FUZZ_FUZZ_SUPPORT_H_

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "support/bytes.h"
#include "toolkit/lines.h"

namespace fuzz_support {

using testing_support::exact_text;
using testing_support::shown;

// The fuzzer's bytes as zero-terminated fields (each text ends at a NUL, as a
// text does for the toolkit), followed by control bytes that pick positions,
// counts and options; control bytes read past the end are 0.
class fields {
 public:
  fields(const std::uint8_t* data, std::size_t size)
      : at_(reinterpret_cast<const char*>(data)), end_(at_ + size) {}

  // The next field, up to the next NUL or the end.
  std::string text() {
    const char* stop = static_cast<const char*>(std::memchr(at_, '\0', end_ - at_));
    if (stop == nullptr) stop = end_;
    std::string field(at_, stop);
    at_ = stop == end_ ? end_ : stop + 1;
    return field;
  }

  std::uint8_t byte() { return at_ == end_ ? 0 : static_cast<std::uint8_t>(*at_++); }

  int integer() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | byte();
    return static_cast<int>(value);
  }

  // A position for a text of length n: mostly -3..n+3, now and then any int,
  // the extremes included.
  int position(int n) {
    const std::uint8_t kind = byte();
    if (kind < 224) return static_cast<int>(byte() % (static_cast<unsigned>(n) + 7)) - 3;
    if (kind < 240) return integer();
    const int extremes[] = {INT_MIN, INT_MIN + 1, INT_MAX - 1, INT_MAX, -1, 0, n, n + 1};
    return extremes[kind % 8];
  }

  // A position inside 0..n.
  int inside(int n) { return static_cast<int>(byte() % (static_cast<unsigned>(n) + 1)); }

 private:
  const char* at_;
  const char* end_;
};

// A heap buffer of exactly `size` bytes, all `fill`, so that the address
// sanitizer reports any access past its end.
inline std::unique_ptr<char[]> exact_buffer(std::size_t size, char fill = '\x7f') {
  std::unique_ptr<char[]> buffer(new char[size]);
  std::memset(buffer.get(), fill, size);
  return buffer;
}

// A read-only FILE* over a copy of `bytes`.
class memory_input {
 public:
  explicit memory_input(const std::string& bytes) : bytes_(bytes) {
    file_ = fmemopen(bytes_.empty() ? nullptr : &bytes_[0], bytes_.size(), "rb");
    if (file_ == nullptr) std::abort();
  }
  ~memory_input() { std::fclose(file_); }
  memory_input(const memory_input&) = delete;
  memory_input& operator=(const memory_input&) = delete;

  std::FILE* file() const { return file_; }

 private:
  std::string bytes_;
  std::FILE* file_;
};

// Crashes, so that the fuzzer keeps the input, when `actual` differs from
// `expected`.
inline void expect_same(const char* what, const std::string& actual, const std::string& expected,
                        const std::string& input) {
  if (actual == expected) return;
  std::fprintf(stderr, "%s differs from the model\n input:    %s\n actual:   %s\n expected: %s\n",
               what, shown(input).c_str(), shown(actual).c_str(), shown(expected).c_str());
  std::abort();
}

inline void expect_equal(const char* what, long long actual, long long expected,
                         const std::string& input) {
  if (actual == expected) return;
  std::fprintf(stderr,
               "%s differs from the model\n input:    %s\n actual:   %lld\n expected: %lld\n", what,
               shown(input).c_str(), actual, expected);
  std::abort();
}

// The check a query search gets: the input is one byte choosing the block
// size (1..64), one choosing the piece size (1..256), the query line up to the
// first line feed, then the arranged list. `search(reader, query_line,
// piece_writer, piece_size)` runs the engine over the list in blocks of that
// size; its output must equal `model(query_line, list)` byte for byte.
template <typename Search, typename Model>
int check_query_search(const std::uint8_t* data, std::size_t size, Search search, Model model) {
  if (size < 2) return 0;
  const std::size_t block_size = data[0] % 64 + 1;
  const std::size_t piece_size = data[1] + std::size_t{1};
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string rest = input.substr(2);
  const std::size_t feed = rest.find('\n');
  const std::string query_line = rest.substr(0, feed);
  const std::string list = feed == std::string::npos ? std::string() : rest.substr(feed + 1);

  memory_input list_file(list);
  toolkit::block_reader reader(list_file.file(), block_size);
  std::string found;
  search(
      reader, query_line,
      [&](const char* piece, std::size_t piece_length) {
        found.append(piece, piece_length);
        return true;
      },
      piece_size);
  expect_same("the results", found, model(query_line, list), input);
  return 0;
}

}  // namespace fuzz_support

#endif  // FUZZ_FUZZ_SUPPORT_H_
