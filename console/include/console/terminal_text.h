// Names as a terminal or console may be sent them: a character that would
// act on the terminal (move the cursor, set the title, clear the screen,
// turn the text around) shows as "?" instead, as ls and find show names on
// a terminal. Files and pipes get the names as they are.
#ifndef CONSOLE_TERMINAL_TEXT_H_
#define CONSOLE_TERMINAL_TEXT_H_

#include <string>
#include <string_view>

namespace console {

// The one character a name's control characters show as.
inline constexpr char terminal_placeholder = '?';

// True for the Unicode controls that change the order in which text shows
// (U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069): drawn as them, a
// name could show as another ("invoice<U+202E>fdp.exe" as "invoiceexe.pdf").
// The joiners U+200C and U+200D are not among them.
bool is_bidi_control(char32_t code_point);

// `text` as a terminal may be sent it: each byte below 0x20 and 0x7F as "?";
// where `unicode` (UTF-8 text), also each C1 control (U+0080-U+009F) and
// each bidi control as one "?". In 8-bit text the bytes 0x80-0x9F are
// letters of the code page and stay. Everything else, bytes that are not
// valid UTF-8 included, stays as it is.
// Example: terminal_text("a\x1b[2Jb", false) => "a?[2Jb"
// Example: terminal_text("x\xC2\x9B" "1m", true) => "x?1m"; with false it stays
// Example: terminal_text("invoice\xE2\x80\xAE" "fdp.exe", true) => "invoice?fdp.exe"
std::string terminal_text(std::string_view text, bool unicode);

// The same for whole lines: each line end (LF, or CR LF) stays, the text
// between them as terminal_text makes it; a CR that ends no line is "?".
// Example: terminal_lines("a\tb\r\nc\rd\n", false) => "a?b\r\nc?d\n"
std::string terminal_lines(std::string_view lines, bool unicode);

// Whether terminal_lines would leave `lines` as they are, so that a writer
// can send them without a copy. Reads them once, a block of bytes at a time.
bool terminal_lines_unchanged(std::string_view lines, bool unicode);

}  // namespace console

#endif  // CONSOLE_TERMINAL_TEXT_H_
