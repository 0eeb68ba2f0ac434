// What finder prints about itself: its usage for --help and why it needs a terminal.
#ifndef FINDER_HELP_H_
#define FINDER_HELP_H_

#include <string>

namespace finder {

// The usage: what the program reads and writes, its keys, its only
// arguments, and where the README is. Ends with a line break.
std::string help_text();

// Why finder will not run without a terminal, ending with a line break.
std::string no_terminal_text();

}  // namespace finder

#endif  // FINDER_HELP_H_
