// An 8-bit path on Windows: UTF-8 where the whole path is, else the console's
// code page, which cmd writes a redirected `dir` in.
#include <windows.h>

#include <algorithm>

#include "console/eight_bit.h"

namespace console {
namespace {

// The one character that the `size` bytes at `at` make in `code_page`, or
// no character when the code page has none for them.
toolkit::utf8::character one_character(const char* at, int size, unsigned code_page) {
  wchar_t wide[2];
  const int count = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, at, size, wide, 2);
  if (count != 1 || (wide[0] >= 0xD800 && wide[0] <= 0xDFFF))
    return {0, 1, toolkit::utf8::form::invalid};
  return {static_cast<char32_t>(wide[0]), static_cast<std::size_t>(size),
          toolkit::utf8::form::whole};
}

// The code page the console shows 8-bit text in (`chcp`); the system's OEM
// code page, which a new console starts with, where there is no console.
// Taken once: the view and the opener must read a path alike.
unsigned console_code_page() {
  static const unsigned code_page = [] {
    const UINT console = GetConsoleOutputCP();
    return console != 0 ? console : GetOEMCP();
  }();
  return code_page;
}

}  // namespace

std::vector<toolkit::utf8::character> code_page_characters(std::string_view text,
                                                           unsigned code_page) {
  if (code_page == CP_UTF8) return toolkit::utf8::characters(text);
  CPINFO info{};
  const bool double_byte = GetCPInfo(code_page, &info) != 0 && info.MaxCharSize == 2;
  std::vector<toolkit::utf8::character> characters;
  const char* end = text.data() + text.size();
  for (const char* at = text.data(); at < end;) {
    const bool lead =
        double_byte && end - at >= 2 && IsDBCSLeadByteEx(code_page, static_cast<BYTE>(*at)) != 0;
    toolkit::utf8::character ch = one_character(at, lead ? 2 : 1, code_page);
    characters.push_back(ch);
    at += ch.size;
  }
  return characters;
}

std::vector<toolkit::utf8::character> eight_bit_characters(std::string_view path) {
  std::vector<toolkit::utf8::character> as_utf8 = toolkit::utf8::characters(path);
  const bool valid = std::all_of(
      as_utf8.begin(), as_utf8.end(),
      [](const toolkit::utf8::character& ch) { return ch.form == toolkit::utf8::form::whole; });
  return valid ? as_utf8 : code_page_characters(path, console_code_page());
}

}  // namespace console
