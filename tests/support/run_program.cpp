#include "support/run_program.h"

#include <gtest/gtest.h>

#include "support/scratch_dir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace testing_support {
namespace fs = std::filesystem;

namespace {

#ifdef _WIN32

// Under wine the build hands us Unix paths; Windows sees them on drive Z:.
fs::path windows_path(const fs::path& path) {
  std::string text = path.string();
  if (!text.empty() && text[0] == '/') {
    for (char& ch : text) {
      if (ch == '/') ch = '\\';
    }
    text = "Z:" + text;
  }
  return fs::path(text);
}

// One argument as the C runtime's parser reads it back: in double quotes,
// with backslashes doubled only where a quote follows them.
std::wstring quoted_argument(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t ch : argument) {
    if (ch == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(ch == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += ch;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

HANDLE open_inheritable(const fs::path& file, bool for_writing) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(file.wstring().c_str(), for_writing ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     for_writing ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Starts the program. A start that fails is the machine's, not the
// program's (under wine on a busy machine CreateProcessW now and then does
// not start it): it is tried again a few times, briefly apart, and a start
// that still fails fails the test with the system's error code.
bool start_process(const fs::path& exe, std::wstring command_line, const fs::path& working_dir,
                   STARTUPINFOW* startup, PROCESS_INFORMATION* process) {
  constexpr int attempts = 5;
  DWORD error = 0;
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    if (CreateProcessW(exe.wstring().c_str(), command_line.data(), nullptr, nullptr, TRUE, 0,
                       nullptr, working_dir.wstring().c_str(), startup, process)) {
      return true;
    }
    error = GetLastError();
    if (attempt < attempts) Sleep(100 * attempt);
  }
  ADD_FAILURE() << "CreateProcessW could not start " << exe.string() << " in " << attempts
                << " attempts: GetLastError() = " << error;
  return false;
}

// The child shares the input file's position with us, so after it ends the
// position tells whether it read anything.
int spawn(const fs::path& program, const std::vector<std::string>& arguments,
          const fs::path& working_dir, const fs::path& input_file, const fs::path& output_file,
          bool* read_input) {
  const fs::path exe = windows_path(program);
  HANDLE input = open_inheritable(input_file, false);
  HANDLE output = open_inheritable(output_file, true);
  if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "the standard streams' files could not be opened: GetLastError() = "
                  << GetLastError();
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
    if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
    return -1;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  std::wstring command_line = L"\"" + exe.wstring() + L"\"";
  for (const std::string& argument : arguments) {
    command_line += L" " + quoted_argument(fs::path(argument).wstring());
  }
  const bool started = start_process(exe, command_line, working_dir, &startup, &process);
  DWORD exit_code = static_cast<DWORD>(-1);
  if (started) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &exit_code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  LARGE_INTEGER position{};
  const LARGE_INTEGER zero{};
  *read_input = SetFilePointerEx(input, zero, &position, FILE_CURRENT) && position.QuadPart > 0;
  CloseHandle(input);
  CloseHandle(output);
  return started ? static_cast<int>(exit_code) : -1;
}

#else

// The child shares the input file's offset with us, so after it ends the
// offset tells whether it read anything.
int spawn(const fs::path& program, const std::vector<std::string>& arguments,
          const fs::path& working_dir, const fs::path& input_file, const fs::path& output_file,
          bool* read_input) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const int input = open(input_file.c_str(), O_RDONLY);
  const pid_t child = input < 0 ? -1 : fork();
  if (child == 0) {
    const int output = open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (output < 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0 ||
        chdir(working_dir.c_str()) != 0) {
      _exit(126);
    }
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  const bool ended = child > 0 && waitpid(child, &status, 0) == child;
  if (input >= 0) {
    *read_input = lseek(input, 0, SEEK_CUR) > 0;
    close(input);
  }
  if (!ended) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

#endif

}  // namespace

run_result run_program(const fs::path& program, const fs::path& working_dir,
                       const std::string& input, const std::vector<std::string>& arguments) {
  // The captured streams live beside, not inside, the program's working folder.
  const fs::path streams = working_dir.parent_path() / (working_dir.filename().string() + ".io");
  fs::create_directories(streams);
  const fs::path input_file = streams / "stdin";
  write_file(input_file, input);
  const fs::path output_file = streams / "stdout";
  run_result result;
  result.exit_code =
      spawn(program, arguments, working_dir, input_file, output_file, &result.read_input);
  result.output = read_file(output_file);
  std::error_code ignored;
  fs::remove_all(streams, ignored);
  return result;
}

}  // namespace testing_support
