// What a program's command line asks of it: the ordinary run, its help or its
// version (answered here, once for every program), and for the searcher its
// one option, --words. Any other command line is an ordinary run, which
// ignores its arguments.
#ifndef ENGINE_COMMAND_LINE_H_
#define ENGINE_COMMAND_LINE_H_

#include <ostream>
#include <string>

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

// The preamble every program's main begins with. When the command line asks
// for the help (read_program_request), writes `help_text()` to `out`; when it
// asks for the version, writes "<program_name> <version>" and a line break;
// then returns true, and main ends with exit code 0 without touching a file.
// For any other command line writes nothing and returns false: main goes on
// with its run. `help_text` is called only when the help is asked for.
// Example: answered_help_or_version(2, {"arranger", "--version"}, "arranger",
//          arranger::help_text, std::cout) => true, "arranger 1.0.0\n" written
bool answered_help_or_version(int argc, const char* const* argv, const char* program_name,
                              std::string (*help_text)(), std::ostream& out);

// True when the command line is exactly one argument "--words": the
// searcher's run under the words rule (words_query.h). Compares bytes only,
// as read_program_request does; any other command line is an ordinary run.
// Example: asks_for_words(2, {"searcher", "--words"}) => true
// Example: asks_for_words(3, {"searcher", "--words", "x"}) => false
bool asks_for_words(int argc, const char* const* argv);

}  // namespace engine

#endif  // ENGINE_COMMAND_LINE_H_
