// Telling an ordinary run from a request for help or the version, and
// answering such a request.
#include "engine/command_line.h"

#include <cstring>
#include <initializer_list>

#include "program_info.h"

namespace engine {

// Compares a lone argument, byte for byte, with the few words that ask for help or the version,
// and writes the answer to `out`. answered_help_or_version() returns true once it has answered,
// and false when read_program_request() finds an ordinary run. Two or more arguments make an
// ordinary run, even with "--help" among them.
program_request read_program_request(int argc, const char* const* argv) {
  if (argc != 2 || argv == nullptr || argv[1] == nullptr) return program_request::run;
  const char* argument = argv[1];
  for (const char* help : {"--help", "-h", "/?"}) {
    if (std::strcmp(argument, help) == 0) return program_request::help;
  }
  if (std::strcmp(argument, "--version") == 0) return program_request::version;
  return program_request::run;
}

bool answered_help_or_version(int argc, const char* const* argv, const char* program_name,
                              std::string (*help_text)(), std::ostream& out) {
  switch (read_program_request(argc, argv)) {
    case program_request::help:
      out << help_text();
      return true;
    case program_request::version:
      out << program_name << ' ' << program_info::version << '\n';
      return true;
    case program_request::run:
      break;
  }
  return false;
}

// "--words" is no program_request, so read_program_request() reports it as an ordinary run and it
// needs this test of its own.
bool asks_for_words(int argc, const char* const* argv) {
  return argc == 2 && argv != nullptr && argv[1] != nullptr && std::strcmp(argv[1], "--words") == 0;
}

}  // namespace engine
