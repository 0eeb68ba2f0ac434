// Help and version end to end: the command lines that ask for them, what the
// programs print then, and that every other command line runs the program
// exactly as no arguments do.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e.h"

namespace {

namespace fs = std::filesystem;
using e2e::native;
using testing_support::run_result;
using testing_support::scratch_dir;

struct program {
  const char* name;
  const char* path;
  std::vector<std::string> files;  // what it reads and writes, all named by its help
};

const program arranger{"arranger", ARRANGER_PATH, {"file.txt", "file_arranged.txt"}};
const program searcher{
    "searcher", SEARCHER_PATH, {"searchquery.txt", "file_arranged.txt", "results.txt"}};

// Every program answers help and version with the same preamble.
const program programs[] = {
    arranger,
    searcher,
    {"lister", LISTER_PATH, {"file.txt", "file_arranged.txt", "lister_skipped.txt"}},
    {"finder", FINDER_PATH, {"file_arranged.txt", "searchquery.txt", "results.txt"}},
};

run_result run(const program& p, const scratch_dir& dir,
               const std::vector<std::string>& arguments) {
  // A line on standard input, so that a program waiting for Enter is seen to read it.
  return testing_support::run_program(p.path, dir.path(), "\n", arguments);
}

// Every input either program reads, so that a run has something to write.
void write_inputs(const scratch_dir& dir) {
  dir.write("file.txt", "C:\\data\\plan.txt\nC:\\data\\notes.md\n");
  dir.write("file_arranged.txt", "plan.txt|C:\\data\\plan.txt\n");
  dir.write("searchquery.txt", "plan\n");
}

// Name and bytes of everything in the working folder.
std::map<std::string, std::string> contents(const scratch_dir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    files[entry.path().filename().string()] =
        entry.is_directory() ? "(folder)" : testing_support::read_file(entry.path());
  }
  return files;
}

// The text with each CR LF read back as LF.
std::string without_cr(const std::string& text) {
  std::string lf;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lf += text[i];
  }
  return lf;
}

TEST(CommandLine, EachHelpSpellingPrintsTheUsageAndTouchesNothing) {
  for (const auto& p : programs) {
    std::string first_help;
    for (const std::string spelling : {"--help", "-h", "/?"}) {
      const std::string label = std::string(p.name) + " " + spelling;
      scratch_dir dir;
      write_inputs(dir);
      const auto before = contents(dir);
      const auto result = run(p, dir, {spelling});
      EXPECT_EQ(result.exit_code, 0) << label;
      EXPECT_FALSE(result.read_input) << label << ": does not wait for Enter";
      EXPECT_EQ(contents(dir), before) << label << ": no file made or changed";

      // Line breaks as every other message of the platform has them.
      const std::string help = without_cr(result.output);
      EXPECT_EQ(result.output, native(help)) << label;
      // "Usage: lister FOLDER...": the name, then its arguments if it takes any.
      const std::string usage = std::string("Usage: ") + p.name;
      ASSERT_EQ(help.rfind(usage, 0), 0u) << label << "\n" << help;
      EXPECT_NE(std::string(" \n").find(help[usage.size()]), std::string::npos) << label;
      for (const auto& file : p.files) {
        EXPECT_NE(help.find(file), std::string::npos) << label << ": names " << file;
      }
      EXPECT_NE(help.find("README.md"), std::string::npos) << label;
      ASSERT_FALSE(help.empty()) << label;
      EXPECT_EQ(help.back(), '\n') << label;
      std::size_t line_start = 0;
      for (std::size_t end; (end = help.find('\n', line_start)) != std::string::npos;
           line_start = end + 1) {
        EXPECT_LE(end - line_start, 80u)
            << label << ": fits a console line: " << help.substr(line_start, end - line_start);
      }
      if (first_help.empty()) first_help = result.output;
      EXPECT_EQ(result.output, first_help) << label << ": the same help for every spelling";
    }
  }
}

TEST(CommandLine, VersionPrintsTheProgramAndTheProjectVersion) {
  for (const auto& p : programs) {
    scratch_dir dir;
    write_inputs(dir);
    const auto before = contents(dir);
    const auto result = run(p, dir, {"--version"});
    EXPECT_EQ(result.exit_code, 0) << p.name;
    EXPECT_EQ(result.output, native(std::string(p.name) + " " + TOOLKIT_VERSION + "\n")) << p.name;
    EXPECT_FALSE(result.read_input) << p.name;
    EXPECT_EQ(contents(dir), before) << p.name;
  }
}

// Every other command line is ignored by the two programs that take no
// arguments and need no terminal: each runs exactly as without arguments, on
// its inputs as on a folder without them.
TEST(CommandLine, AnyOtherArgumentsRunTheProgramAsWithoutArguments) {
  const std::vector<std::string> command_lines[] = {
      // A second argument, even a second request.
      {"--help", "--version"},
      {"/?", "x"},
      {"-h", "-h"},
      // Near misses.
      {"--HELP"},
      {"-?"},
      {"--version=2"},
      // Anything else.
      {"file.txt"},
      {""},
  };
  for (const auto& p : {arranger, searcher}) {
    for (const bool with_inputs : {true, false}) {
      scratch_dir plain_dir;
      if (with_inputs) write_inputs(plain_dir);
      const auto plain = run(p, plain_dir, {});
      for (const auto& arguments : command_lines) {
        std::string label = std::string(p.name) + (with_inputs ? ", inputs:" : ", empty folder:");
        for (const auto& argument : arguments) label += " [" + argument + "]";
        scratch_dir dir;
        if (with_inputs) write_inputs(dir);
        const auto result = run(p, dir, arguments);
        EXPECT_EQ(result.exit_code, plain.exit_code) << label;
        EXPECT_EQ(result.output, plain.output) << label;
        EXPECT_EQ(result.read_input, plain.read_input) << label;
        EXPECT_EQ(contents(dir), contents(plain_dir)) << label;
      }
    }
  }
}

}  // namespace
