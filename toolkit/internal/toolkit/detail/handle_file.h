// A C stream over a Windows file handle opened with the sharing a list needs
// (CreateFileW), for the toolkit's list reader and the engine's writers.
#ifndef TOOLKIT_DETAIL_HANDLE_FILE_H_
#define TOOLKIT_DETAIL_HANDLE_FILE_H_

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>

namespace toolkit {
namespace detail {

// The stream over `handle`, binary, for reading or for writing; null (the
// handle closed) when it cannot be made. Owns the handle from here on.
inline std::FILE* stream_of_handle(HANDLE handle, bool for_writing) {
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  const int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle),
                                         (for_writing ? _O_WRONLY : _O_RDONLY) | _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(descriptor, for_writing ? "wb" : "rb");
  if (file == nullptr) _close(descriptor);
  return file;
}

}  // namespace detail
}  // namespace toolkit

#endif  // _WIN32
#endif  // TOOLKIT_DETAIL_HANDLE_FILE_H_
