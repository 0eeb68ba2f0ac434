// What arranger prints for --help and --version.
#ifndef ARRANGER_HELP_H_
#define ARRANGER_HELP_H_

#include <string>

namespace arranger {

// The usage: what the program reads and writes, its only arguments, and
// where the README is. Ends with a line break.
std::string help_text();

// "arranger <version>" and a line break.
std::string version_text();

}  // namespace arranger

#endif  // ARRANGER_HELP_H_
