// The arranger's work on a list, fed in tiny blocks so that lines straddle
// block ends and the buffer grows, must write byte for byte what the
// line-by-line model writes, in pieces that each end at a line break (all but
// the last, when the source has no final line break).
//
// Input: one byte choosing the block size (1..64) and the piece size, then
// the source list.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/arrange.h"
#include "engine/drive.h"
#include "fuzz_support.h"
#include "support/list_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t block_size = data[0] % 64 + 1;
  const std::size_t piece_size = data[0] / 64 * 8 + 1;
  const std::string source = input.substr(1);

  fuzz_support::memory_input source_file(source);
  toolkit::block_reader reader(source_file.file(), block_size);
  std::vector<std::string> pieces;
  const bool written = engine::drive_engine(
      reader, engine::arrange_engine{},
      [&](const char* data, std::size_t size) {
        pieces.emplace_back(data, size);
        return true;
      },
      piece_size);
  if (!written) fuzz_support::expect_same("drive_engine's result", "false", "true", input);
  std::string arranged;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const bool ends_line = !pieces[i].empty() && pieces[i].back() == '\n';
    if (!ends_line && i + 1 < pieces.size()) {
      fuzz_support::expect_same("a piece before the last, at its end,", pieces[i], pieces[i] + "\n",
                                input);
    }
    arranged += pieces[i];
  }
  fuzz_support::expect_same("the arranged list", arranged,
                            testing_support::model_arranged_list(source), input);
  return 0;
}
