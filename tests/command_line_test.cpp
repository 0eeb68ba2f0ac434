#include "engine/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using engine::program_request;

std::string describe(const std::vector<const char*>& arguments) {
  std::string text;
  for (const char* argument : arguments) text += std::string(" [") + argument + "]";
  return text;
}

TEST(ReadProgramRequest, AnswersHelpOrVersionOnlyForExactlyOneKnownArgument) {
  const struct {
    std::vector<const char*> arguments;  // after the program name
    program_request expected;
  } cases[] = {
      {{}, program_request::run},
      // The help spellings, the same on every platform.
      {{"--help"}, program_request::help},
      {{"-h"}, program_request::help},
      {{"/?"}, program_request::help},
      {{"--version"}, program_request::version},
      // A second argument of any kind makes it an ordinary run.
      {{"--help", "--help"}, program_request::run},
      {{"--version", "x"}, program_request::run},
      {{"x", "-h"}, program_request::run},
      // Other spellings and near misses are ordinary arguments, which a run ignores.
      {{"--HELP"}, program_request::run},
      {{"-H"}, program_request::run},
      {{"-?"}, program_request::run},
      {{"/h"}, program_request::run},
      {{"help"}, program_request::run},
      {{"--help "}, program_request::run},
      {{"--versio"}, program_request::run},
      {{"--version=1"}, program_request::run},
      {{"-v"}, program_request::run},
      {{""}, program_request::run},
  };
  for (const auto& row : cases) {
    std::vector<const char*> argv{"program"};
    argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argv.size()) - 1;
    EXPECT_EQ(engine::read_program_request(argc, argv.data()), row.expected)
        << describe(row.arguments);
  }
}

TEST(ReadProgramRequest, TakesAnEmptyCommandLineAsARun) {
  // Some launchers start a program without even its name.
  const char* none[] = {nullptr};
  EXPECT_EQ(engine::read_program_request(0, none), program_request::run);
}

int help_calls = 0;

std::string counted_help() {
  ++help_calls;
  return "Usage: program\n";
}

// The preamble answers exactly the requests read_program_request tells, with
// the program's own help or its name and the version; a run gets nothing.
TEST(AnsweredHelpOrVersion, AnswersOnlyARequestAndLeavesARunUntouched) {
  const std::string version_line = std::string("lister ") + TOOLKIT_VERSION + "\n";
  const struct {
    std::vector<const char*> arguments;  // after the program name
    bool answered;
    std::string written;
    int help_calls;
  } cases[] = {
      {{"--help"}, true, "Usage: program\n", 1},
      {{"/?"}, true, "Usage: program\n", 1},
      {{"--version"}, true, version_line, 0},
      // A run: nothing written, and the help is not even made.
      {{}, false, "", 0},
      {{"--version", "x"}, false, "", 0},
      {{"-H"}, false, "", 0},
  };
  for (const auto& row : cases) {
    std::vector<const char*> argv{"program"};
    argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argv.size()) - 1;
    std::ostringstream out;
    help_calls = 0;
    EXPECT_EQ(engine::answered_help_or_version(argc, argv.data(), "lister", counted_help, out),
              row.answered)
        << describe(row.arguments);
    EXPECT_EQ(out.str(), row.written) << describe(row.arguments);
    EXPECT_EQ(help_calls, row.help_calls) << describe(row.arguments);
  }
}

}  // namespace
