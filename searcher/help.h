// The searcher's usage, which the preamble (engine/command_line.h) prints for --help.
#ifndef SEARCHER_HELP_H_
#define SEARCHER_HELP_H_

#include <string>

namespace searcher {

// The usage: what the program reads and writes, its only arguments, and
// where the README is. Ends with a line break.
std::string help_text();

}  // namespace searcher

#endif  // SEARCHER_HELP_H_
