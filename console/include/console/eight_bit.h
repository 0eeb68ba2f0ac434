// How a path of an 8-bit list (one without a byte order mark) reads as
// characters, one reading for what the finder shows and what it hands to the
// system, so that the file opened is the file shown. A path that is valid
// UTF-8 reads as UTF-8 (PowerShell 7 writes such lists without a mark).
// Any other reads, on Windows, in the console's code page, which
// `dir /s /b > file.txt` writes; elsewhere, where no code page is known,
// as UTF-8 where it is, every other byte as no character.
#ifndef CONSOLE_EIGHT_BIT_H_
#define CONSOLE_EIGHT_BIT_H_

#include <string_view>
#include <vector>

#include "toolkit/detail/utf8.h"

namespace console {

// The characters of `path` in order, as described above: each whole with its
// code point and its size in bytes (1 or 2 in a code page), or a byte that
// reads as no character as {0, 1, invalid}. The sizes add up to path.size().
// Example (Windows, code page 850): eight_bit_characters("\x9A" "ber")
//          => {U+00DC, 1}, {'b', 1}, {'e', 1}, {'r', 1}
// Example: eight_bit_characters("\xC3\x9C" "ber") => {U+00DC, 2}, {'b', 1}, {'e', 1}, {'r', 1}
std::vector<toolkit::utf8::character> eight_bit_characters(std::string_view path);

#ifdef _WIN32
// The characters of `text` in Windows code page `code_page` (a code page of
// one or two bytes a character, or UTF-8 for 65001), as eight_bit_characters
// reads a path that is not UTF-8.
// Example: code_page_characters("\x9A", 850) => {U+00DC, 1, whole}
std::vector<toolkit::utf8::character> code_page_characters(std::string_view text,
                                                           unsigned code_page);
#endif

}  // namespace console

#endif  // CONSOLE_EIGHT_BIT_H_
