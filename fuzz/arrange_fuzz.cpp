// The arranger's work on a list, fed in tiny blocks so that lines straddle
// block ends and the buffer grows, must write byte for byte what the
// line-by-line model writes.
//
// Input: one byte choosing the block size (1..64), then the source list.
#include <cstddef>
#include <cstdint>
#include <string>

#include "arrange.h"
#include "fuzz_support.h"
#include "support/list_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t block_size = data[0] % 64 + 1;
  const std::string source = input.substr(1);

  fuzz_support::memory_input source_file(source);
  fuzz_support::memory_output arranged_file;
  toolkit::block_reader reader(source_file.file(), block_size);
  if (!arranger::arrange_list(reader, arranged_file.file())) {
    fuzz_support::expect_same("arrange_list's result", "false", "true", input);
  }
  fuzz_support::expect_same("the arranged list", arranged_file.contents(),
                            testing_support::model_arranged_list(source), input);
  return 0;
}
