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

namespace console {
namespace {

// The UTF-16 of a path as the view shows it; false when a byte of it reads
// as no character, so that no other name than the one shown is used.
bool wide_path(const held_path& path, std::wstring* wide) {
  std::u16string units;
  const bool clean = utf16_path(path, &units);
  wide->assign(units.begin(), units.end());
  return clean;
}

constexpr char not_characters[] = "the path holds bytes that are no character.";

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
    std::wstring file;
    if (!wide_path(path, &file)) return {false, std::string("Not opened: ") + not_characters};
    start_com();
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
    std::wstring file;
    if (!wide_path(path, &file)) return {false, std::string("Not opened: ") + not_characters};
    start_com();
    PIDLIST_ABSOLUTE item = nullptr;
    if (FAILED(SHParseDisplayName(file.c_str(), nullptr, &item, 0, nullptr)) || item == nullptr)
      return {false, "Could not open its folder: it is not there."};
    const HRESULT shown = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
    CoTaskMemFree(item);
    if (SUCCEEDED(shown) || start_explorer_selecting(file)) return {true, "Opened its folder."};
    return {false, "Could not open its folder."};
  }

  action_outcome copy_path(const held_path& path) override {
    std::wstring text;
    if (!wide_path(path, &text)) return {false, std::string("Not copied: ") + not_characters};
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
