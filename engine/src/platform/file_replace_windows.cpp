// Replacing a file whole on Windows: renamed with POSIX semantics where the
// system has them, else moved over the old one; written through with
// FlushFileBuffers.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/file_replace.h"
#include "toolkit/detail/handle_file.h"
#include "windows_path.h"

namespace engine {
namespace {

bool is_folder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// FILE_RENAME_INFO as Windows 10 gives it (flags in place of
// ReplaceIfExists), which older headers lack, with its class and flags.
struct rename_info_ex {
  DWORD flags;
  HANDLE root_directory;
  DWORD file_name_length;
  WCHAR file_name[1];
};
const auto file_rename_info_ex = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
constexpr DWORD rename_replace_if_exists = 0x1;
constexpr DWORD rename_posix_semantics = 0x2;

// Renames `from` over `to` once; the error, or ERROR_SUCCESS. POSIX
// semantics first (Windows 10 1709 on, NTFS): the name is replaced even
// while readers that share deletion hold the old file open. Where the system
// or the file system lacks them, MoveFileExW.
DWORD rename_once(const std::wstring& from, const std::wstring& to) {
  const HANDLE file = CreateFileW(from.c_str(), DELETE | SYNCHRONIZE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    const std::size_t name_bytes = to.size() * sizeof(wchar_t);
    std::vector<char> buffer(sizeof(rename_info_ex) + name_bytes);
    auto* info = reinterpret_cast<rename_info_ex*>(buffer.data());
    info->flags = rename_replace_if_exists | rename_posix_semantics;
    info->root_directory = nullptr;
    info->file_name_length = static_cast<DWORD>(name_bytes);
    std::memcpy(info->file_name, to.data(), name_bytes);
    const BOOL renamed = SetFileInformationByHandle(file, file_rename_info_ex, info,
                                                    static_cast<DWORD>(buffer.size()));
    const DWORD error = renamed ? ERROR_SUCCESS : GetLastError();
    CloseHandle(file);
    const bool unsupported = error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
                             error == ERROR_INVALID_FUNCTION;
    if (!unsupported) return error;
  }
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return ERROR_SUCCESS;
  }
  return GetLastError();
}

}  // namespace

bool replace_file(const char* from, const char* to) {
  const std::wstring from_path = full_path(from_wtf8(from));
  const std::wstring to_path = full_path(from_wtf8(to));
  // Another program holding the file (a scanner, an indexer, an editor)
  // mostly lets go within moments.
  const ULONGLONG give_up = GetTickCount64() + 3000;
  for (;;) {
    const DWORD error = rename_once(from_path, to_path);
    if (error == ERROR_SUCCESS) return true;
    const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                      (error == ERROR_ACCESS_DENIED && !is_folder(to_path));
    if (!held || GetTickCount64() >= give_up) return false;
    Sleep(100);
  }
}

std::FILE* open_partial_file(const char* path) {
  const HANDLE handle = CreateFileW(from_wtf8(path).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  std::FILE* file = toolkit::detail::stream_of_handle(handle, true);
  if (file == nullptr) return nullptr;
  std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

bool flush_to_disk(std::FILE* file) {
  return std::fflush(file) == 0 &&
         FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))) != 0;
}

bool link_file(const char* path, const char* link_path) {
  const std::wstring link_name = full_path(from_wtf8(link_path));
  DeleteFileW(link_name.c_str());
  return CreateHardLinkW(link_name.c_str(), full_path(from_wtf8(path)).c_str(), nullptr) != 0;
}

}  // namespace engine
