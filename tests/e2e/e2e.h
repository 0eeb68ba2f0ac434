// Shared pieces of the end-to-end tests: where the programs are, and the
// platform's line ends in what they write.
#ifndef TESTS_E2E_E2E_H_
#define TESTS_E2E_E2E_H_

#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace e2e {

using testing_support::native;

inline testing_support::run_result run_arranger(const testing_support::scratch_dir& dir,
                                                const std::string& input = std::string(),
                                                const std::vector<std::string>& arguments = {}) {
  return testing_support::run_program(ARRANGER_PATH, dir.path(), input, arguments);
}

inline testing_support::run_result run_searcher(const testing_support::scratch_dir& dir,
                                                const std::string& input = std::string(),
                                                const std::vector<std::string>& arguments = {}) {
  return testing_support::run_program(SEARCHER_PATH, dir.path(), input, arguments);
}

}  // namespace e2e

#endif  // TESTS_E2E_E2E_H_
