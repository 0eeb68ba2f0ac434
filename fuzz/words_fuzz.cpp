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

#include "engine/drive.h"
#include "engine/words_search.h"
#include "fuzz_support.h"
#include "support/words_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The search from the query line (the other forms take a query already read).
  const auto search = [](toolkit::block_reader& list, const std::string& query_line,
                         const engine::piece_writer& write, std::size_t piece_size) {
    return engine::search_list_words(list, query_line, write, piece_size);
  };
  return fuzz_support::check_query_search(data, size, search, testing_support::model_words_results);
}
