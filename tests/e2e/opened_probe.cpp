// A program for the finder's Ctrl+O test on Windows: started under any name,
// it writes that name (its file name, as the system started it) to
// opened_by.txt beside itself, so the test sees which program the shell ran.
#include <windows.h>

#include <cwchar>
#include <string>

int main() {
  wchar_t own[32768];
  const DWORD size = GetModuleFileNameW(nullptr, own, 32768);
  if (size == 0 || size >= 32768) return 1;
  std::wstring path(own, size);
  const std::size_t slash = path.find_last_of(L"\\/");
  const std::wstring folder = path.substr(0, slash + 1);
  const std::wstring name = path.substr(slash + 1);
  HANDLE file = CreateFileW((folder + L"opened_by.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  char bytes[1024];
  const int count = WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()),
                                        bytes, sizeof bytes, nullptr, nullptr);
  DWORD written = 0;
  WriteFile(file, bytes, static_cast<DWORD>(count), &written, nullptr);
  CloseHandle(file);
  return 0;
}
