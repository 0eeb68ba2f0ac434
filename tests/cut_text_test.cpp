// A progress line's folder cut at its front: "..." and as much of its end as
// the room takes, never half a character.
#include "console/cut_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using console::cut_front;
using console::one_per_character;
using console::text_room;

// Two columns for a character of three bytes or more (the CJK here), one for
// the rest: enough to tell a count of columns from a count of characters.
int wide_when_long(std::string_view character) { return character.size() >= 3 ? 2 : 1; }

struct cut_case {
  std::string text;
  int room;
  console::character_room room_of;
  std::string cut;
};

TEST(CutText, KeepsTheLongestEndThatFits) {
  const std::string nihon = "\xE6\x97\xA5\xE6\x9C\xAC";  // two CJK characters
  const cut_case cases[] = {
      {"abcdef", 3, one_per_character, "...def"},
      {"abc", 3, one_per_character, "...abc"},
      {"abc", 0, one_per_character, "..."},
      {"abc", -2, one_per_character, "..."},
      {"", 3, one_per_character, "..."},
      // A multi-byte character is kept or cut whole.
      {"x" + nihon, 1, one_per_character, "...\xE6\x9C\xAC"},
      {"\xC3\xA9"
       "b",
       1, one_per_character, "...b"},
      {"caf\xC3\xA9", 2, one_per_character, "...f\xC3\xA9"},
      // In columns, a wide character that does not fit whole is left out.
      {"x" + nihon, 3, wide_when_long, "...\xE6\x9C\xAC"},
      {"x" + nihon, 4, wide_when_long, "..." + nihon},
      {"x" + nihon, 5, wide_when_long, "...x" + nihon},
      // A combining accent takes no room and stays with its letter.
      {"ae\xCC\x81", 1, [](std::string_view c) { return c.size() == 2 ? 0 : 1; }, "...e\xCC\x81"},
      // Bytes that are no character stay as they are, each run one character.
      {"a\xE9\x80z", 2, one_per_character, "...\xE9\x80z"},
      {"\x80\x80z", 1, one_per_character, "...\x80\x80z"},
  };
  for (const cut_case& c : cases) {
    EXPECT_EQ(cut_front(c.text, c.room, c.room_of), c.cut) << c.text << " in " << c.room;
  }
}

TEST(CutText, RoomOfATextIsItsCharactersRoom) {
  EXPECT_EQ(text_room("", one_per_character), 0);
  EXPECT_EQ(text_room("\xE6\x97\xA5.txt", one_per_character), 5);
  EXPECT_EQ(text_room("\xE6\x97\xA5.txt", wide_when_long), 6);
  // Continuation bytes that begin a text belong to no character.
  EXPECT_EQ(text_room("\x80\x80"
                      "ab\xC3\xA9",
                      one_per_character),
            3);
}

}  // namespace
