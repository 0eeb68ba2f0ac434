// Decoding keys from terminal bytes and from Windows console key events.
#include "console/keys.h"

#include "toolkit/detail/utf8.h"

namespace console {
namespace {

constexpr char escape_byte = '\x1b';

key make_key(key_kind kind) { return key{kind, std::string()}; }

// The key of a control byte below 0x20 or DEL.
key control_key(unsigned char byte) {
  switch (byte) {
    case '\r':
    case '\n':
      return make_key(key_kind::enter);
    case 0x03:
      return make_key(key_kind::interrupt);
    case 0x08:
    case 0x7f:
      return make_key(key_kind::backspace);
    case 0x15:
      return make_key(key_kind::clear_line);
    case 0x17:
      return make_key(key_kind::delete_word);
    case 0x01:
      return make_key(key_kind::home);
    case 0x05:
      return make_key(key_kind::end);
    case 0x0f:
      return make_key(key_kind::open_file);
    case 0x06:
      return make_key(key_kind::open_folder);
    case 0x19:
      return make_key(key_kind::copy_path);
    case 0x12:
      return make_key(key_kind::reload);
    default:
      return make_key(key_kind::none);
  }
}

// The key of a CSI sequence "ESC [ params final" or an SS3 "ESC O final".
key sequence_key(const std::string& params, char final_byte) {
  switch (final_byte) {
    case 'A':
      return make_key(key_kind::up);
    case 'B':
      return make_key(key_kind::down);
    case 'C':
      return make_key(key_kind::right);
    case 'D':
      return make_key(key_kind::left);
    case 'H':
      return make_key(key_kind::home);
    case 'F':
      return make_key(key_kind::end);
    case '~':
      break;
    default:
      return make_key(key_kind::none);
  }
  // "1;5~" and the like: the number before any ';' names the key.
  const std::string number = params.substr(0, params.find(';'));
  if (number == "1" || number == "7") return make_key(key_kind::home);
  if (number == "4" || number == "8") return make_key(key_kind::end);
  if (number == "3") return make_key(key_kind::delete_forward);
  if (number == "5") return make_key(key_kind::page_up);
  if (number == "6") return make_key(key_kind::page_down);
  if (number == "15") return make_key(key_kind::reload);        // F5
  if (number == "17") return make_key(key_kind::sort_by_name);  // F6
  if (number == "18") return make_key(key_kind::sort_by_size);  // F7
  if (number == "19") return make_key(key_kind::sort_by_date);  // F8
  if (number == "20") return make_key(key_kind::list_order);    // F9
  return make_key(key_kind::none);
}

// Decodes an escape sequence starting at data[0] == ESC.
std::size_t decode_escape(const char* data, std::size_t size, bool input_paused, key* out) {
  if (size == 1) {
    if (!input_paused) return 0;
    *out = make_key(key_kind::escape);
    return 1;
  }
  if (data[1] == 'O') {
    if (size == 2) {
      if (!input_paused) return 0;
      *out = make_key(key_kind::none);  // Alt+O, taken as nothing
      return 2;
    }
    *out = sequence_key(std::string(), data[2]);
    return 3;
  }
  if (data[1] != '[') {
    *out = make_key(key_kind::escape);  // Esc followed by another key at once
    return 1;
  }
  // CSI: parameter and intermediate bytes 0x20-0x3F, then a final byte 0x40-0x7E.
  std::size_t at = 2;
  while (at < size && data[at] >= 0x20 && data[at] <= 0x3f) ++at;
  if (at == size) {
    if (!input_paused) return 0;
    *out = make_key(key_kind::none);
    return size;
  }
  const char final_byte = data[at];
  *out = (final_byte >= 0x40 && final_byte <= 0x7e)
             ? sequence_key(std::string(data + 2, data + at), final_byte)
             : make_key(key_kind::none);
  return at + 1;
}

}  // namespace

std::size_t decode_terminal_key(const char* data, std::size_t size, bool input_paused, key* out) {
  if (size == 0) return 0;
  const auto lead = static_cast<unsigned char>(data[0]);
  if (lead == static_cast<unsigned char>(escape_byte)) {
    return decode_escape(data, size, input_paused, out);
  }
  if (lead < 0x20 || lead == 0x7f) {
    *out = control_key(lead);
    return 1;
  }
  const toolkit::utf8::character ch = toolkit::utf8::decode(data, data + size);
  if (ch.form == toolkit::utf8::form::cut && !input_paused) return 0;
  if (ch.form != toolkit::utf8::form::whole) {
    *out = make_key(key_kind::none);
    return 1;
  }
  *out = key{key_kind::text, std::string(data, data + ch.size)};
  return ch.size;
}

key console_key_decoder::decode(const console_key_event& event) {
  constexpr std::uint16_t vk_back = 0x08, vk_return = 0x0d, vk_escape = 0x1b, vk_prior = 0x21,
                          vk_next = 0x22, vk_end = 0x23, vk_home = 0x24, vk_left = 0x25,
                          vk_up = 0x26, vk_right = 0x27, vk_down = 0x28, vk_delete = 0x2e,
                          vk_f5 = 0x74, vk_f6 = 0x75, vk_f7 = 0x76, vk_f8 = 0x77, vk_f9 = 0x78;
  const char16_t unit = event.unit;
  const bool is_high = unit >= 0xd800 && unit <= 0xdbff;
  const bool is_low = unit >= 0xdc00 && unit <= 0xdfff;
  if (high_surrogate_ != 0 && !is_low) {
    // The high half never got its partner: it stands for U+FFFD, and this
    // event is read as usual after it. Only the event's own key is returned.
    high_surrogate_ = 0;
  }
  if (is_high) {
    high_surrogate_ = unit;
    return make_key(key_kind::none);
  }
  if (is_low) {
    key text{key_kind::text, std::string()};
    if (high_surrogate_ == 0) {
      toolkit::utf8::append(0xfffd, &text.text);
    } else {
      const char32_t code_point =
          0x10000 + ((static_cast<char32_t>(high_surrogate_) - 0xd800) << 10) + (unit - 0xdc00);
      toolkit::utf8::append(code_point, &text.text);
      high_surrogate_ = 0;
    }
    return text;
  }
  switch (event.virtual_key) {
    case vk_back:
      return make_key(key_kind::backspace);
    case vk_return:
      return make_key(key_kind::enter);
    case vk_escape:
      return make_key(key_kind::escape);
    case vk_prior:
      return make_key(key_kind::page_up);
    case vk_next:
      return make_key(key_kind::page_down);
    case vk_end:
      return make_key(key_kind::end);
    case vk_home:
      return make_key(key_kind::home);
    case vk_left:
      return make_key(key_kind::left);
    case vk_up:
      return make_key(key_kind::up);
    case vk_right:
      return make_key(key_kind::right);
    case vk_down:
      return make_key(key_kind::down);
    case vk_delete:
      return make_key(key_kind::delete_forward);
    case vk_f5:
      return make_key(key_kind::reload);
    case vk_f6:
      return make_key(key_kind::sort_by_name);
    case vk_f7:
      return make_key(key_kind::sort_by_size);
    case vk_f8:
      return make_key(key_kind::sort_by_date);
    case vk_f9:
      return make_key(key_kind::list_order);
    default:
      break;
  }
  if (event.ctrl) {
    // Ctrl with a letter: the console hands the control character, or
    // nothing; the letter's key code tells which.
    if (event.virtual_key >= 'A' && event.virtual_key <= 'Z') {
      return control_key(static_cast<unsigned char>(event.virtual_key - 'A' + 1));
    }
  }
  if (unit == 0) return make_key(key_kind::none);
  if (unit < 0x20 || unit == 0x7f) return control_key(static_cast<unsigned char>(unit));
  key text{key_kind::text, std::string()};
  toolkit::utf8::append(unit, &text.text);
  return text;
}

}  // namespace console
