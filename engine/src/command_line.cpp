// Telling an ordinary run from a request for help or the version.
#include "engine/command_line.h"

#include <cstring>
#include <initializer_list>

namespace engine {

program_request read_program_request(int argc, const char* const* argv) {
  if (argc != 2 || argv == nullptr || argv[1] == nullptr) return program_request::run;
  const char* argument = argv[1];
  for (const char* help : {"--help", "-h", "/?"}) {
    if (std::strcmp(argument, help) == 0) return program_request::help;
  }
  if (std::strcmp(argument, "--version") == 0) return program_request::version;
  return program_request::run;
}

bool asks_for_words(int argc, const char* const* argv) {
  return argc == 2 && argv != nullptr && argv[1] != nullptr && std::strcmp(argv[1], "--words") == 0;
}

}  // namespace engine
