// The arranger's work on a whole list: every source line becomes one line of
// the arranged list, "NAME|PATH" for a line with a backslash after its first
// character and an empty line otherwise.
#ifndef ARRANGER_ARRANGE_H_
#define ARRANGER_ARRANGE_H_

#include <functional>
#include <string>

#include "toolkit/lines.h"
#include "toolkit/output.h"

namespace arranger {

// Appends the arranged lines of the block [begin, end) (whole lines; the last
// may lack its line break) to `out`, each ended by the platform's line end
// where its source line has a break. A NUL ends a line's usable text. The
// block's bytes are left as they are.
// Example: "C:\\a\\b.txt\r\nx\n" => "b.txt|C:\\a\\b.txt\n\n" (LF line ends)
void arrange_block(char* begin, char* end, std::string& out);

// Arranges every line `source` delivers and hands the arranged list to
// `write` in pieces of whole lines, each handed on once about `piece_size`
// bytes are pending (a piece may exceed it by up to one block of the
// source). So the arranged list on disk is complete up to its last line
// break at every moment, and never more than about one piece behind the
// source. Stops and returns false as soon as `write` does.
bool arrange_list(toolkit::block_reader& source,
                  const std::function<bool(const std::string&)>& write,
                  std::size_t piece_size = toolkit::default_piece_size);

}  // namespace arranger

#endif  // ARRANGER_ARRANGE_H_
