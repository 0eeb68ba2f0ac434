// The block reader on a file of any bytes, read in tiny blocks so that code
// units and surrogate pairs straddle the reads, must recognise the encoding
// and hand out the text that the plain whole-file model gives: a mark
// dropped, UTF-16 turned into UTF-8, 8-bit bytes as they stand. Every block
// but the last ends with a line feed.
//
// Input: one byte choosing the block size (1..64), then the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "support/list_model.h"
#include "toolkit/lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t block_size = data[0] % 64 + 1;
  const std::string file = input.substr(1);

  fuzz_support::memory_input list_file(file);
  toolkit::block_reader reader(list_file.file(), block_size);
  const testing_support::model_file expected = testing_support::model_read(file);
  fuzz_support::expect_equal("whether the file is Unicode", toolkit::is_unicode(reader.encoding()),
                             expected.unicode, input);
  std::string text;
  char* begin = nullptr;
  char* end = nullptr;
  bool ended_without_feed = false;
  int early_ends = 0;  // blocks without a line feed at their end that were not the last
  while (reader.next(&begin, &end)) {
    if (ended_without_feed) ++early_ends;
    ended_without_feed = end[-1] != '\n';
    text.append(begin, end);
  }
  fuzz_support::expect_equal("blocks before the last that end without a line feed", early_ends, 0,
                             input);
  fuzz_support::expect_same("the text", text, expected.text, input);
  return 0;
}
