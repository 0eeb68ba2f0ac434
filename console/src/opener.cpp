// The parts of the openers that are the same on every system: which paths
// they take, how a path turns into UTF-16, and what they send a terminal or
// a command line, kept apart so that tests see them.
#include <algorithm>
#include <cstdint>

#include "console/eight_bit.h"
#include "console/opener.h"

namespace console {
namespace {

// Decides whether a held path may be opened or copied, and encodes it for where it goes. Both
// refusal functions return an empty string for consent and a message otherwise, and both judge the
// characters that characters_of decodes. utf16_path makes the conversion and also gives
// refusal_to_open its last check. The two builders at the end do not call the refusal functions
// themselves.
constexpr char not_a_drive_or_share[] = "Not opened: not a C:\\... or \\\\server\\share\\... path.";
constexpr char not_characters[] = "Not opened: the path holds bytes that are no character.";
constexpr char control_characters[] = "Not copied: the path holds control characters.";

// The characters of `path` as the view reads them.
std::vector<toolkit::utf8::character> characters_of(const held_path& path) {
  if (!path.unicode) return eight_bit_characters(path.bytes);
  std::vector<toolkit::utf8::character> read;
  const char* end = path.bytes.data() + path.bytes.size();
  // The step runs after the push, so read.back() is the character just decoded, and an empty path
  // never reaches it.
  for (const char* at = path.bytes.data(); at < end; at += read.back().size)
    read.push_back(toolkit::utf8::decode_wtf8(at, end));
  return read;
}

bool is_drive_letter(char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

// "X:\..." with no ':' after the drive's.
bool is_drive_path(std::string_view path) {
  // The search starts at 2 to pass over the drive's own colon. "C:a.txt" fails for want of the
  // backslash, "C:\a.txt:s", an NTFS stream name, for its second colon.
  return path.size() >= 3 && is_drive_letter(path[0]) && path[1] == ':' && path[2] == '\\' &&
         path.find(':', 2) == std::string_view::npos;
}

// "\\server\share" and then "\..." or nothing, no ':' anywhere. A server
// named "?" or "." is the system's own namespace, not a share.
bool is_share_path(std::string_view path) {
  if (path.size() < 2 || path[0] != '\\' || path[1] != '\\' ||
      path.find(':') != std::string_view::npos) {
    return false;
  }
  // For "\\srv\docs\a" server_end is 5 and share_end 10, so share_size is 10 - 5 - 1 = 4. "\\srv\"
  // gives 0 and is refused.
  const std::size_t server_end = path.find('\\', 2);
  if (server_end == std::string_view::npos) return false;
  const std::string_view server = path.substr(2, server_end - 2);
  if (server.empty() || server == "?" || server == ".") return false;
  const std::size_t share_end = path.find('\\', server_end + 1);
  const std::size_t share_size =
      (share_end == std::string_view::npos ? path.size() : share_end) - server_end - 1;
  return share_size > 0;
}

bool is_control(const toolkit::utf8::character& ch) {
  // Covers C0, DEL and C1. The form is tested first because the code point counts only for a whole
  // character.
  return ch.form == toolkit::utf8::form::whole &&
         (ch.code_point < 0x20 || (ch.code_point >= 0x7F && ch.code_point < 0xA0));
}

}  // namespace

std::string refusal_to_open(const held_path& path) {
  const std::vector<toolkit::utf8::character> read = characters_of(path);
  const bool controls = std::any_of(read.begin(), read.end(), is_control);
  if (controls || !(is_drive_path(path.bytes) || is_share_path(path.bytes)))
    return not_a_drive_or_share;
  // Converted only for the verdict; the text is thrown away.
  std::u16string ignored;
  if (!utf16_path(path, &ignored)) return not_characters;
  return "";
}

std::string refusal_to_copy(const held_path& path) {
  const char* at = path.bytes.data();
  for (const toolkit::utf8::character& ch : characters_of(path)) {
    const auto byte = static_cast<unsigned char>(*at);
    // A byte that decodes to nothing can still be a C1 control to a terminal, as 0x9B is CSI, so
    // the raw byte is tested too. Other undecodable bytes, such as 0xFF, do not stop a copy.
    if (is_control(ch) || (ch.form != toolkit::utf8::form::whole && byte >= 0x80 && byte < 0xA0))
      return control_characters;
    at += ch.size;
  }
  return "";
}

bool utf16_path(const held_path& path, std::u16string* out) {
  if (path.unicode) return toolkit::utf8::append_wtf8_as_utf16(path.bytes, out);
  bool clean = true;
  for (const toolkit::utf8::character& ch : eight_bit_characters(path.bytes)) {
    // One bad character makes the result false for good, but the loop goes on, so `out` still gets
    // the whole path with U+FFFD in the gaps.
    clean = clean && ch.form == toolkit::utf8::form::whole;
    toolkit::utf8::append_utf16(ch.form == toolkit::utf8::form::whole ? ch.code_point : 0xFFFD,
                                out);
  }
  return clean;
}

std::string clipboard_sequence(std::string_view text) {
  static constexpr char digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out = "\x1b]52;c;";
  out.reserve(out.size() + (text.size() + 2) / 3 * 4 + 1);
  std::size_t at = 0;
  for (; at + 3 <= text.size(); at += 3) {
    // Going through unsigned char keeps bytes from 0x80 up from sign-extending over their
    // neighbours. "Cat" is 0x436174 and becomes "Q2F0".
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
    // Padding fills the last group to four digits: "Ca" becomes "Q2E=" and "C" becomes "Qw==".
    out += left == 2 ? digits[(group >> 6) & 63] : '=';
    out += '=';
  }
  out += '\x07';
  return out;
}

std::wstring explorer_select_command(const std::wstring& path) {
  // A quote would end the quoted argument early. The empty result means no command, which
  // start_explorer_selecting checks for.
  if (path.find(L'"') != std::wstring::npos) return L"";
  return L"explorer.exe /select,\"" + path + L"\"";
}

}  // namespace console
