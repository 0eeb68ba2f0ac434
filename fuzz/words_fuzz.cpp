// The words search on a list, fed in tiny blocks and handing its output on
// in small pieces, must find byte for byte the paths the plain model of the
// rule finds.
//
// Input: one byte choosing the block size (1..64), one choosing the piece size
// (1..256), then the query line up to the first line feed, then the arranged
// list.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "support/words_model.h"
#include "toolkit/detail/drive.h"
#include "toolkit/detail/words_search.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t block_size = data[0] % 64 + 1;
  const std::size_t piece_size = data[1] + std::size_t{1};
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string rest = input.substr(2);
  const std::size_t feed = rest.find('\n');
  const std::string query_line = rest.substr(0, feed);
  const std::string list = feed == std::string::npos ? std::string() : rest.substr(feed + 1);

  fuzz_support::memory_input list_file(list);
  toolkit::block_reader reader(list_file.file(), block_size);
  std::string found;
  toolkit::search_list_words(
      reader, query_line,
      [&](const char* data, std::size_t size) {
        found.append(data, size);
        return true;
      },
      piece_size);
  fuzz_support::expect_same("the results", found,
                            testing_support::model_words_results(query_line, list), input);
  return 0;
}
