// The finder's actions on the selected path: each key hands the path, byte
// for byte and as one string, to the opener, whose answer the view shows;
// and the OSC 52 sequence a terminal's clipboard takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions.h"
#include "console/opener.h"
#include "session.h"
#include "support/scratch_dir.h"

namespace {

using testing_support::scratch_dir;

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
