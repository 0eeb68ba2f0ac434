// The finder's actions on the selected path: each key hands the path, byte
// for byte and as one string, to the opener, whose answer the view shows;
// only a drive or share path opens, only a path without control characters
// is copied; the UTF-16 a path is opened by; and the OSC 52 sequence a
// terminal's clipboard takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions.h"
#include "console/eight_bit.h"
#include "console/opener.h"
#include "session.h"
#include "support/bytes.h"
#include "support/scratch_dir.h"

namespace {

using testing_support::scratch_dir;
using testing_support::shown;

// An opener that records each call and answers with what it is told.
class recording_opener : public console::opener {
 public:
  struct call {
    std::string action;
    std::string path;
    bool unicode;
  };
  std::vector<call> calls;
  console::action_outcome answer{true, "Done."};

  console::action_outcome open_file(const console::held_path& path) override {
    return record("open_file", path);
  }
  console::action_outcome open_folder(const console::held_path& path) override {
    return record("open_folder", path);
  }
  console::action_outcome copy_path(const console::held_path& path) override {
    return record("copy_path", path);
  }

 private:
  console::action_outcome record(const char* action, const console::held_path& path) {
    calls.push_back({action, std::string(path.bytes), path.unicode});
    return answer;
  }
};

// A session over `list` (the bytes of file_arranged.txt), searched for
// `query` to the end.
class searched_list {
 public:
  searched_list(const std::string& list, const std::string& query) {
    dir_.write("file_arranged.txt", list);
    EXPECT_TRUE(session.load((dir_ / "file_arranged.txt").string().c_str()));
    session.search(query);
    session.wait();
  }
  finder::search_session session{2};

 private:
  scratch_dir dir_;
};

constexpr char unicode_list[] =
    "\xEF\xBB\xBF"
    "notes.txt|C:\\Users\\anna\\notes.txt\r\n"
    "a & calc.exe|C:\\Users\\anna\\a & calc.exe\r\n"
    "\xC3\x9C"
    "ber \"uns\" %PATH%.docx|\\\\server\\share\\\xC3\x9C"
    "ber \"uns\" %PATH%.docx\r\n";

TEST(FinderActions, HandTheSelectedPathToTheOpenerAsItIs) {
  struct row {
    const char* what;
    console::key_kind key;
    const char* query;
    std::uint64_t selected;
    const char* action;
    const char* path;
  };
  const row rows[] = {
      // A name a command line would split or extend goes over unchanged.
      {"open a file", console::key_kind::open_file, "calc", 0, "open_file",
       "C:\\Users\\anna\\a & calc.exe"},
      {"open its folder", console::key_kind::open_folder, "calc", 0, "open_folder",
       "C:\\Users\\anna\\a & calc.exe"},
      {"copy", console::key_kind::copy_path, "", 0, "copy_path", "C:\\Users\\anna\\notes.txt"},
      // Quotes and percent signs, a share, Unicode: the list's bytes.
      {"copy the second match", console::key_kind::copy_path, "", 2, "copy_path",
       "\\\\server\\share\\\xC3\x9C"
       "ber \"uns\" %PATH%.docx"},
      // A selection moved past the matches before their count was known.
      {"past the last match", console::key_kind::open_file, "", 9, "open_file",
       "\\\\server\\share\\\xC3\x9C"
       "ber \"uns\" %PATH%.docx"},
  };
  for (const row& r : rows) {
    searched_list list(unicode_list, r.query);
    recording_opener opener;
    const std::string message = finder::act_on_selected(r.key, list.session, r.selected, opener);
    ASSERT_EQ(opener.calls.size(), 1u) << r.what;
    EXPECT_EQ(opener.calls[0].action, r.action) << r.what;
    EXPECT_EQ(opener.calls[0].path, r.path) << r.what;
    EXPECT_TRUE(opener.calls[0].unicode) << r.what;
    EXPECT_EQ(message, "Done.") << r.what;
  }
}

TEST(FinderActions, TellTheEncodingOfAnEightBitList) {
  // Windows-1252 "café", as a list made by cmd's dir holds it.
  searched_list list("caf\xE9.txt|C:\\caf\xE9.txt\r\n", "caf");
  recording_opener opener;
  finder::act_on_selected(console::key_kind::copy_path, list.session, 0, opener);
  ASSERT_EQ(opener.calls.size(), 1u);
  EXPECT_EQ(opener.calls[0].path, "C:\\caf\xE9.txt");
  EXPECT_FALSE(opener.calls[0].unicode);
}

TEST(FinderActions, ShowTheOpenersAnswerAndNeedASelectedPath) {
  {
    searched_list list(unicode_list, "calc");
    recording_opener opener;
    opener.answer = {false, "Could not open it: it is not there."};
    EXPECT_EQ(finder::act_on_selected(console::key_kind::open_file, list.session, 0, opener),
              "Could not open it: it is not there.");
  }
  {
    searched_list list(unicode_list, "no such name");
    recording_opener opener;
    for (const console::key_kind key :
         {console::key_kind::open_file, console::key_kind::open_folder,
          console::key_kind::copy_path}) {
      EXPECT_EQ(finder::act_on_selected(key, list.session, 0, opener), "No path is selected.");
    }
    EXPECT_TRUE(opener.calls.empty());
  }
  EXPECT_TRUE(finder::is_path_action(console::key_kind::copy_path));
  EXPECT_FALSE(finder::is_path_action(console::key_kind::enter));
}

constexpr char not_a_path[] = "Not opened: not a C:\\... or \\\\server\\share\\... path.";
constexpr char not_characters[] = "Not opened: the path holds bytes that are no character.";
constexpr char control_characters[] = "Not copied: the path holds control characters.";

// What `key` answers on a Unicode list of the one line "x|<path>".
struct acted {
  std::string message;
  std::size_t calls;
};
acted act_on_path(console::key_kind key, const std::string& path) {
  searched_list list("\xEF\xBB\xBFx|" + path + "\r\n", "");
  recording_opener opener;
  const std::string message = finder::act_on_selected(key, list.session, 0, opener);
  return {message, opener.calls.size()};
}

TEST(FinderActions, OpenOnlyAPathOnADriveOrAShare) {
  struct row {
    std::string path;
    const char* refusal;  // empty: handed to the opener
  };
  const row rows[] = {
      {"C:\\Users\\anna\\notes.txt", ""},
      {"z:\\", ""},
      {"\\\\server\\share\\Report 2024.xlsx", ""},
      {"\\\\server\\share", ""},
      {"\\\\10.0.0.1\\c$\\a & b.txt", ""},
      // A program, a URL, a protocol: a line is data, never a command.
      {"calc", not_a_path},
      {"https://example.com/x.exe", not_a_path},
      {"ms-msdt:/id PCWDiagnostic /skip force", not_a_path},
      {"search-ms:query=x&crumb=location:\\\\evil\\share", not_a_path},
      {"file:///C:/Windows/System32/calc.exe", not_a_path},
      {"shell:startup", not_a_path},
      // Drive paths other than X:\ with no further colon.
      {"C:", not_a_path},
      {"C:calc.exe", not_a_path},
      {"C:/Windows/notepad.exe", not_a_path},
      {"C:\\a.txt:hidden.exe", not_a_path},
      {"CC:\\a.txt", not_a_path},
      {"1:\\a.txt", not_a_path},
      {"\\a.txt", not_a_path},
      {"..\\a.txt", not_a_path},
      // Shares: a server and a share, no device or long-path namespace.
      {"\\\\server", not_a_path},
      {"\\\\server\\", not_a_path},
      {"\\\\\\share\\a", not_a_path},
      {"\\\\?\\C:\\a.txt", not_a_path},
      {"\\\\?\\UNC\\server\\share\\a", not_a_path},
      {"\\\\.\\pipe\\x", not_a_path},
      {"\\\\server\\share\\a:b", not_a_path},
      // No Windows name holds a control character.
      {"C:\\a\tb.txt", not_a_path},
      {"C:\\a\x1b[201~b.txt", not_a_path},
  };
  for (const row& r : rows) {
    for (const console::key_kind key :
         {console::key_kind::open_file, console::key_kind::open_folder}) {
      const acted got = act_on_path(key, r.path);
      const bool refused = *r.refusal != '\0';
      EXPECT_EQ(got.message, refused ? r.refusal : "Done.") << shown(r.path);
      EXPECT_EQ(got.calls, refused ? 0u : 1u) << shown(r.path);
    }
  }
}

TEST(FinderActions, OpenOnlyANameEveryByteOfWhichIsACharacter) {
  struct row {
    std::string path;
    const char* refusal;
  };
  const row rows[] = {
      // An overlong NUL must not cut "setup.exe\xC0\x80.txt" to "setup.exe".
      {"C:\\Tools\\setup.exe\xC0\x80.txt", not_characters},
      {"C:\\a\xC3", not_characters},
      {"C:\\a\xF4\x90\x80\x80", not_characters},
      {"C:\\a\xED\xA0\xBD\xED\xB8\x80", not_characters},  // a pair as two surrogates
      // A lone surrogate, as the lister writes a name that is not valid UTF-16.
      {"C:\\a\xED\xA0\x80.txt", ""},
      {"C:\\\xF0\x9F\x98\x80.txt", ""},
  };
  for (const row& r : rows) {
    const acted got = act_on_path(console::key_kind::open_file, r.path);
    const bool refused = *r.refusal != '\0';
    EXPECT_EQ(got.message, refused ? r.refusal : "Done.") << shown(r.path);
    EXPECT_EQ(got.calls, refused ? 0u : 1u) << shown(r.path);
  }
}

TEST(FinderActions, CopyNoControlCharacter) {
  struct row {
    std::string path;
    bool copied;
  };
  const row rows[] = {
      {"C:\\a & b %PATH% \"c\" ^ | .txt", true},
      {"C:\\\xC3\x9C\xE6\x97\xA5 \xC2\xA0.txt", true},  // Ü, 日 and a no-break space
      // Bracketed paste ended early, a command and a carriage return.
      {"C:\\x\x1b[201~; calc\r.txt", false},
      {"C:\\a\tb.txt", false},
      {"C:\\a\x7f.txt", false},
      {"C:\\a\xC2\x9B"
       "201~.txt",
       false},  // C1 CSI
      {"C:\\a\x9B"
       "201~.txt",
       false},  // a raw C1 byte
  };
  for (const row& r : rows) {
    const acted got = act_on_path(console::key_kind::copy_path, r.path);
    EXPECT_EQ(got.message, r.copied ? "Done." : control_characters) << shown(r.path);
    EXPECT_EQ(got.calls, r.copied ? 1u : 0u) << shown(r.path);
  }
}

TEST(Utf16Path, IsTheNameAsShownOrNone) {
  struct row {
    std::string bytes;
    bool unicode;
    std::u16string utf16;
    bool clean;
  };
  const row rows[] = {
      {"C:\\\xC3\x9C"
       "ber.docx",
       true, u"C:\\\u00DCber.docx", true},
      {"C:\\a\xED\xA0\x80", true, u"C:\\a\xD800", true},
      {"C:\\setup.exe\xC0\x80.txt", true, u"C:\\setup.exe\uFFFD\uFFFD.txt", false},
      // An 8-bit list that is UTF-8 (PowerShell 7 writes one) reads as UTF-8.
      {"C:\\\xC3\x9C"
       "ber.docx",
       false, u"C:\\\u00DCber.docx", true},
  };
  for (const row& r : rows) {
    std::u16string out;
    EXPECT_EQ(console::utf16_path({r.bytes, r.unicode}, &out), r.clean) << shown(r.bytes);
    EXPECT_EQ(out, r.utf16) << shown(r.bytes);
  }
}

// An 8-bit path is opened in the reading the view shows it in.
TEST(Utf16Path, EightBitIsReadAsTheViewReadsIt) {
  const std::string paths[] = {
      "C:\\\x9A"
      "bersicht.docx",
      "C:\\caf\xE9.txt", "C:\\\x81\x40.txt", "C:\\plain.txt"};
  for (const std::string& path : paths) {
    std::u16string expected;
    bool clean = true;
    for (const toolkit::utf8::character& ch : console::eight_bit_characters(path)) {
      clean = clean && ch.form == toolkit::utf8::form::whole;
      toolkit::utf8::append_utf16(clean ? ch.code_point : 0xFFFD, &expected);
      if (!clean) break;
    }
    std::u16string out;
    EXPECT_EQ(console::utf16_path({path, false}, &out), clean) << shown(path);
    if (clean) {
      EXPECT_EQ(out, expected) << shown(path);
    }
  }
}

#ifdef _WIN32
// The code pages that `dir > file.txt` writes: one byte a character, or
// two after a lead byte.
TEST(CodePageCharacters, ReadOemAndDoubleByteText) {
  struct row {
    std::string text;
    unsigned code_page;
    std::u32string code_points;
    std::vector<std::size_t> sizes;
  };
  const row rows[] = {
      {"\x9A"
       "b",
       850,
       U"\u00DC"
       U"b",
       {1, 1}},
      {"\x81\xE1", 437, U"\u00FC\u00DF", {1, 1}},
      {"\x8E\x81", 1252, U"\u017D\u0081", {1, 1}},  // 81: a C1 control, never copied
      {"\x95\x5C"
       "a",
       932,
       U"\u8868"
       U"a",
       {2, 1}},  // 表, whose second byte is "\\"
      {"\xC3\x9C", 65001, U"\u00DC", {2}},
  };
  for (const row& r : rows) {
    const std::vector<toolkit::utf8::character> read =
        console::code_page_characters(r.text, r.code_page);
    ASSERT_EQ(read.size(), r.sizes.size()) << shown(r.text) << " in " << r.code_page;
    for (std::size_t i = 0; i < read.size(); ++i) {
      EXPECT_EQ(read[i].form, toolkit::utf8::form::whole) << shown(r.text);
      EXPECT_EQ(read[i].code_point, r.code_points[i]) << shown(r.text);
      EXPECT_EQ(read[i].size, r.sizes[i]) << shown(r.text);
    }
  }
  // A lead byte at the end, and one before a byte that is no second byte.
  EXPECT_EQ(console::code_page_characters("\x95", 932)[0].form, toolkit::utf8::form::invalid);
  const std::vector<toolkit::utf8::character> broken = console::code_page_characters("\x81 ", 932);
  ASSERT_EQ(broken.size(), 2u);
  EXPECT_EQ(broken[0].form, toolkit::utf8::form::invalid);
  EXPECT_EQ(broken[1].code_point, U' ');
}
#endif

TEST(ClipboardSequence, IsOsc52WithTheTextInBase64) {
  struct row {
    std::string text, sequence;
  };
  const row rows[] = {
      {"", "\x1b]52;c;\x07"},
      {"h", "\x1b]52;c;aA==\x07"},
      {"hi", "\x1b]52;c;aGk=\x07"},
      {"hi?", "\x1b]52;c;aGk/\x07"},  // the 62nd and 63rd digits
      {"C:\\a & calc.exe", "\x1b]52;c;QzpcYSAmIGNhbGMuZXhl\x07"},
      {"\xC3\x9C\xFF\xFE>", "\x1b]52;c;w5z//j4=\x07"},  // any byte, UTF-8 or not
  };
  for (const row& r : rows) EXPECT_EQ(console::clipboard_sequence(r.text), r.sequence) << r.text;
}

TEST(ExplorerSelectCommand, QuotesThePathAsOneArgument) {
  struct row {
    std::wstring path, command;
  };
  const row rows[] = {
      {L"C:\\a & calc.exe", L"explorer.exe /select,\"C:\\a & calc.exe\""},
      {L"\\\\server\\share\\x, y %PATH% ^ | .txt",
       L"explorer.exe /select,\"\\\\server\\share\\x, y %PATH% ^ | .txt\""},
      // A quote would end the argument early: refused.
      {L"C:\\a\" & calc.exe", L""},
  };
  for (const row& r : rows) EXPECT_EQ(console::explorer_select_command(r.path), r.command);
}

}  // namespace
