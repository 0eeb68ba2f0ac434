// The arranger's work on a whole list: every source line becomes one line of
// the arranged list, "NAME|PATH" for a line with a backslash after its first
// character and an empty line otherwise.
#ifndef ARRANGER_ARRANGE_H_
#define ARRANGER_ARRANGE_H_

#include <functional>

#include "toolkit/lines.h"
#include "toolkit/output.h"

namespace arranger {

// Writes the arranged lines of the block [begin, end) (whole lines; the last
// may lack its line break) to `out`, each ended by the platform's line end
// where its source line has a break, and returns the end of what it wrote.
// `out` has room for twice the block's bytes. A NUL ends a line's usable
// text. The block's bytes are left as they are.
// Example: "C:\\a\\b.txt\r\nx\n" => "b.txt|C:\\a\\b.txt\n\n" (LF line ends)
char* arrange_block(char* begin, char* end, char* out);

// Hands on one piece of the arranged list; false when it could not be written.
using piece_writer = std::function<bool(const char* data, std::size_t size)>;

// Arranges every line `source` delivers and hands the arranged list to
// `write` in pieces of whole lines, each handed on once about `piece_size`
// bytes are pending (a piece may exceed it by up to one block of the
// source). So the arranged list on disk is complete up to its last line
// break at every moment, and never more than about one piece behind the
// source. Stops and returns false as soon as `write` does.
bool arrange_list(toolkit::block_reader& source, const piece_writer& write,
                  std::size_t piece_size = toolkit::default_piece_size);

}  // namespace arranger

#endif  // ARRANGER_ARRANGE_H_
