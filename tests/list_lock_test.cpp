// The lists' lock: one holder at a time, whose line others read, let go of
// when its holder ends, killed included; a file left behind holds nothing.
#include "engine/list_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "support/scratch_dir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// Gives the path with the platform's own separators, as UTF-8. The iterator pair copies u8string()
// whether its elements are char or, from C++20 on, char8_t.
std::string native(const fs::path& path) {
  const auto text = fs::path(path).make_preferred().u8string();
  return std::string(text.begin(), text.end());
}

TEST(ListLock, OneHolderAtATime) {
  testing_support::scratch_dir scratch;
  const std::string path = native(scratch / "file_arranged.lock");
  EXPECT_EQ(engine::lock_holder(path), "");
  {
    engine::list_lock first;
    std::string other;
    std::string error;
    ASSERT_TRUE(first.take(path, "lister --watch, process 1", &other, &error)) << error;
    EXPECT_TRUE(first.held());
    EXPECT_EQ(engine::lock_holder(path), "lister --watch, process 1");

    // The second lock lives in the same process, so the refusal has to hold between two objects
    // and not only between processes. The refused take hands back the holder's line and leaves
    // that line in place.
    engine::list_lock second;
    EXPECT_FALSE(second.take(path, "lister --watch, process 2", &other, &error));
    EXPECT_FALSE(second.held());
    EXPECT_EQ(other, "lister --watch, process 1");
    EXPECT_EQ(engine::lock_holder(path), "lister --watch, process 1");
  }
  // The inner block has ended, so the destructor of `first` has let go and its file must be gone
  // too.
  EXPECT_FALSE(fs::exists(scratch / "file_arranged.lock"));
  EXPECT_EQ(engine::lock_holder(path), "");
  engine::list_lock again;
  std::string other;
  std::string error;
  EXPECT_TRUE(again.take(path, "lister --watch, process 3", &other, &error)) << error;
}

// A holder that ended without letting go leaves its file and line behind.
TEST(ListLock, AFileLeftBehindHoldsNothing) {
  testing_support::scratch_dir scratch;
  scratch.write("file_arranged.lock", "lister --watch, process 9\r\n");
  const std::string path = native(scratch / "file_arranged.lock");
  EXPECT_EQ(engine::lock_holder(path), "");
  engine::list_lock lock;
  std::string other;
  std::string error;
  ASSERT_TRUE(lock.take(path, "lister --watch, process 10", &other, &error)) << error;
  EXPECT_EQ(engine::lock_holder(path), "lister --watch, process 10");
}

TEST(ListLock, AFileThatCannotBeMadeIsAnError) {
  testing_support::scratch_dir scratch;
  engine::list_lock lock;
  // Starts non-empty to show that a take failing for want of a file clears it: an empty `other`
  // with a filled `error` tells this failure from a lock held elsewhere.
  std::string other = "stale";
  std::string error;
  EXPECT_FALSE(lock.take(native(scratch / "missing" / "file_arranged.lock"), "me", &other, &error));
  EXPECT_EQ(other, "");
  EXPECT_NE(error, "");
  EXPECT_FALSE(lock.held());
}

// Another process holding the lock, killed at the end: this test program
// itself, started with the lock's path in the environment.
constexpr const char* holder_variable = "LIST_LOCK_TEST_HOLD";
constexpr const char* child_line = "lister --watch, the child";

#ifdef _WIN32

// The child's part, before any test runs: takes the lock and waits to be killed.
const bool child_ran = [] {
  const char* path = std::getenv(holder_variable);
  if (path == nullptr) return false;
  static engine::list_lock lock;
  std::string other;
  std::string error;
  // Ending here keeps the child from running the tests itself; the parent then sees no holder and
  // fails at its deadline.
  if (!lock.take(path, child_line, &other, &error)) ExitProcess(3);
  Sleep(INFINITE);
  return true;
}();

class holder_process {
 public:
  explicit holder_process(const std::string& lock_path) {
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    // The child gets a copy of this environment when it is created, so the variable is set before
    // and removed right after.
    SetEnvironmentVariableA(holder_variable, lock_path.c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Quoted because the program's path may hold spaces, and kept in a string of its own because
    // CreateProcessW may write to the command line.
    std::wstring command = L"\"" + std::wstring(program) + L"\"";
    started_ = CreateProcessW(program, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &process_) != 0;
    SetEnvironmentVariableA(holder_variable, nullptr);
  }
  ~holder_process() { kill(); }
  bool started() const { return started_; }
  void kill() {
    if (!started_) return;
    TerminateProcess(process_.hProcess, 9);
    // TerminateProcess only starts the ending; the wait makes sure the process is gone before the
    // caller looks at the lock.
    WaitForSingleObject(process_.hProcess, INFINITE);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
    started_ = false;
  }

 private:
  PROCESS_INFORMATION process_{};
  bool started_ = false;
};

#else

// The forked child stays inside the constructor until it is killed, so only the parent goes on
// with the test.
class holder_process {
 public:
  explicit holder_process(const std::string& lock_path) {
    child_ = fork();
    // Taken by the parent and also when fork fails with -1, which started() reports as false.
    if (child_ != 0) return;
    engine::list_lock lock;
    std::string other;
    std::string error;
    // _exit skips the exit handlers and buffered output that the child copied from the test
    // program.
    if (!lock.take(lock_path, child_line, &other, &error)) _exit(3);
    // pause returns after a handled signal, hence the loop.
    for (;;) pause();
  }
  ~holder_process() { kill(); }
  bool started() const { return child_ > 0; }
  void kill() {
    // Also keeps -1 from reaching the system's kill, where it would mean every process that may be
    // signalled. After the first call the destructor's call does nothing.
    if (child_ <= 0) return;
    ::kill(child_, SIGKILL);
    // Waits for the child's end and reaps it, so the lock can be checked at once.
    waitpid(child_, nullptr, 0);
    child_ = -1;
  }

 private:
  pid_t child_ = -1;
};

#endif

TEST(ListLock, AnotherProcessHoldsItUntilKilled) {
  testing_support::scratch_dir scratch;
  const std::string path = native(scratch / "file_arranged.lock");
  holder_process child(path);
  ASSERT_TRUE(child.started());
  // Starting a process takes a while under an emulator.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The child takes the lock at some time of its own, so its line is polled for; past the deadline
  // the next check fails instead of the test hanging.
  while (engine::lock_holder(path).empty() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(engine::lock_holder(path), child_line);
  engine::list_lock lock;
  std::string other;
  std::string error;
  EXPECT_FALSE(lock.take(path, "lister --watch, the parent", &other, &error));
  EXPECT_EQ(other, child_line);

  child.kill();
  // Checked without polling, which relies on kill() returning only after the child has ended.
  EXPECT_EQ(engine::lock_holder(path), "");
  // The same object that was refused above can take the lock later.
  EXPECT_TRUE(lock.take(path, "lister --watch, the parent", &other, &error)) << error;
  EXPECT_EQ(engine::lock_holder(path), "lister --watch, the parent");
}

}  // namespace
