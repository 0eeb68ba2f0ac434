// Which kinds of bytes a name holds, one bit each, kept beside each name of
// a list in memory: a name can hold a query's text only when it holds every
// kind the text does, so most names are passed over without being read.
#ifndef ENGINE_NAME_KINDS_H_
#define ENGINE_NAME_KINDS_H_

#include <cstdint>
#include <string>

#include "toolkit/ascii.h"

namespace engine {

// Each ASCII letter in either case (bits 0-25), any digit, any other ASCII
// byte. A byte above 0x7F stands for every kind, since under some case rule
// it may match an ASCII letter.
constexpr std::uint32_t letter_kinds = (std::uint32_t{1} << 26) - 1;
constexpr std::uint32_t digit_kind = std::uint32_t{1} << 26;
constexpr std::uint32_t other_kind = std::uint32_t{1} << 27;
constexpr std::uint32_t every_kind = ~std::uint32_t{0};

constexpr std::uint32_t kind_of_byte(unsigned char byte) {
  if (byte >= 0x80) return every_kind;
  const char lower = toolkit::ascii_lower(static_cast<char>(byte));
  if (toolkit::is_ascii_lower(lower)) return std::uint32_t{1} << (lower - 'a');
  if (byte >= '0' && byte <= '9') return digit_kind;
  return other_kind;
}

// kind_of_byte for every byte: a list's loading looks up each byte of each
// name.
struct byte_kind_table {
  std::uint32_t of[256] = {};
  constexpr byte_kind_table() {
    for (unsigned byte = 0; byte < 256; ++byte) {
      of[byte] = kind_of_byte(static_cast<unsigned char>(byte));
    }
  }
};
inline constexpr byte_kind_table kinds_of_bytes;

// The kinds of the bytes of the name [name, name_end).
// Example: kinds_in_name("a1", end) => (1 << 0) | digit_kind
inline std::uint32_t kinds_in_name(const char* name, const char* name_end) {
  // Four bytes a step into two accumulators: the loads do not wait on each
  // other, and the loop stays scalar (a vector form gathers byte by byte).
  const auto* at = reinterpret_cast<const unsigned char*>(name);
  const auto* end = reinterpret_cast<const unsigned char*>(name_end);
  std::uint32_t even = 0, odd = 0;
  for (; end - at >= 4; at += 4) {
    even |= kinds_of_bytes.of[at[0]] | kinds_of_bytes.of[at[2]];
    odd |= kinds_of_bytes.of[at[1]] | kinds_of_bytes.of[at[3]];
  }
  for (; at < end; ++at) even |= kinds_of_bytes.of[*at];
  return even | odd;
}

// The kinds every name that holds `query` holds: those of its ASCII bytes
// before a NUL. A byte above 0x7F asks for nothing: under some case rule it
// may match an ASCII letter.
// Example: kinds_of_query("A.") => (1 << 0) | other_kind
inline std::uint32_t kinds_of_query(const std::string& query) {
  std::uint32_t kinds = 0;
  for (const char ch : query) {
    if (ch == '\0') break;  // the query ends at a NUL
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x80) kinds |= kind_of_byte(byte);
  }
  return kinds;
}

}  // namespace engine

#endif  // ENGINE_NAME_KINDS_H_
