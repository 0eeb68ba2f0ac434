// Standard output where the console takes the bytes as they are.
#include <iostream>

#include "engine/output.h"

namespace engine {

bool write_standard_output(const char* data, std::size_t size, bool /*utf8*/) {
  std::cout.flush();
  return size == 0 || std::fwrite(data, 1, size, stdout) == size;
}

}  // namespace engine
