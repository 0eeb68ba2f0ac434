// UTF-8, read and written in one place: one character decoded with its
// length and whether it is well-formed, a code point encoded, and the
// character starts around an offset. Every reader and writer of UTF-8 in the
// toolkit and its programs goes through these.
#ifndef TOOLKIT_DETAIL_UTF8_H_
#define TOOLKIT_DETAIL_UTF8_H_

#include <cstddef>
#include <string>

namespace toolkit {
namespace utf8 {

// The most bytes a character takes.
constexpr std::size_t max_size = 4;

// True for a byte 80-BF, the only bytes that continue a character.
inline bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
inline bool is_continuation(char byte) { return is_continuation(static_cast<unsigned char>(byte)); }

// What decode found.
enum class form {
  whole,    // a well-formed character
  invalid,  // a byte that begins no well-formed character
  cut,      // the start of a well-formed character that `end` cuts short
};

struct character {
  char32_t code_point;  // the character when whole; 0 otherwise
  std::size_t size;     // the bytes it takes: 1 to 4 when whole, else 1
  utf8::form form;
};

// Reads the character that starts at `at`, before `end` (at < end). It is
// whole where the bytes are a well-formed character: no overlong form, no
// surrogate (D800-DFFF), nothing above U+10FFFF. Otherwise the byte at `at`
// stands alone (size 1), as `cut` where the bytes up to `end` could still
// become a well-formed character, else as `invalid`; the next character is
// then read from the byte after it.
// Example: decode("\xC3\xA9x", end) => {U'é', 2, whole}
// Example: decode("\xC0\xAF", end) => {0, 1, invalid} (an overlong '/')
// Example: decode("\xE2\x84", end of the two) => {0, 1, cut}
inline character decode(const char* at, const char* end) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(at);
  const unsigned char lead = bytes[0];
  if (lead < 0x80) return {lead, 1, form::whole};
  // The size a lead byte announces, and the range its first continuation
  // must lie in to rule out overlong forms, surrogates and values above
  // U+10FFFF.
  std::size_t size = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {0, 1, form::invalid};
  }
  const auto left = static_cast<std::size_t>(end - at);
  char32_t code_point = lead & (0x7F >> size);
  for (std::size_t i = 1; i < size; ++i) {
    if (i == left) return {0, 1, form::cut};
    const unsigned char byte = bytes[i];
    const bool fits = i == 1 ? byte >= low && byte <= high : is_continuation(byte);
    if (!fits) return {0, 1, form::invalid};
    code_point = code_point << 6 | (byte & 0x3F);
  }
  return {code_point, size, form::whole};
}

// Writes `code_point` (at most U+10FFFF) as UTF-8 to `out`, which has room
// for max_size bytes, and returns how many bytes it wrote. A surrogate code
// point is written as the three bytes its value gives; callers that must not
// write one never pass it.
// Example: encode(U'é', out) => 2, out = "\xC3\xA9"
inline std::size_t encode(char32_t code_point, char* out) {
  if (code_point < 0x80) {
    out[0] = static_cast<char>(code_point);
    return 1;
  }
  if (code_point < 0x800) {
    out[0] = static_cast<char>(0xC0 | code_point >> 6);
    out[1] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 2;
  }
  if (code_point < 0x10000) {
    out[0] = static_cast<char>(0xE0 | code_point >> 12);
    out[1] = static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
    out[2] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | code_point >> 18);
  out[1] = static_cast<char>(0x80 | (code_point >> 12 & 0x3F));
  out[2] = static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
  out[3] = static_cast<char>(0x80 | (code_point & 0x3F));
  return 4;
}

// Appends the UTF-8 of `code_point` (as encode writes it) to `out`.
// Example: append(0xFFFD, &s) appends "\xEF\xBF\xBD"
inline void append(char32_t code_point, std::string* out) {
  char encoded[max_size];
  out->append(encoded, encode(code_point, encoded));
}

// The offset of the next character's start after the one at `at` in the
// `size` bytes of `text`: past `at` and every continuation byte after it;
// `size` when `at` is at or past the end.
// Example: next_start("\xC3\xA9x", 3, 0) => 2
inline std::size_t next_start(const char* text, std::size_t size, std::size_t at) {
  if (at >= size) return size;
  ++at;
  while (at < size && is_continuation(text[at])) ++at;
  return at;
}

// The offset of the start of the character before `at` in `text`: back over
// continuation bytes to the byte before them; 0 when `at` is 0.
// Example: previous_start("x\xC3\xA9", 3) => 1
inline std::size_t previous_start(const char* text, std::size_t at) {
  while (at > 0 && is_continuation(text[--at])) {
  }
  return at;
}

}  // namespace utf8
}  // namespace toolkit

#endif  // TOOLKIT_DETAIL_UTF8_H_
