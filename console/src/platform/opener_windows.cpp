// The opener on Windows: the shell opens the file and shows its folder, the
// clipboard takes the path as Unicode text. The path always goes to the
// system as one string of its own (ShellExecuteExW's file, a parsed shell
// item), never inside a command line, so no character of a name can add a
// command.
#include <windows.h>
// After windows.h, which they need.
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>

#include "console/opener.h"
#include "engine/wtf8.h"

namespace console {
namespace {

// The UTF-16 of a path as the list holds it.
std::wstring wide_path(const held_path& path) {
  if (path.unicode) return engine::from_wtf8(std::string(path.bytes));
  const int size = static_cast<int>(path.bytes.size());
  const int count = MultiByteToWideChar(CP_ACP, 0, path.bytes.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(count), L'\0');
  if (count > 0) MultiByteToWideChar(CP_ACP, 0, path.bytes.data(), size, &wide[0], count);
  return wide;
}

// Why the shell could not open a path, from ShellExecuteExW's hInstApp.
std::string shell_error(INT_PTR code) {
  switch (code) {
    case SE_ERR_FNF:
    case SE_ERR_PNF:
      return "it is not there.";
    case SE_ERR_ACCESSDENIED:
      return "access is denied.";
    case SE_ERR_NOASSOC:
    case SE_ERR_ASSOCINCOMPLETE:
      return "no program is set to open it.";
    default:
      return "the system refused (code " + std::to_string(static_cast<long long>(code)) + ").";
  }
}

// Starts the Windows folder `explorer.exe /select,"file"` without a shell:
// for a system whose shell cannot open a folder at an item itself.
bool start_explorer_selecting(const std::wstring& file) {
  std::wstring command = explorer_select_command(file);
  wchar_t windows[MAX_PATH];
  const UINT size = GetWindowsDirectoryW(windows, MAX_PATH);
  if (command.empty() || size == 0 || size >= MAX_PATH) return false;
  const std::wstring program = std::wstring(windows, size) + L"\\explorer.exe";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // DETACHED_PROCESS: no console of ours for it to write on.
  if (!CreateProcessW(program.c_str(), &command[0], nullptr, nullptr, FALSE, DETACHED_PROCESS,
                      nullptr, nullptr, &startup, &started)) {
    return false;
  }
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return true;
}

class shell_opener : public opener {
 public:
  ~shell_opener() override {
    if (com_) CoUninitialize();
  }

  action_outcome open_file(const held_path& path) override {
    start_com();
    const std::wstring file = wide_path(path);
    // The default verb, the path as the file and no parameters. A console
    // program gets a console of its own instead of drawing over the view.
    SHELLEXECUTEINFOW request{};
    request.cbSize = sizeof request;
    request.fMask = SEE_MASK_NO_CONSOLE | SEE_MASK_NOASYNC;
    request.lpFile = file.c_str();
    request.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&request)) {
      return {false,
              "Could not open it: " + shell_error(reinterpret_cast<INT_PTR>(request.hInstApp))};
    }
    return {true, "Opened."};
  }

  action_outcome open_folder(const held_path& path) override {
    start_com();
    const std::wstring file = wide_path(path);
    PIDLIST_ABSOLUTE item = nullptr;
    if (FAILED(SHParseDisplayName(file.c_str(), nullptr, &item, 0, nullptr)) || item == nullptr)
      return {false, "Could not open its folder: it is not there."};
    const HRESULT shown = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
    CoTaskMemFree(item);
    if (SUCCEEDED(shown) || start_explorer_selecting(file)) return {true, "Opened its folder."};
    return {false, "Could not open its folder."};
  }

  action_outcome copy_path(const held_path& path) override {
    const std::wstring text = wide_path(path);
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr) return {false, "Could not copy the path: out of memory."};
    void* held = GlobalLock(memory);
    std::memcpy(held, text.c_str(), bytes);
    GlobalUnlock(memory);
    // Another program may hold the clipboard for a moment.
    bool open = false;
    for (int attempt = 0; attempt < 10 && !(open = OpenClipboard(nullptr) != 0); ++attempt)
      Sleep(20);
    if (!open) {
      GlobalFree(memory);
      return {false, "Could not copy the path: the clipboard is busy."};
    }
    EmptyClipboard();
    const bool set = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    if (!set) {
      GlobalFree(memory);  // still ours when the clipboard did not take it
      return {false, "Could not copy the path."};
    }
    return {true, "Copied."};
  }

 private:
  // The shell's calls want COM on the calling thread. It starts with the
  // first of them, not before: a finder that opens nothing runs as it did
  // (under wine, COM's threads change how a signal ends the program). A
  // failure here makes the calls fail, which they report.
  void start_com() {
    if (com_tried_) return;
    com_tried_ = true;
    com_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  }

  bool com_tried_ = false;
  bool com_ = false;
};

}  // namespace

std::unique_ptr<opener> system_opener(terminal&) { return std::make_unique<shell_opener>(); }

}  // namespace console
