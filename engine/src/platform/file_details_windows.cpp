// An entry's details on Windows: GetFileAttributesExW, whose write time is
// in 100-ns ticks since 1601.
#include <windows.h>

#include "engine/file_details.h"
#include "windows_path.h"

namespace engine {
namespace {

// Ticks from 1601-01-01 to 1970-01-01.
constexpr std::int64_t ticks_1601_to_1970 = 116444736000000000;

std::uint64_t joined(DWORD high, DWORD low) {
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

}  // namespace

entry_details file_details(const char* path) {
  entry_details details;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(full_path(from_wtf8(path)).c_str(), GetFileExInfoStandard, &data)) {
    return details;
  }
  details.known = true;
  details.is_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  details.size = details.is_folder ? 0 : joined(data.nFileSizeHigh, data.nFileSizeLow);
  const std::uint64_t since_1601 =
      joined(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
  details.write_time = static_cast<std::int64_t>(since_1601) - ticks_1601_to_1970;
  return details;
}

}  // namespace engine
