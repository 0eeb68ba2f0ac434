// What the lister's end-to-end tests share: trees made on disk (folders,
// files, links to folders, also under wine), the arguments that name them,
// the lists expected of them, and the lister run on them.
#ifndef TESTS_E2E_LISTER_SUPPORT_H_
#define TESTS_E2E_LISTER_SUPPORT_H_

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e.h"
#include "support/bytes.h"

#ifdef _WIN32
#include <stdlib.h>
#include <windows.h>
#endif

namespace lister_test {

namespace fs = std::filesystem;
using e2e::native;
using testing_support::run_result;
using testing_support::scratch_dir;
using testing_support::shown;

inline const std::string mark = "\xEF\xBB\xBF";

#ifdef _WIN32
constexpr bool on_windows = true;
#else
constexpr bool on_windows = false;
#endif

// A file system path from UTF-8 (or, on Linux, any bytes).
inline fs::path path_of(const std::string& utf8) {
#ifdef _WIN32
  return fs::u8path(utf8);
#else
  return fs::path(utf8);
#endif
}

// A tree to make: folders and files (relative paths with '/'), symbolic
// links to folders (path and target), and the paths the source list holds
// below its root, in order, with '\'.
struct tree_case {
  const char* what;
  std::vector<std::string> folders;
  std::vector<std::string> files;
  std::vector<std::pair<std::string, std::string>> links;
  std::vector<std::string> expected;
};

#ifdef _WIN32
// Under wine, runs the Unix program `program` (as "Z:\\bin\\ln") on
// `file_name` (a Windows name, handed over as its Unix path) after
// `arguments`, then waits until `file_name` exists when `made`, or is gone.
// False elsewhere: nothing is run.
inline bool run_unix_tool_under_wine(const wchar_t* program, const std::wstring& arguments,
                                     const fs::path& file_name, bool made) {
  using unix_name_of = char* (*)(const wchar_t*);
  // Through void*, as a function's type may not be cast to another's.
  const auto unix_name = reinterpret_cast<unix_name_of>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
  if (unix_name == nullptr) return false;
  char* unix_path = unix_name(file_name.wstring().c_str());
  if (unix_path == nullptr) return false;
  std::wstring command = L"tool " + arguments + L" \"" + fs::u8path(unix_path).wstring() + L"\"";
  HeapFree(GetProcessHeap(), 0, unix_path);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // Wine neither waits for a Unix program nor gives its exit code.
  const auto done = [&] {
    return (GetFileAttributesW(file_name.wstring().c_str()) != INVALID_FILE_ATTRIBUTES) == made;
  };
  for (int tries = 0; tries < 200 && !done(); ++tries) Sleep(50);
  return true;
}
#endif

// Makes `link`, a symbolic link to the folder `target`. Wine cannot make
// one itself: there Unix's ln makes it, which wine then shows as a reparse
// point.
inline void make_folder_link(const std::string& target, const fs::path& link) {
#ifdef _WIN32
  const std::wstring arguments = L"-s \"" + path_of(target).wstring() + L"\"";
  if (run_unix_tool_under_wine(L"Z:\\bin\\ln", arguments, link, true)) {
    EXPECT_NE(GetFileAttributesW(link.wstring().c_str()), INVALID_FILE_ATTRIBUTES) << link;
    return;
  }
#endif
  fs::create_directory_symlink(path_of(target), link);
}

// Takes away the links of `tree`, which the scratch folder's removal cannot
// under wine.
inline void remove_folder_links(const fs::path& root, const tree_case& tree) {
  for (const auto& link : tree.links) {
#ifdef _WIN32
    if (run_unix_tool_under_wine(L"Z:\\bin\\rm", L"-f", root / path_of(link.first), false)) {
      continue;
    }
#endif
    fs::remove(root / path_of(link.first));
  }
}

inline void make_tree(const fs::path& root, const tree_case& tree) {
  fs::create_directories(root);
  for (const std::string& folder : tree.folders) fs::create_directories(root / path_of(folder));
  for (const std::string& file : tree.files) testing_support::write_file(root / path_of(file), "x");
  for (const auto& link : tree.links) make_folder_link(link.second, root / path_of(link.first));
}

// The argument naming folder `root`, with a final separator when asked.
inline std::string root_argument(const fs::path& root, bool final_separator) {
  const std::string folder = root.string() + (final_separator ? (on_windows ? "\\" : "/") : "");
  return on_windows ? folder : folder + "=C:\\";
}

// The name the paths below `root` are written under.
inline std::string written_root(const fs::path& root) { return on_windows ? root.string() : "C:"; }

inline std::string expected_list(const fs::path& root, const std::vector<std::string>& paths) {
  std::string list = mark;
  for (const std::string& path : paths) list += native(written_root(root) + "\\" + path + "\n");
  return list;
}

inline void set_threads(const char* count) {
#ifdef _WIN32
  _putenv_s("LISTER_THREADS", count);
#else
  setenv("LISTER_THREADS", count, 1);
#endif
}

inline run_result run_lister(const scratch_dir& dir, const std::vector<std::string>& arguments) {
  return testing_support::run_program(LISTER_PATH, dir.path(), "", arguments);
}

// What the arranger writes from `list`.
inline std::string arranged_by_arranger(const std::string& list) {
  scratch_dir dir;
  dir.write("file.txt", list);
  e2e::run_arranger(dir);
  return dir.read("file_arranged.txt");
}

}  // namespace lister_test

#endif  // TESTS_E2E_LISTER_SUPPORT_H_
