// The keeper started on Windows: lister.exe from the finder's own folder, in
// a new console (its window says how to stop it) and a new process group
// (the finder's Ctrl+C never reaches it), inheriting no handle.
#include <windows.h>

#include <string>

#include "keeper_command.h"
#include "keeper_start.h"
#include "toolkit/detail/utf8.h"

namespace finder {

std::string lister_beside_finder() {
  std::wstring own(32768, L'\0');
  const DWORD size = GetModuleFileNameW(nullptr, &own[0], static_cast<DWORD>(own.size()));
  // A path that does not fit is cut short and the buffer's full size returned, so equality counts
  // as failure too.
  if (size == 0 || size >= own.size()) return std::string();
  own.resize(size);
  const std::size_t slash = own.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return std::string();
  // The separator stays: for C:\tools\finder.exe, slash is 8 and the first 9 characters are kept.
  const std::wstring lister = own.substr(0, slash + 1) + L"lister.exe";
  const DWORD attributes = GetFileAttributesW(lister.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return std::string();
  std::string text;
  // WTF-8 also carries unpaired surrogates, which Windows allows in file names, so start() can
  // turn the path back unchanged.
  toolkit::utf8::append_utf16_as_wtf8(lister.data(), lister.size(), &text);
  return text;
}

keeper_process::~keeper_process() {
  // Closing the handle does not end the keeper, which may outlive this object.
  if (process_ != nullptr) CloseHandle(static_cast<HANDLE>(process_));
}

bool keeper_process::start(const std::string& lister, const std::vector<engine::list_root>& roots,
                           std::string* why) {
  std::wstring program;
  std::wstring command;
  toolkit::utf8::append_wtf8_as_utf16(lister, &program);
  toolkit::utf8::append_wtf8_as_utf16(keeper_command_line(lister, roots), &command);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  // The program is named apart from the command line, so spaces in its path cannot mislead the
  // system. CreateProcessW may write into the command line, hence the modifiable buffer.
  if (!CreateProcessW(program.c_str(), &command[0], nullptr, nullptr, FALSE,
                      CREATE_NEW_CONSOLE | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup,
                      &started)) {
    *why = "the system would not start it (error " + std::to_string(GetLastError()) + ").";
    return false;
  }
  CloseHandle(started.hThread);
  // Kept open for running() to ask about; the destructor closes it.
  process_ = started.hProcess;
  return true;
}

// A process handle is signalled once its process ends, so a wait of zero milliseconds that times
// out means it still runs.
bool keeper_process::running() const {
  return process_ != nullptr &&
         WaitForSingleObject(static_cast<HANDLE>(process_), 0) == WAIT_TIMEOUT;
}

}  // namespace finder
