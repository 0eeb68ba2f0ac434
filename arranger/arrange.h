// The arranger's work on a whole list: every source line becomes one line of
// the arranged list, "NAME|PATH" for a line with a backslash after its first
// character and an empty line otherwise.
#ifndef ARRANGER_ARRANGE_H_
#define ARRANGER_ARRANGE_H_

#include <cstdio>

#include "toolkit/lines.h"

namespace arranger {

// Writes the arranged list of every line `source` delivers to `arranged`,
// flushing it at every line break, so that the file is complete up to its
// last line break at any moment. The arranged list has exactly as many line
// breaks as the source. Returns false as soon as a write fails.
bool arrange_list(toolkit::block_reader& source, std::FILE* arranged);

}  // namespace arranger

#endif  // ARRANGER_ARRANGE_H_
