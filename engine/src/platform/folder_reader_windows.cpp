// The lister's system side on Windows: folders read with FindFirstFileExW
// in large fetches (each entry's size and write time taken from them), paths
// opened with the \\?\ prefix so that no length limit applies, names kept
// as WTF-8 (UTF-8 that also carries a surrogate without its partner, so
// every name converts back to the same UTF-16).
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <mutex>
#include <vector>

#include "engine/folder_reader.h"
#include "engine/reparse_tag.h"
#include "toolkit/detail/utf8.h"
#include "windows_path.h"

namespace engine {
namespace {

void append_wtf8(const wchar_t* text, std::size_t size, std::string* out) {
  toolkit::utf8::append_utf16_as_wtf8(text, size, out);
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

// Ticks from 1601-01-01, where Windows counts from, to 1970-01-01.
constexpr std::int64_t ticks_1601_to_1970 = 116444736000000000;

std::uint64_t joined(DWORD high, DWORD low) {
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

// An entry's size and write time as the enumeration gives them, with no call
// of its own (a link's own; 0 for a folder, whose total the walk adds up).
entry_details details_of(const WIN32_FIND_DATAW& found, bool is_folder) {
  entry_details details;
  details.known = true;
  details.is_folder = is_folder;
  details.size = is_folder ? 0 : joined(found.nFileSizeHigh, found.nFileSizeLow);
  const std::uint64_t since_1601 =
      joined(found.ftLastWriteTime.dwHighDateTime, found.ftLastWriteTime.dwLowDateTime);
  details.write_time = static_cast<std::int64_t>(since_1601) - ticks_1601_to_1970;
  return details;
}

bool is_dot_or_dot_dot(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

std::atomic<bool>* interruption_flag = nullptr;

// What a second interruption does (on_second_interruption): the handler runs
// on a thread of its own, so a lock guards it.
std::mutex second_interruption_mutex;
bool second_interruption_ends = true;
std::vector<std::wstring> second_interruption_leftovers;
std::string last_words_text;
void (*after_first_interruption)() = nullptr;

// The second interruption: the user will not wait for a folder that does not
// answer. The lists being made are taken away (they are open, but shared for
// deletion) and the process ends without waiting for its threads.
void end_at_once() {
  std::lock_guard<std::mutex> lock(second_interruption_mutex);
  if (!second_interruption_ends) return;
  for (const std::wstring& path : second_interruption_leftovers) DeleteFileW(path.c_str());
  // The last words are ASCII: the bytes as they are suit a console too.
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), last_words_text.data(),
            static_cast<DWORD>(last_words_text.size()), &written, nullptr);
  TerminateProcess(GetCurrentProcess(), 1);
}

BOOL WINAPI note_interruption(DWORD event) {
  if (interruption_flag != nullptr) {
    if (interruption_flag->exchange(true)) {
      end_at_once();
    } else if (after_first_interruption != nullptr) {
      after_first_interruption();
    }
  }
  // A closed window ends the process when this returns: leave the program
  // a moment to take its partial lists away.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    Sleep(3000);
  }
  return TRUE;
}

bool identify_handle(HANDLE handle, file_identity* identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  identity->volume = info.dwVolumeSerialNumber;
  identity->file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

}  // namespace

static_assert(reparse_tag_is_link(IO_REPARSE_TAG_SYMLINK) &&
                  reparse_tag_is_link(IO_REPARSE_TAG_MOUNT_POINT),
              "links and junctions are name surrogates");

folder_status read_folder(const folder_place& place, volume_id, folder_listing* listing,
                          volume_id* volume, folder_place* below) {
  listing->clear();
  *volume = 0;
  *below = place;
  const std::wstring pattern = long_path(place.path) + L"\\*";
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
    // The tag comes with the entry: no folder is opened to tell a link.
    const bool is_link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                         reparse_tag_is_link(found.dwReserved0);
    const auto at = static_cast<std::uint32_t>(listing->names.size());
    append_wtf8(found.cFileName, std::wcslen(found.cFileName), &listing->names);
    const auto size = static_cast<std::uint32_t>(listing->names.size() - at);
    listing->entries.push_back(
        {at, size, at, size, is_folder && !is_link, is_folder, details_of(found, is_folder)});
  } while (FindNextFileW(search, &found));
  if (GetLastError() != ERROR_NO_MORE_FILES) {
    listing->clear();
    status = folder_status::unreadable;
  }
  FindClose(search);
  return status;
}

folder_place subfolder_place(const folder_place& below, const char* name, std::size_t size) {
  folder_place place;
  place.path.reserve(below.path.size() + 1 + size);
  place.path.append(below.path).append(1, '\\').append(name, size);
  return place;
}

bool list_roots_from_arguments(int, char**, std::vector<list_root>* roots, std::string* error) {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) {
    *error = "the command line couldn't be read.";
    return false;
  }
  // The keeper's option comes first, and names no folder.
  const int first = count > 1 && std::wcscmp(arguments[1], L"--watch") == 0 ? 2 : 1;
  for (int i = first; i < count; ++i) {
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
  if (count > first) return true;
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

// Sets *identity to that of the file at the full path `path`.
bool identify_full_path(const std::wstring& path, file_identity* identity) {
  const HANDLE handle = CreateFileW(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool identified = identify_handle(handle, identity);
  CloseHandle(handle);
  return identified;
}

bool identify_path(const std::string& path, file_identity* identity) {
  return identify_full_path(full_path(from_wtf8(path)), identity);
}

bool identify_file(const folder_place& place, file_identity* identity) {
  return identify_full_path(long_path(place.path), identity);
}

void on_second_interruption(bool end_at_once, const std::vector<std::string>& leftovers) {
  std::lock_guard<std::mutex> lock(second_interruption_mutex);
  second_interruption_ends = end_at_once;
  second_interruption_leftovers.clear();
  for (const std::string& path : leftovers) {
    second_interruption_leftovers.push_back(full_path(from_wtf8(path)));
  }
}

void catch_interruptions(std::atomic<bool>* requested, const std::string& last_words,
                         void (*then)()) {
  interruption_flag = requested;
  after_first_interruption = then;
  last_words_text = last_words;
  SetConsoleCtrlHandler(note_interruption, TRUE);
}

}  // namespace engine
