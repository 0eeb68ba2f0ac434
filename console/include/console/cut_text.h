// A line's text cut at its front to fit the room the line has for it, "..."
// in place of what was cut: the folder on the lister's and the finder's
// progress lines.
#ifndef CONSOLE_CUT_TEXT_H_
#define CONSOLE_CUT_TEXT_H_

#include <string>
#include <string_view>

namespace console {

// The room one character takes (its columns, or 1 to count characters),
// given its bytes: a start byte with the continuation bytes after it, or the
// continuation bytes that begin a text.
using character_room = int (*)(std::string_view character);

// A room of 1 for each character, 0 for continuation bytes that begin a text:
// a count of characters.
// Example: text_room("\x80" "ab\xC3\xA9", one_per_character) => 3
int one_per_character(std::string_view character);

// The room UTF-8 `text` takes, the sum of its characters' as `room_of` gives.
// Example: text_room("\xE6\x97\xA5.txt", one_per_character) => 5
int text_room(std::string_view text, character_room room_of);

// "..." and the longest end of UTF-8 `text` that takes at most `room`, read a
// character at a time from the end, so no character is split. Whether the
// text needs cutting at all is the caller's to tell: "..." is always there.
// Example: cut_front("abcdef", 3, one_per_character) => "...def"
// Example: cut_front("x\xE6\x97\xA5\xE6\x9C\xAC", 1, one_per_character) => "...\xE6\x9C\xAC"
std::string cut_front(std::string_view text, int room, character_room room_of);

}  // namespace console

#endif  // CONSOLE_CUT_TEXT_H_
