// The details file's record of one entry.
#include "engine/entry_details.h"

namespace engine {
namespace {

// Packs an entry into two eight-byte numbers and unpacks it: the first holds the size with the
// folder and unknown flags in its top two bits, the second the write time. store_u64() and
// load_u64() put the lowest byte first whatever the machine's own order, so the bytes mean the
// same everywhere.
constexpr std::uint64_t folder_bit = std::uint64_t{1} << 63;
constexpr std::uint64_t unknown_bit = std::uint64_t{1} << 62;
// Taking one from bit 62 sets the 62 bits below it, those left for the size.
constexpr std::uint64_t size_bits = unknown_bit - 1;

}  // namespace

void store_u64(std::uint64_t value, unsigned char* out) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint64_t load_u64(const unsigned char* in) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | in[i];
  return value;
}

void encode_details(const entry_details& details, unsigned char* out) {
  std::uint64_t size_and_kind = 0;
  std::int64_t write_time = 0;
  if (details.known) {
    // Capped, since higher bits of a larger size would be read back as flags.
    size_and_kind = details.size > size_bits ? size_bits : details.size;
    write_time = details.write_time;
  } else {
    size_and_kind = unknown_bit;
  }
  // Set for unknown entries too, so the kind survives when size and time do not.
  if (details.is_folder) size_and_kind |= folder_bit;
  store_u64(size_and_kind, out);
  store_u64(static_cast<std::uint64_t>(write_time), out + 8);
}

entry_details decode_details(const unsigned char* in) {
  const std::uint64_t size_and_kind = load_u64(in);
  entry_details details;
  details.is_folder = (size_and_kind & folder_bit) != 0;
  details.known = (size_and_kind & unknown_bit) == 0;
  if (details.known) {
    details.size = size_and_kind & size_bits;
    details.write_time = static_cast<std::int64_t>(load_u64(in + 8));
  }
  return details;
}

}  // namespace engine
