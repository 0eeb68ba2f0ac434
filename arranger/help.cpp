/*
 * Joins a fixed block of usage lines with the program's README note and returns them as one new
 * string; printing is left to the caller.
 */
#include "help.h"

#include "program_info.h"

namespace arranger {

std::string help_text() {
  // Wrapping the literal in std::string makes + join text, since two character pointers cannot be
  // added.
  return std::string(
             "Usage: arranger\n"
             "       arranger --help | -h | /?\n"
             "       arranger --version\n"
             "\n"
             "Reads the source list file.txt in the current folder (one full path per\n"
             "line) and writes the arranged list file_arranged.txt there (one NAME|PATH\n"
             "line per path), which searcher then searches. arranger takes no other\n"
             "arguments and ignores any it is given.\n"
             "\n") +
         program_info::readme_note;
}

}  // namespace arranger
