// Output files written in large binary pieces.
#include "toolkit/detail/output.h"

namespace toolkit {

std::FILE* open_output_file(const char* path) {
  std::FILE* file = std::fopen(path, "wb");
  if (file != nullptr) std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

bool write_piece(std::FILE* file, const char* data, std::size_t size) {
  return size == 0 || std::fwrite(data, 1, size, file) == size;
}

}  // namespace toolkit
