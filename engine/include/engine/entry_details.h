// The size and last write time of an entry, as the details file keeps them
// beside the arranged list: one 16-byte record per line, little-endian.
#ifndef ENGINE_ENTRY_DETAILS_H_
#define ENGINE_ENTRY_DETAILS_H_

#include <cstddef>
#include <cstdint>

namespace engine {

// Times are 100-ns ticks since 1970-01-01 UTC.
constexpr std::int64_t ticks_per_second = 10000000;

struct entry_details {
  std::uint64_t size = 0;       // bytes; for a folder the total of the files below it
  std::int64_t write_time = 0;  // last write, in ticks
  bool is_folder = false;
  bool known = false;  // false: the entry could not be asked; size and time 0
};

// One record: u64 size_and_kind (bits 0-61 the size, bit 62 unknown, bit 63
// a folder), then i64 write time.
constexpr std::size_t details_record_size = 16;

// Writes the record of `details` into `out` (details_record_size bytes). A
// size beyond 62 bits is kept as the largest that fits.
void encode_details(const entry_details& details, unsigned char* out);

// The details a record at `in` holds. An unknown record reads as unknown,
// with size and time 0, whatever else it holds.
entry_details decode_details(const unsigned char* in);

// Little-endian integers as the details file stores them.
void store_u64(std::uint64_t value, unsigned char* out);
std::uint64_t load_u64(const unsigned char* in);

}  // namespace engine

#endif  // ENGINE_ENTRY_DETAILS_H_
