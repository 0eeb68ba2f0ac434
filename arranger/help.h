// The arranger's usage, which the preamble (engine/command_line.h) prints for --help.
#ifndef ARRANGER_HELP_H_
#define ARRANGER_HELP_H_

#include <string>

namespace arranger {

// The usage: what the program reads and writes, its only arguments, and
// where the README is. Ends with a line break.
std::string help_text();

}  // namespace arranger

#endif  // ARRANGER_HELP_H_
