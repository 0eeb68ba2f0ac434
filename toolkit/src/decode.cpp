// Encoding recognition and UTF-16 decoding.
#include "toolkit/decode.h"

#include "toolkit/detail/utf8.h"

namespace toolkit {
namespace {

constexpr unsigned replacement_character = 0xFFFD;

bool is_high_surrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// A non-zero byte below 0x80 followed by a zero: an ASCII character in UTF-16LE.
bool is_ascii_unit_le(const unsigned char* at) { return at[0] != 0 && at[0] < 0x80 && at[1] == 0; }

// Writes `code_point` (no surrogate) as UTF-8 and returns the end of what it wrote.
char* put_utf8(unsigned code_point, char* out) { return out + utf8::encode(code_point, out); }

}  // namespace

recognised_encoding recognise_encoding(const char* head, std::size_t size) {
  const auto* at = reinterpret_cast<const unsigned char*>(head);
  if (size >= 3 && at[0] == 0xEF && at[1] == 0xBB && at[2] == 0xBF) {
    return {text_encoding::utf8, 3};
  }
  if (size >= 2 && at[0] == 0xFF && at[1] == 0xFE) return {text_encoding::utf16le, 2};
  if (size >= 2 && at[0] == 0xFE && at[1] == 0xFF) return {text_encoding::utf16be, 2};
  // Without a byte order mark, two ASCII units in a row are required, as in the bytes 68 00 69 00;
  // nothing is skipped then.
  if (size >= 4 && is_ascii_unit_le(at) && is_ascii_unit_le(at + 2)) {
    return {text_encoding::utf16le, 0};
  }
  return {text_encoding::bytes, 0};
}

// Input may be split anywhere: an odd last byte and a high surrogate still waiting for its partner
// are kept in members for the next call, and finish must follow the last one.
std::size_t utf16_decoder::decode(const char* in, std::size_t size, char* out) {
  const auto* at = reinterpret_cast<const unsigned char*>(in);
  const auto* const end = at + size;
  const int high = big_endian_ ? 0 : 1;  // which byte of a unit is its high byte
  char* put = out;
  if (has_odd_byte_ && at < end) {
    const unsigned char pair[2] = {odd_byte_, *at++};
    put = put_unit(static_cast<unsigned>(pair[high]) << 8 | pair[1 - high], put);
    has_odd_byte_ = false;
  }
  for (; end - at >= 2; at += 2) {
    const unsigned unit = static_cast<unsigned>(at[high]) << 8 | at[1 - high];
    // While a high surrogate waits, even an ASCII unit must go through put_unit, which writes the
    // replacement for the surrogate first.
    if (unit < 0x80 && high_surrogate_ == 0) {
      *put++ = static_cast<char>(unit);
    } else {
      put = put_unit(unit, put);
    }
  }
  if (at < end) {
    odd_byte_ = *at;
    has_odd_byte_ = true;
  }
  return static_cast<std::size_t>(put - out);
}

// Writes one U+FFFD for a waiting surrogate and one for a leftover byte, then clears both so that
// nothing carries over into later input.
std::size_t utf16_decoder::finish(char* out) {
  char* put = out;
  if (high_surrogate_ != 0) put = put_utf8(replacement_character, put);
  if (has_odd_byte_) put = put_utf8(replacement_character, put);
  high_surrogate_ = 0;
  has_odd_byte_ = false;
  return static_cast<std::size_t>(put - out);
}

char* utf16_decoder::put_unit(unsigned unit, char* out) {
  if (high_surrogate_ != 0) {
    if (is_low_surrogate(unit)) {
      // D83D DE00 gives 10000 + F400 + 200 = 1F600, all in hex.
      const unsigned code_point = 0x10000 + ((high_surrogate_ - 0xD800) << 10) + (unit - 0xDC00);
      high_surrogate_ = 0;
      return put_utf8(code_point, out);
    }
    // The waiting surrogate got no partner; the current unit is still handled below, and may
    // itself be a high surrogate that starts a new wait.
    out = put_utf8(replacement_character, out);
    high_surrogate_ = 0;
  }
  if (is_high_surrogate(unit)) {
    high_surrogate_ = unit;
    return out;
  }
  // A low surrogate that arrives here has no high one before it.
  return put_utf8(is_low_surrogate(unit) ? replacement_character : unit, out);
}

}  // namespace toolkit
