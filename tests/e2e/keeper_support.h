// What the keeper's end-to-end tests share: `lister --watch` started in the
// background and stopped, and the lists it keeps checked against a fresh
// `lister` run of the same folders. Linux only.
#ifndef TESTS_E2E_KEEPER_SUPPORT_H_
#define TESTS_E2E_KEEPER_SUPPORT_H_

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_dir.h"

namespace keeper_test {

namespace fs = std::filesystem;
using testing_support::read_file;

// A program started in `dir`, standard input empty, standard output and
// error into `log` (LISTER_THREADS=2, and `environment` added, "NAME=VALUE").
inline pid_t start_program(const std::vector<std::string>& command, const fs::path& dir,
                           const fs::path& log, const std::vector<std::string>& environment = {}) {
  // Taken away before, so that nothing of an earlier run is read as this one's.
  std::remove(log.c_str());
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int input = open("/dev/null", O_RDONLY);
  const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
  if (input < 0 || output < 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0 || dup2(output, 2) < 0 ||
      chdir(dir.c_str()) != 0) {
    _exit(127);
  }
  setenv("LISTER_THREADS", "2", 1);
  for (const std::string& variable : environment) putenv(const_cast<char*>(variable.c_str()));
  std::vector<char*> arguments;
  for (const std::string& part : command) arguments.push_back(const_cast<char*>(part.c_str()));
  arguments.push_back(nullptr);
  execv(arguments[0], arguments.data());
  _exit(127);
}

// Its exit code once it ended; -1 when a signal ended it.
inline int wait_exit(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct finished_run {
  int exit_code;
  std::string said;  // standard output and error
};

// Runs `command` in `dir` to its end.
inline finished_run run_to_end(const std::vector<std::string>& command, const fs::path& dir) {
  const fs::path log = dir.parent_path() / (dir.filename().string() + ".run.log");
  const int code = wait_exit(start_program(command, dir, log));
  return {code, read_file(log)};
}

// Polls `done` every 20 ms for up to `limit`; whether it came true.
template <typename condition>
bool eventually(condition done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The files of the lists, as two runs must agree on them: the details file
// without the arranged list's write time in its header, which is the time
// each run wrote it.
struct lists_files {
  std::string list;
  std::string arranged;
  std::string details;
  bool operator==(const lists_files& other) const {
    return list == other.list && arranged == other.arranged && details == other.details;
  }
};

inline std::string file_or_empty(const fs::path& file) {
  std::error_code error;
  return fs::exists(file, error) ? read_file(file) : std::string();
}

inline lists_files lists_in(const fs::path& dir) {
  lists_files files{file_or_empty(dir / "file.txt"), file_or_empty(dir / "file_arranged.txt"),
                    file_or_empty(dir / "file_arranged.details")};
  if (files.details.size() >= 32) files.details.replace(24, 8, 8, '\0');
  return files;
}

// The identity of the arranged list in `dir` (a new one each time the lists
// are put in place), 0 when there is none.
inline ino_t arranged_identity(const fs::path& dir) {
  struct stat info;
  return stat((dir / "file_arranged.txt").c_str(), &info) == 0 ? info.st_ino : 0;
}

// A keeper run in the background in `dir`, ended (TERM) when it goes. What
// it says goes to a file in `log_dir` (the parent of `dir` when empty).
class running_keeper {
 public:
  running_keeper(const fs::path& dir, const std::vector<std::string>& roots,
                 const std::vector<std::string>& environment = {},
                 const std::vector<std::string>& run_as = {}, const fs::path& log_dir = {})
      : dir_(dir),
        log_((log_dir.empty() ? dir.parent_path() : log_dir) /
             (dir.filename().string() + ".keeper.log")) {
    std::vector<std::string> command = run_as;
    command.push_back(LISTER_PATH);
    command.push_back("--watch");
    command.insert(command.end(), roots.begin(), roots.end());
    pid_ = start_program(command, dir, log_, environment);
  }
  running_keeper(const running_keeper&) = delete;
  running_keeper& operator=(const running_keeper&) = delete;
  ~running_keeper() {
    if (pid_ > 0) stop();
  }

  pid_t pid() const { return pid_; }
  std::string said() const { return file_or_empty(log_); }

  // Whether it has listed and watches, within 10 s.
  bool keeping() const {
    return eventually(
        [this] { return said().find("keeping the lists current") != std::string::npos; });
  }

  // Ends it as Ctrl+C or kill does; its exit code.
  int stop(int signal_number = SIGTERM) {
    kill(pid_, signal_number);
    const int code = wait_exit(pid_);
    pid_ = -1;
    return code;
  }

 private:
  fs::path dir_;
  fs::path log_;
  pid_t pid_ = -1;
};

}  // namespace keeper_test

#endif  // TESTS_E2E_KEEPER_SUPPORT_H_
