// The toolkit's functions that write into a caller's buffer (copies, slices,
// in-place rewrites, hexadecimal and number texts, random filler), each given
// exactly the capacity its contract names, in a heap buffer of that size, and
// each compared with a plain model.
//
// Input: text NUL second-text NUL, then control bytes (positions, bytes,
// amounts, a radix, a bound and a count).
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "toolkit/text.h"

namespace {

using fuzz_support::exact_buffer;
using fuzz_support::exact_text;
using fuzz_support::expect_equal;
using fuzz_support::expect_same;

// Leaves out every run from a `stop` byte up to, not including, the next
// `restart` byte (or to the end); nothing when the two are the same byte.
std::string skipping_runs(const std::string& text, char stop, char restart) {
  if (stop == restart) return text;
  std::string kept;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t run = text.find(stop, from);
    kept += text.substr(from, run == std::string::npos ? std::string::npos : run - from);
    if (run == std::string::npos) break;
    from = text.find(restart, run);
  }
  return kept;
}

int hex_value(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// The k-th digit from the right weighs 16^(k mod 8); an invalid one counts as
// -1; the sum wraps modulo 2^32.
int hex_text_model(const std::string& text) {
  std::uint32_t sum = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const std::uint32_t weight = std::uint32_t{1} << (4 * (k % 8));
    sum += static_cast<std::uint32_t>(hex_value(text[text.size() - 1 - k])) * weight;
  }
  return static_cast<int>(sum);
}

std::string radix_text(int value, int radix) {
  char digits[40];
  const auto end = radix == 10 ? std::to_chars(digits, digits + sizeof digits, value, 10).ptr
                               : std::to_chars(digits, digits + sizeof digits,
                                               static_cast<std::uint32_t>(value), radix)
                                     .ptr;
  return std::string(digits, end);
}

// The whole buffer (text and terminator) after an in-place rewrite.
std::string whole(const char* buffer, std::size_t size) { return std::string(buffer, size); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  fuzz_support::fields in(data, size);
  const std::string text = in.text();
  const std::string second = in.text();
  const int n = static_cast<int>(text.size());
  const auto src = exact_text(text);
  const char ch = static_cast<char>(in.byte());
  const char other_ch = static_cast<char>(in.byte());

  // Wrappers over the C library.
  auto out = exact_buffer(text.size() + 1);
  toolkit::copy_text(out.get(), src.get());
  expect_same("copy_text", out.get(), text, input);
  out = exact_buffer(second.size() + text.size() + 1);
  std::memcpy(out.get(), second.c_str(), second.size() + 1);
  toolkit::append_text(out.get(), src.get());
  expect_same("append_text", out.get(), second + text, input);
  expect_equal("text_length", toolkit::text_length(src.get()), n, input);
  expect_equal("lower_char", toolkit::lower_char(ch), ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch,
               input);

  // Copies of a slice.
  const int count = std::min(in.position(n), n);
  out = exact_buffer(static_cast<std::size_t>(std::max(count, 0)) + 1);
  toolkit::copy_first(src.get(), out.get(), count);
  expect_same("copy_first", out.get(), text.substr(0, std::max(count, 0)), input);
  const int pos = static_cast<int>(in.byte() % (n + 4));
  out = exact_buffer(static_cast<std::size_t>(std::max(n - pos, 0)) + 1);
  toolkit::copy_from(src.get(), out.get(), pos);
  expect_same("copy_from", out.get(), pos >= n ? "" : text.substr(pos), input);
  const int from = in.inside(n), to = in.inside(n);
  out = exact_buffer(static_cast<std::size_t>(std::max(to - from, 0)) + 1);
  toolkit::copy_range(src.get(), out.get(), from, to);
  expect_same("copy_range", out.get(), from >= to ? "" : text.substr(from, to - from), input);
  out = exact_buffer(text.size() + 1);
  toolkit::copy_without_char(src.get(), out.get(), ch);
  std::string without = text;
  without.erase(std::remove(without.begin(), without.end(), ch), without.end());
  expect_same("copy_without_char", out.get(), without, input);
  out = exact_buffer(text.size() + 1);
  toolkit::copy_reversed(src.get(), out.get());
  expect_same("copy_reversed", out.get(), std::string(text.rbegin(), text.rend()), input);
  auto tail = exact_buffer(static_cast<std::size_t>(std::max(n - pos, 0)) + 1);
  out = exact_buffer(static_cast<std::size_t>(std::max(count, 0)) + 1);
  toolkit::copy_head_tail(src.get(), out.get(), count, tail.get(), pos);
  expect_same("copy_head_tail head", out.get(), text.substr(0, std::max(count, 0)), input);
  expect_same("copy_head_tail tail", tail.get(), pos >= n ? "" : text.substr(pos), input);
  out = exact_buffer(text.size() + 1);
  toolkit::copy_skipping_runs(src.get(), out.get(), ch, other_ch);
  expect_same("copy_skipping_runs", out.get(), skipping_runs(text, ch, other_ch), input);
  out = exact_buffer(text.size() + 1);
  toolkit::strip_semicolon_runs(src.get(), out.get());
  expect_same("strip_semicolon_runs", out.get(), skipping_runs(text, ';', '\n'), input);

  // In-place rewrites, on a fresh copy each; the whole buffer is compared,
  // since a walk goes on past a byte that became zero.
  const std::size_t room = text.size() + 1;
  const std::string terminated(text.c_str(), room);
  auto rewrite = exact_text(text);
  toolkit::remove_blanks(rewrite.get());
  std::string no_blanks = text;
  no_blanks.erase(std::remove(no_blanks.begin(), no_blanks.end(), ' '), no_blanks.end());
  expect_same("remove_blanks", rewrite.get(), no_blanks, input);
  std::string lower = terminated, upper = terminated;
  for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  rewrite = exact_text(text);
  toolkit::lower_text(rewrite.get());
  expect_same("lower_text", whole(rewrite.get(), room), lower, input);
  rewrite = exact_text(text);
  toolkit::upper_text(rewrite.get());
  expect_same("upper_text", whole(rewrite.get(), room), upper, input);
  const int amount = in.integer();
  std::string added = terminated, subtracted = terminated;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned byte = static_cast<unsigned char>(text[i]);
    added[i] = static_cast<char>((byte + static_cast<unsigned>(amount)) & 0xFFu);
    subtracted[i] = static_cast<char>((byte - static_cast<unsigned>(amount)) & 0xFFu);
  }
  rewrite = exact_text(text);
  toolkit::add_to_chars(rewrite.get(), amount);
  expect_same("add_to_chars", whole(rewrite.get(), room), added, input);
  rewrite = exact_text(text);
  toolkit::subtract_from_chars(rewrite.get(), amount);
  expect_same("subtract_from_chars", whole(rewrite.get(), room), subtracted, input);
  std::string swapped = terminated;
  std::replace(swapped.begin(), swapped.end() - 1, ch, other_ch);
  rewrite = exact_text(text);
  toolkit::replace_char(rewrite.get(), ch, other_ch);
  expect_same("replace_char", whole(rewrite.get(), room), swapped, input);
  const int cut = in.inside(n);
  std::string truncated = terminated;
  truncated[static_cast<std::size_t>(cut)] = '\0';
  rewrite = exact_text(text);
  toolkit::truncate_at(rewrite.get(), cut);
  expect_same("truncate_at", whole(rewrite.get(), room), truncated, input);

  // Hexadecimal digits and texts.
  expect_equal("is_hex_digit", toolkit::is_hex_digit(ch), hex_value(ch) != -1, input);
  expect_equal("hex_digit_value", toolkit::hex_digit_value(ch), hex_value(ch), input);
  expect_equal("is_hex_text", toolkit::is_hex_text(src.get()),
               std::all_of(text.begin(), text.end(), [](char c) { return hex_value(c) != -1; }),
               input);
  expect_equal("hex_text_value", toolkit::hex_text_value(src.get()), hex_text_model(text), input);

  // A number as text in a buffer of exactly its length + 1 bytes.
  const int value = in.integer();
  const int radix = 2 + in.byte() % 35;
  const std::string number = radix_text(value, radix);
  out = exact_buffer(number.size() + 1);
  toolkit::int_to_text(value, out.get(), radix);
  expect_same("int_to_text", out.get(), number, input);

  // Random filler: exactly `fill_count` bytes, none when it is not positive.
  int bound = in.integer();
  if (bound == 0) bound = 1;
  const int fill_count = static_cast<int>(in.byte() % 67) - 2;
  const std::size_t fill_room = static_cast<std::size_t>(std::max(fill_count, 1));
  out = exact_buffer(fill_room, '\x5a');
  toolkit::fill_random(out.get(), bound, fill_count);
  if (fill_count <= 0) expect_equal("fill_random with no count", out[0], '\x5a', input);
  if (bound > 0 && bound < 248) {
    for (int i = 0; i < fill_count; ++i) {
      // The drawn value lies in 0..bound+8 before it becomes a byte.
      expect_equal("fill_random's range", static_cast<unsigned char>(out[i]) <= bound + 8, true,
                   input);
    }
  }
  if (bound > 0 && bound <= 256) {
    expect_equal("random_char's range",
                 static_cast<unsigned char>(toolkit::random_char(bound)) < bound, true, input);
    const int offset = in.integer();
    const unsigned drawn = (static_cast<unsigned char>(toolkit::random_char_offset(bound, offset)) -
                            static_cast<unsigned>(offset)) &
                           0xFFu;
    expect_equal("random_char_offset's range", drawn < static_cast<unsigned>(bound), true, input);
  }
  return 0;
}
