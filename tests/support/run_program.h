// Runs a built program the way a user does: in a given working folder, with
// standard input from given bytes (or closed), capturing standard output.
#ifndef TESTS_SUPPORT_RUN_PROGRAM_H_
#define TESTS_SUPPORT_RUN_PROGRAM_H_

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct run_result {
  int exit_code = -1;
  std::string output;       // standard output, byte for byte
  bool read_input = false;  // whether the program read anything of its standard input
};

// Runs `program` in `working_dir` with `arguments` after its own name (none
// by default). Standard input is a file holding `input` (at its end at once
// when `input` is empty); standard output is captured exactly (on Windows in
// the program's own text mode, CR LF included).
run_result run_program(const std::filesystem::path& program,
                       const std::filesystem::path& working_dir,
                       const std::string& input = std::string(),
                       const std::vector<std::string>& arguments = {});

}  // namespace testing_support

#endif  // TESTS_SUPPORT_RUN_PROGRAM_H_
