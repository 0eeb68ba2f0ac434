// What a program's command line asks of it: the ordinary run, its help or its
// version, and for the searcher its one option, --words. Any other command
// line is an ordinary run, which ignores its arguments.
#ifndef ENGINE_COMMAND_LINE_H_
#define ENGINE_COMMAND_LINE_H_

namespace engine {

enum class program_request { run, help, version };

// Reads `argc` and `argv` as main receives them. Exactly one argument
// "--help", "-h" or "/?" (on every platform) asks for the help, exactly one
// "--version" for the version. Everything else, no arguments included, asks
// for the run: a second argument, another spelling ("--HELP", "-?") or any
// other word. Compares bytes only; prints nothing and reads nothing else.
// Example: read_program_request(2, {"searcher", "/?"}) => program_request::help
// Example: read_program_request(3, {"searcher", "-h", "x"}) => program_request::run
program_request read_program_request(int argc, const char* const* argv);

// True when the command line is exactly one argument "--words": the
// searcher's run under the words rule (words_query.h). Compares bytes only,
// as read_program_request does; any other command line is an ordinary run.
// Example: asks_for_words(2, {"searcher", "--words"}) => true
// Example: asks_for_words(3, {"searcher", "--words", "x"}) => false
bool asks_for_words(int argc, const char* const* argv);

}  // namespace engine

#endif  // ENGINE_COMMAND_LINE_H_
