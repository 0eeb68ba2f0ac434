// The lister's system side on Windows: folders read with FindFirstFileExW
// in large fetches, paths opened with the \\?\ prefix so that no length
// limit applies, names kept as WTF-8 (UTF-8 that also carries a surrogate
// without its partner, so every name converts back to the same UTF-16).
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <cwchar>

#include "toolkit/detail/folder_reader.h"
#include "toolkit/detail/utf8.h"

namespace toolkit {
namespace {

void append_wtf8(const wchar_t* text, std::size_t size, std::string* out) {
  utf8::append_utf16_as_wtf8(text, size, out);
}

// The UTF-16 that WTF-8 `text` stands for. The names here come from the
// system or the lister's own texts, so a byte that is no character (shown as
// U+FFFD) means nothing worse than a name that is not found.
std::wstring from_wtf8(const std::string& text) {
  std::wstring wide;
  utf8::append_wtf8_as_utf16(text, &wide);
  return wide;
}

// The path to hand to the system for the folder `path` (a full path in
// WTF-8), with the prefix that lifts the length limit.
std::wstring long_path(const std::string& path) {
  const std::wstring wide = from_wtf8(path);
  if (wide.compare(0, 4, L"\\\\?\\") == 0) return wide;
  if (wide.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + wide.substr(2);
  return L"\\\\?\\" + wide;
}

// The written form of a full path: the \\?\ prefix, if any, taken off.
std::string written_path(std::wstring path) {
  if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
    path = L"\\\\" + path.substr(8);
  } else if (path.compare(0, 4, L"\\\\?\\") == 0) {
    path = path.substr(4);
  }
  while (!path.empty() && path.back() == L'\\') path.pop_back();
  std::string out;
  append_wtf8(path.data(), path.size(), &out);
  return out;
}

bool is_dot_or_dot_dot(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

std::atomic<bool>* interruption_flag = nullptr;

BOOL WINAPI note_interruption(DWORD event) {
  if (interruption_flag != nullptr) interruption_flag->store(true);
  // A closed window ends the process when this returns: leave the program
  // a moment to take its partial lists away.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    Sleep(3000);
  }
  return TRUE;
}

bool stderr_console() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace

folder_status read_folder(const std::string& native_path, volume_id, folder_listing* listing,
                          volume_id* volume) {
  listing->clear();
  *volume = 0;
  const std::wstring pattern = long_path(native_path) + L"\\*";
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) return folder_status::read;
    return (error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY ||
            error == ERROR_INVALID_NAME)
               ? folder_status::gone
               : folder_status::unreadable;
  }
  folder_status status = folder_status::read;
  do {
    if (is_dot_or_dot_dot(found.cFileName)) continue;
    const bool is_folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool is_link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    const std::size_t at = listing->names.size();
    append_wtf8(found.cFileName, std::wcslen(found.cFileName), &listing->names);
    listing->entries.push_back({static_cast<std::uint32_t>(at),
                                static_cast<std::uint32_t>(listing->names.size() - at),
                                is_folder && !is_link, is_folder});
  } while (FindNextFileW(search, &found));
  if (GetLastError() != ERROR_NO_MORE_FILES) {
    listing->clear();
    status = folder_status::unreadable;
  }
  FindClose(search);
  return status;
}

std::string join_native(const std::string& folder, const char* name, std::size_t size) {
  std::string path;
  path.reserve(folder.size() + 1 + size);
  return path.append(folder).append(1, '\\').append(name, size);
}

bool list_roots_from_arguments(int, char**, std::vector<list_root>* roots, std::string* error) {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) {
    *error = "the command line couldn't be read.";
    return false;
  }
  for (int i = 1; i < count; ++i) {
    const DWORD needed = GetFullPathNameW(arguments[i], 0, nullptr, nullptr);
    std::wstring full(needed, L'\0');
    const DWORD got = needed == 0 ? 0 : GetFullPathNameW(arguments[i], needed, &full[0], nullptr);
    if (got == 0 || got >= needed) {
      std::string name;
      append_wtf8(arguments[i], std::wcslen(arguments[i]), &name);
      *error = "'" + name + "' is not a folder name.";
      LocalFree(arguments);
      return false;
    }
    full.resize(got);
    const std::string written = written_path(full);
    roots->push_back({written, written});
  }
  LocalFree(arguments);
  if (count > 1) return true;
  *roots = fixed_drive_roots();
  if (roots->empty()) {
    *error = "this computer has no fixed local drive to list.";
    return false;
  }
  return true;
}

std::vector<list_root> fixed_drive_roots() {
  std::vector<list_root> roots;
  const DWORD drives = GetLogicalDrives();
  for (int letter = 0; letter < 26; ++letter) {
    if ((drives & (DWORD{1} << letter)) == 0) continue;
    const wchar_t root[] = {static_cast<wchar_t>(L'A' + letter), L':', L'\\', L'\0'};
    if (GetDriveTypeW(root) != DRIVE_FIXED) continue;
    const std::string written{static_cast<char>('A' + letter), ':'};
    roots.push_back({written, written});
  }
  return roots;
}

bool replace_file(const char* from, const char* to) {
  return MoveFileExW(from_wtf8(from).c_str(), from_wtf8(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void catch_interruptions(std::atomic<bool>* requested) {
  interruption_flag = requested;
  SetConsoleCtrlHandler(note_interruption, TRUE);
}

bool console_is_own() {
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

bool status_is_terminal() { return stderr_console(); }

void write_status(const std::string& text) {
  if (stderr_console()) {
    const std::wstring wide = from_wtf8(text);
    DWORD written = 0;
    WriteConsoleW(GetStdHandle(STD_ERROR_HANDLE), wide.data(), static_cast<DWORD>(wide.size()),
                  &written, nullptr);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace toolkit
