// UTF-8, read and written in one place: one character decoded with its
// length and whether it is well-formed, a code point encoded, the character
// starts around an offset, and the conversions between WTF-8 (UTF-8 that
// may also carry a surrogate without its partner, as the lister writes a
// Windows name that is not valid UTF-16) and UTF-16. Every reader and writer
// of UTF-8 in the toolkit and its programs goes through these.
#ifndef TOOLKIT_DETAIL_UTF8_H_
#define TOOLKIT_DETAIL_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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
inline character decode(const char* at, const char* end);

// Reads the character at `at` as decode does, but also takes a surrogate
// (D800-DFFF) written as the three bytes its value gives, as whole: the
// WTF-8 form of a lone surrogate. Everything else decode refuses stays
// refused (overlong forms, values above U+10FFFF, cut sequences).
// Example: decode_wtf8("\xED\xA0\x80", end) => {0xD800, 3, whole}
// Example: decode_wtf8("\xC0\x80", end) => {0, 1, invalid} (an overlong NUL)
inline character decode_wtf8(const char* at, const char* end);

namespace detail {

inline character decode(const char* at, const char* end, bool surrogates) {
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
    if (lead == 0xED && !surrogates) high = 0x9F;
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

}  // namespace detail

inline character decode(const char* at, const char* end) { return detail::decode(at, end, false); }

inline character decode_wtf8(const char* at, const char* end) {
  return detail::decode(at, end, true);
}

// The characters of `text` in order, each as decode reads it from where the
// one before it ends.
// Example: characters("\xC3\xA9\xFF") => {U'é', 2, whole}, {0, 1, invalid}
inline std::vector<character> characters(std::string_view text) {
  std::vector<character> read;
  const char* end = text.data() + text.size();
  for (const char* at = text.data(); at < end; at += read.back().size)
    read.push_back(decode(at, end));
  return read;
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

// Appends the UTF-16 of `code_point` to *out: one unit, or a pair above
// U+FFFF. A surrogate code point stays one unit of its own.
template <typename Unit>
void append_utf16(char32_t code_point, std::basic_string<Unit>* out) {
  if (code_point < 0x10000) {
    out->push_back(static_cast<Unit>(code_point));
    return;
  }
  out->push_back(static_cast<Unit>(0xD800 + ((code_point - 0x10000) >> 10)));
  out->push_back(static_cast<Unit>(0xDC00 + ((code_point - 0x10000) & 0x3FF)));
}

// Appends the UTF-16 that WTF-8 `text` stands for to *out, each character
// read by decode_wtf8, and tells whether it converted cleanly. A byte that
// begins no character becomes U+FFFD, and so does each half of a surrogate
// pair written as two 3-byte characters (WTF-8 writes a pair as the one
// 4-byte character, so that every name has one form); either makes the
// answer false.
// Example: append_wtf8_as_utf16("C:\\\xC3\x9C", &out) => true, out == u"C:\\\u00DC"
// Example: append_wtf8_as_utf16("a\xC0\x80b", &out) => false, out == u"a\uFFFD\uFFFDb"
template <typename Unit>
bool append_wtf8_as_utf16(std::string_view text, std::basic_string<Unit>* out) {
  constexpr Unit replacement = static_cast<Unit>(0xFFFD);
  bool clean = true;
  bool after_high_surrogate = false;
  const char* end = text.data() + text.size();
  for (const char* at = text.data(); at < end;) {
    const character ch = decode_wtf8(at, end);
    at += ch.size;
    const bool low_surrogate = ch.code_point >= 0xDC00 && ch.code_point <= 0xDFFF;
    if (ch.form != form::whole || (after_high_surrogate && low_surrogate)) {
      if (ch.form == form::whole) out->back() = replacement;
      out->push_back(replacement);
      clean = false;
      after_high_surrogate = false;
      continue;
    }
    after_high_surrogate = ch.code_point >= 0xD800 && ch.code_point <= 0xDBFF;
    append_utf16(ch.code_point, out);
  }
  return clean;
}

// Appends the WTF-8 form of UTF-16 `text` (`size` units) to *out: a valid
// pair as one 4-byte character, a surrogate without its partner as the
// three bytes its value gives, so that append_wtf8_as_utf16 gives `text` back.
// Example: append_utf16_as_wtf8(u"\xD800x", 2, &out) appends "\xED\xA0\x80x"
template <typename Unit>
void append_utf16_as_wtf8(const Unit* text, std::size_t size, std::string* out) {
  for (std::size_t i = 0; i < size; ++i) {
    char32_t unit = static_cast<char16_t>(text[i]);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < size) {
      const char32_t low = static_cast<char16_t>(text[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    append(unit, out);
  }
}

}  // namespace utf8
}  // namespace toolkit

#endif  // TOOLKIT_DETAIL_UTF8_H_
