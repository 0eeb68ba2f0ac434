// Keys from terminal bytes and from Windows console key events.
#include "console/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bytes.h"

namespace {

using console::key_kind;
using testing_support::shown;

// Every key in `input`, decoding as a terminal reader does: bytes arrive in
// reads of `read_size`, and a pause follows the last read.
std::vector<console::key> decode_all(const std::string& input, std::size_t read_size) {
  std::vector<console::key> keys;
  std::string pending;
  for (std::size_t at = 0; at < input.size() || !pending.empty();) {
    const bool more_to_read = at < input.size();
    if (more_to_read) {
      pending += input.substr(at, read_size);
      at += read_size;
    }
    for (;;) {
      console::key decoded;
      const std::size_t used =
          console::decode_terminal_key(pending.data(), pending.size(),
                                       /*input_paused=*/at >= input.size(), &decoded);
      if (used == 0) break;
      keys.push_back(decoded);
      pending.erase(0, used);
    }
    if (!more_to_read && !pending.empty()) {
      ADD_FAILURE() << "undecoded after the pause: " << shown(pending);
      break;
    }
  }
  return keys;
}

struct key_case {
  const char* input;
  std::vector<key_kind> kinds;
  std::string text = std::string();  // the text keys' UTF-8, joined
};

TEST(TerminalKeys, DecodeAlikeWhateverTheReadsCutThem) {
  const key_case cases[] = {
      // Text, ASCII and UTF-8 of every length.
      {"ab", {key_kind::text, key_kind::text}, "ab"},
      {"\xc3\xbc\xd0\x96\xe6\x97\xa5\xf0\x9f\x98\x80",
       {key_kind::text, key_kind::text, key_kind::text, key_kind::text},
       "\xc3\xbc\xd0\x96\xe6\x97\xa5\xf0\x9f\x98\x80"},
      // Control keys.
      {"\r\x7f\x08\x03\x15\x17",
       {key_kind::enter, key_kind::backspace, key_kind::backspace, key_kind::interrupt,
        key_kind::clear_line, key_kind::delete_word}},
      // Cursor keys, in both forms terminals send.
      {"\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA\x1bOD",
       {key_kind::up, key_kind::down, key_kind::right, key_kind::left, key_kind::up,
        key_kind::left}},
      {"\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
       {key_kind::home, key_kind::end, key_kind::home, key_kind::end, key_kind::home, key_kind::end,
        key_kind::home, key_kind::end}},
      {"\x1b[5~\x1b[6~\x1b[3~", {key_kind::page_up, key_kind::page_down, key_kind::delete_forward}},
      // F5 and Ctrl+R read the list again.
      {"\x1b[15~\x12", {key_kind::reload, key_kind::reload}},
      // F6 to F9 choose the order; with a modifier they still do.
      {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[18;2~",
       {key_kind::sort_by_name, key_kind::sort_by_size, key_kind::sort_by_date,
        key_kind::list_order, key_kind::sort_by_size}},
      // With modifiers, and sequences nobody here acts on.
      {"\x1b[1;5C\x1b[5;2~", {key_kind::right, key_kind::page_up}},
      {"\x1b[24~\x1b[200~x", {key_kind::none, key_kind::none, key_kind::text}, "x"},
      // A lone Esc is Escape once the input pauses; Esc then another key at once.
      {"\x1b", {key_kind::escape}},
      {"a\x1b", {key_kind::text, key_kind::escape}, "a"},
      {"\x1bx", {key_kind::escape, key_kind::text}, "x"},
      // Bytes that are no UTF-8 are taken one by one as nothing.
      {"\xff\xc3(", {key_kind::none, key_kind::none, key_kind::text}, "("},
      {"\xe6\x97", {key_kind::none, key_kind::none}},
      // Overlong forms: '/' in two bytes, U+07FF in three, U+FFFF in four.
      {"\xc0\xaf", {key_kind::none, key_kind::none}},
      {"\xe0\x9f\xbfx", {key_kind::none, key_kind::none, key_kind::none, key_kind::text}, "x"},
      {"\xf0\x8f\xbf\xbf", {key_kind::none, key_kind::none, key_kind::none, key_kind::none}},
      // Surrogates, high and low, are no characters in UTF-8.
      {"\xed\xa0\x80", {key_kind::none, key_kind::none, key_kind::none}},
      {"\xed\xbf\xbf"
       "a",
       {key_kind::none, key_kind::none, key_kind::none, key_kind::text},
       "a"},
      // Beyond U+10FFFF: F4 90 and every lead from F5 on.
      {"\xf4\x90\x80\x80", {key_kind::none, key_kind::none, key_kind::none, key_kind::none}},
      {"\xf5\x80\x80\x80", {key_kind::none, key_kind::none, key_kind::none, key_kind::none}},
      // The edges that are characters: U+D7FF, U+E000, U+10FFFF, U+0080.
      {"\xed\x9f\xbf\xee\x80\x80\xf4\x8f\xbf\xbf\xc2\x80",
       {key_kind::text, key_kind::text, key_kind::text, key_kind::text},
       "\xed\x9f\xbf\xee\x80\x80\xf4\x8f\xbf\xbf\xc2\x80"},
      // Keys that a later command takes: Ctrl+O, Ctrl+F, Ctrl+Y.
      {"\x0f\x06\x19", {key_kind::open_file, key_kind::open_folder, key_kind::copy_path}},
  };
  for (const key_case& row : cases) {
    for (std::size_t read_size : {1u, 2u, 3u, 64u}) {
      const std::vector<console::key> keys = decode_all(row.input, read_size);
      std::vector<key_kind> kinds;
      std::string text;
      for (const console::key& k : keys) {
        kinds.push_back(k.kind);
        text += k.text;
      }
      EXPECT_EQ(kinds, row.kinds) << shown(row.input) << " in reads of " << read_size;
      EXPECT_EQ(text, row.text) << shown(row.input) << " in reads of " << read_size;
    }
  }
}

TEST(TerminalKeys, WaitForTheRestOfACutSequence) {
  for (const char* start :
       {"\x1b", "\x1b[", "\x1b[1;", "\x1bO", "\xe6", "\xe6\x97", "\xf0\x9f\x98"}) {
    console::key decoded;
    const std::string bytes = start;
    EXPECT_EQ(console::decode_terminal_key(bytes.data(), bytes.size(), false, &decoded), 0u)
        << shown(bytes);
  }
}

TEST(TerminalKeys, NeverWaitForWhatCanBeNoCharacter) {
  // The start of an overlong form, a surrogate or a value above U+10FFFF is
  // nothing at once, whatever follows.
  for (const char* start : {"\xe0\x80", "\xf0\x80", "\xed\xa0", "\xf4\x90", "\xc1"}) {
    console::key decoded;
    const std::string bytes = start;
    EXPECT_EQ(console::decode_terminal_key(bytes.data(), bytes.size(), false, &decoded), 1u)
        << shown(bytes);
    EXPECT_EQ(decoded.kind, key_kind::none) << shown(bytes);
  }
}

struct console_case {
  const char* label;
  std::vector<console::console_key_event> events;
  std::vector<key_kind> kinds;
  std::string text = std::string();
};

TEST(ConsoleKeys, DecodeKeyEventsIntoTheSameKeys) {
  const console_case cases[] = {
      {"letters", {{'A', u'a', false}, {'A', u'A', false}}, {key_kind::text, key_kind::text}, "aA"},
      {"text outside ASCII",
       {{0, u'\u00fc', false}, {0, u'\u65e5', false}},
       {key_kind::text, key_kind::text},
       "\xc3\xbc\xe6\x97\xa5"},
      {"a surrogate pair is one key",
       {{0, 0xd83d, false}, {0, 0xde00, false}},
       {key_kind::none, key_kind::text},
       "\xf0\x9f\x98\x80"},
      {"halves without their partner",
       {{0, 0xde00, false}, {0, 0xd83d, false}, {'A', u'a', false}},
       {key_kind::text, key_kind::none, key_kind::text},
       "\xef\xbf\xbd"
       "a"},
      {"keys without text",
       {{0x26, 0, false},
        {0x28, 0, false},
        {0x25, 0, false},
        {0x27, 0, false},
        {0x24, 0, false},
        {0x23, 0, false},
        {0x21, 0, false},
        {0x22, 0, false},
        {0x2e, 0, false}},
       {key_kind::up, key_kind::down, key_kind::left, key_kind::right, key_kind::home,
        key_kind::end, key_kind::page_up, key_kind::page_down, key_kind::delete_forward}},
      {"Enter, Esc, Backspace",
       {{0x0d, u'\r', false}, {0x1b, 0x1b, false}, {0x08, 0x08, false}},
       {key_kind::enter, key_kind::escape, key_kind::backspace}},
      {"Ctrl with a letter, with or without its control character",
       {{'C', 0x03, true}, {'U', 0, true}, {'W', 0x17, true}},
       {key_kind::interrupt, key_kind::clear_line, key_kind::delete_word}},
      {"Ctrl+O, Ctrl+F, Ctrl+Y, with or without their control characters",
       {{'O', 0x0f, true}, {'F', 0, true}, {'Y', 0x19, true}},
       {key_kind::open_file, key_kind::open_folder, key_kind::copy_path}},
      {"F5 and Ctrl+R",
       {{0x74, 0, false}, {'R', 0x12, true}},
       {key_kind::reload, key_kind::reload}},
      {"F6 to F9",
       {{0x75, 0, false}, {0x76, 0, false}, {0x77, 0, false}, {0x78, 0, false}},
       {key_kind::sort_by_name, key_kind::sort_by_size, key_kind::sort_by_date,
        key_kind::list_order}},
      {"Shift and the like alone",
       {{0x10, 0, false}, {0x11, 0, true}},
       {key_kind::none, key_kind::none}},
  };
  for (const console_case& row : cases) {
    console::console_key_decoder decoder;
    std::vector<key_kind> kinds;
    std::string text;
    for (const console::console_key_event& event : row.events) {
      const console::key k = decoder.decode(event);
      kinds.push_back(k.kind);
      text += k.text;
    }
    EXPECT_EQ(kinds, row.kinds) << row.label;
    EXPECT_EQ(text, row.text) << row.label;
  }
}

}  // namespace
