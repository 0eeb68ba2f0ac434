// Placing a C stream at a byte that may lie past 2 GiB. Private to the
// engine's files.
#ifndef ENGINE_SRC_FILE_SEEK_H_
#define ENGINE_SRC_FILE_SEEK_H_

#include <cstdint>
#include <cstdio>

namespace engine {

inline bool seek_to(std::FILE* file, std::uint64_t offset) {
#ifdef _WIN32
  return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
#else
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

}  // namespace engine

#endif  // ENGINE_SRC_FILE_SEEK_H_
