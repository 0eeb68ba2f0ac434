// How many columns of a terminal UTF-8 text takes: CJK and emoji two,
// combining marks and other zero-width characters none, the rest one (bidi
// controls too: the view draws each as "?").
#ifndef FINDER_TEXT_WIDTH_H_
#define FINDER_TEXT_WIDTH_H_

#include <cstddef>
#include <string_view>

namespace finder {

// Reads the character that starts at `at` (before `end`) into *code_point and
// returns how many bytes it takes, at least 1. A byte that begins no valid
// UTF-8 character (8-bit text, a cut or overlong form) is read alone as U+FFFD.
// Example: next_code_point("\xc3\xbcx", end, &cp) => 2, cp == U+00FC
// Example: next_code_point("\xfc", end, &cp) => 1, cp == U+FFFD
std::size_t next_code_point(const char* at, const char* end, char32_t* code_point);

// The columns `code_point` takes: 0, 1 or 2.
// Example: code_point_width(U'a') => 1; code_point_width(U'日') => 2; code_point_width(0x301) => 0
int code_point_width(char32_t code_point);

// The columns the UTF-8 text takes, read as next_code_point reads it.
// Example: text_width("日本.txt") => 8
int text_width(std::string_view text);

}  // namespace finder

#endif  // FINDER_TEXT_WIDTH_H_
