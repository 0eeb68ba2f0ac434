// The parts of the openers that are the same on every system: what they
// send a terminal or a command line, kept apart so that tests see them.
#include <cstdint>

#include "console/opener.h"

namespace console {

std::string clipboard_sequence(std::string_view text) {
  static constexpr char digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out = "\x1b]52;c;";
  out.reserve(out.size() + (text.size() + 2) / 3 * 4 + 1);
  std::size_t at = 0;
  for (; at + 3 <= text.size(); at += 3) {
    const std::uint32_t group =
        static_cast<std::uint32_t>(static_cast<unsigned char>(text[at])) << 16 |
        static_cast<std::uint32_t>(static_cast<unsigned char>(text[at + 1])) << 8 |
        static_cast<unsigned char>(text[at + 2]);
    out += digits[group >> 18];
    out += digits[(group >> 12) & 63];
    out += digits[(group >> 6) & 63];
    out += digits[group & 63];
  }
  const std::size_t left = text.size() - at;
  if (left > 0) {
    std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(text[at])) << 16;
    if (left == 2)
      group |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[at + 1])) << 8;
    out += digits[group >> 18];
    out += digits[(group >> 12) & 63];
    out += left == 2 ? digits[(group >> 6) & 63] : '=';
    out += '=';
  }
  out += '\x07';
  return out;
}

std::wstring explorer_select_command(const std::wstring& path) {
  if (path.find(L'"') != std::wstring::npos) return L"";
  return L"explorer.exe /select,\"" + path + L"\"";
}

}  // namespace console
