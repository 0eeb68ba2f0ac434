// The lists' lock on Windows: the lock file held open for writing and
// shared only for reading, which the system lets go of when the holder
// ends, however it ends. Another open for writing is refused with a sharing
// violation for as long as it is held; its line is read through an open
// that shares everything.
#include <windows.h>

#include "engine/list_lock.h"
#include "windows_path.h"

namespace engine {
namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The holder's line at the start of the lock file at `path` (a full path),
// read through an open that disturbs no holder; "" when unreadable.
std::string holder_line(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "";
  char text[512];
  DWORD size = 0;
  const BOOL read = ReadFile(file, text, sizeof text, &size, nullptr);
  CloseHandle(file);
  if (!read) return "";
  const std::string line(text, size);
  const std::size_t end = line.find_first_of("\r\n");
  return end == std::string::npos ? line : line.substr(0, end);
}

std::string known_holder(const std::wstring& path) {
  const std::string line = holder_line(path);
  return line.empty() ? "another program" : line;
}

// Opens the lock file for writing, shared only for reading. A moment's open
// of someone only looking (lock_holder) is waited out; a keeper's is not.
HANDLE open_exclusively(const std::wstring& path, DWORD* error) {
  for (int tries = 0;; ++tries) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    *error = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    if (*error != ERROR_SHARING_VIOLATION || tries == 10) return file;
    Sleep(20);
  }
}

bool write_line(HANDLE file, const std::string& line) {
  DWORD written = 0;
  return SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0 && SetEndOfFile(file) &&
         WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
         written == line.size();
}

}  // namespace

list_lock::~list_lock() {
  if (handle_ == nullptr) return;
  CloseHandle(handle_);
  // Refused when another has taken it in the meantime: it is theirs then.
  DeleteFileW(full_path(from_wtf8(path_)).c_str());
}

bool list_lock::take(const std::string& lock_path, const std::string& holder,
                     std::string* other_holder, std::string* error) {
  other_holder->clear();
  const std::wstring path = full_path(from_wtf8(lock_path));
  DWORD open_error = ERROR_SUCCESS;
  const HANDLE file = open_exclusively(path, &open_error);
  if (file == INVALID_HANDLE_VALUE) {
    if (open_error == ERROR_SHARING_VIOLATION) {
      *other_holder = known_holder(path);
    } else {
      *error = "'" + lock_path + "' couldn't be made.";
    }
    return false;
  }
  if (!write_line(file, holder + "\r\n")) {
    *error = "'" + lock_path + "' couldn't be written.";
    CloseHandle(file);
    DeleteFileW(path.c_str());
    return false;
  }
  path_ = lock_path;
  handle_ = file;
  return true;
}

bool list_lock::held() const { return handle_ != nullptr; }

std::string lock_holder(const std::string& lock_path) {
  const std::wstring path = full_path(from_wtf8(lock_path));
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, share_all, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return "";
  }
  return GetLastError() == ERROR_SHARING_VIOLATION ? known_holder(path) : "";
}

}  // namespace engine
