// Mapping a file on Windows: a read-only file mapping and one view of it.
#include <windows.h>

#include "toolkit/detail/mapped_file.h"

namespace toolkit {

mapped_file::mapped_file(const char* path) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  LARGE_INTEGER size;
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0) {
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping != nullptr) {
      void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
      if (view != nullptr) {
        data_ = static_cast<const char*>(view);
        size_ = static_cast<std::size_t>(size.QuadPart);
        handle_ = mapping;
      } else {
        CloseHandle(mapping);
      }
    }
  }
  CloseHandle(file);
}

void mapped_file::read_ahead(const char* /*from*/, std::size_t /*size*/) const {
  // The system reads a sequentially used view ahead on its own.
}

mapped_file::~mapped_file() {
  if (data_ != nullptr) UnmapViewOfFile(data_);
  if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
}

}  // namespace toolkit
