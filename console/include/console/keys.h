// The keys a full-screen program reads, decoded from what a terminal sends
// (bytes: UTF-8 text and VT escape sequences) or from what a Windows console
// hands over (key events with UTF-16 text). Both decoders are pure, so every
// case is tested without a terminal.
#ifndef CONSOLE_KEYS_H_
#define CONSOLE_KEYS_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace console {

enum class key_kind {
  none,  // nothing a program acts on (an unknown sequence, a lone control byte)
  text,  // a character to insert; key::text holds its UTF-8
  enter,
  escape,
  interrupt,  // Ctrl+C
  backspace,
  delete_forward,
  clear_line,   // Ctrl+U
  delete_word,  // Ctrl+W
  left,
  right,
  home,
  end,
  up,
  down,
  page_up,
  page_down,
  open_file,     // Ctrl+O
  open_folder,   // Ctrl+F
  copy_path,     // Ctrl+Y
  reload,        // F5 or Ctrl+R: read the list again
  sort_by_name,  // F6
  sort_by_size,  // F7
  sort_by_date,  // F8
  list_order,    // F9
};

struct key {
  key_kind kind = key_kind::none;
  std::string text;  // UTF-8 of one character, for key_kind::text only
};

// Decodes the first key of the bytes [data, data + size) a terminal sent and
// returns how many bytes it took (at least 1), or 0 when the bytes are the
// start of a key that needs more of them (an escape sequence or a UTF-8
// character cut by a read). With `input_paused` set, no more bytes are coming
// soon: a lone ESC is then the Escape key and an unfinished sequence is
// taken as far as it goes. Text is well-formed UTF-8 only (as utf8::decode
// reads it): a byte that begins no well-formed character (an overlong form,
// a surrogate, a value above U+10FFFF, a stray continuation byte, a
// character cut by the pause) is taken alone as key_kind::none.
// Example: decode_terminal_key("\x1b[A", 3, false, &k) => 3, k.kind == up
// Example: decode_terminal_key("\x1b[", 2, false, &k) => 0
// Example: decode_terminal_key("\xc3\xbcx", 3, false, &k) => 2, k.text == "\xc3\xbc"
// Example: decode_terminal_key("\xed\xa0\x80", 3, false, &k) => 1, k.kind == none
std::size_t decode_terminal_key(const char* data, std::size_t size, bool input_paused, key* out);

// One key press as a Windows console reports it (a KEY_EVENT_RECORD with
// bKeyDown set), in portable form.
struct console_key_event {
  std::uint16_t virtual_key = 0;  // VK_ code
  char16_t unit = 0;              // UTF-16 code unit of the text; 0 for none
  bool ctrl = false;              // a Ctrl key is held (and no AltGr)
};

// Turns console key events into keys. Holds a high surrogate until its low
// half arrives in the next event, so a character outside the BMP becomes one
// key. A low half alone becomes U+FFFD; a high half whose partner does not
// come next is dropped.
// Example: {VK_LEFT} => left; {unit 0xD83D}, {unit 0xDE00} => none, then text "😀"
class console_key_decoder {
 public:
  key decode(const console_key_event& event);

 private:
  char16_t high_surrogate_ = 0;  // waiting for its low half; 0 when none
};

}  // namespace console

#endif  // CONSOLE_KEYS_H_
