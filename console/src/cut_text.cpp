/*
 * Walks UTF-8 text from its end, a character at a time, summing the room the caller's function
 * gives each, to measure it or find where the kept end begins.
 */
#include "console/cut_text.h"

#include "toolkit/detail/utf8.h"

namespace console {

int one_per_character(std::string_view character) {
  return toolkit::utf8::is_continuation(character.front()) ? 0 : 1;
}

int text_room(std::string_view text, character_room room_of) {
  int room = 0;
  for (std::size_t at = text.size(); at > 0;) {
    const std::size_t start = toolkit::utf8::previous_start(text.data(), at);
    room += room_of(text.substr(start, at - start));
    at = start;
  }
  return room;
}

std::string cut_front(std::string_view text, int room, character_room room_of) {
  std::size_t kept_from = text.size();
  int taken = 0;
  while (kept_from > 0) {
    const std::size_t start = toolkit::utf8::previous_start(text.data(), kept_from);
    taken += room_of(text.substr(start, kept_from - start));
    // Breaks before kept_from moves, so the character that overflows is dropped: "abcdef" with
    // room 3 reaches 4 at 'c' and keeps "def".
    if (taken > room) break;
    kept_from = start;
  }
  return "..." + std::string(text.substr(kept_from));
}

}  // namespace console
