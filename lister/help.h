// The lister's usage, which the preamble (engine/command_line.h) prints for --help.
#ifndef LISTER_HELP_H_
#define LISTER_HELP_H_

#include <string>

namespace lister {

// The usage: what the program lists and writes, its arguments, its exit
// codes and where the README is. Ends with a line break.
std::string help_text();

}  // namespace lister

#endif  // LISTER_HELP_H_
