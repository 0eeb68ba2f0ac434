// What a program's command line asks of it: the ordinary run, its help or its
// version. Both programs take no arguments of their own; these three answers
// are all a command line can choose between.
#ifndef TOOLKIT_DETAIL_COMMAND_LINE_H_
#define TOOLKIT_DETAIL_COMMAND_LINE_H_

namespace toolkit {

enum class program_request { run, help, version };

// Reads `argc` and `argv` as main receives them. Exactly one argument
// "--help", "-h" or "/?" (on every platform) asks for the help, exactly one
// "--version" for the version. Everything else, no arguments included, asks
// for the run: a second argument, another spelling ("--HELP", "-?") or any
// other word. Compares bytes only; prints nothing and reads nothing else.
// Example: read_program_request(2, {"searcher", "/?"}) => program_request::help
// Example: read_program_request(3, {"searcher", "-h", "x"}) => program_request::run
program_request read_program_request(int argc, const char* const* argv);

}  // namespace toolkit

#endif  // TOOLKIT_DETAIL_COMMAND_LINE_H_
