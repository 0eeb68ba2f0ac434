// Both programs on lists and queries as Windows tools write them: UTF-16 with
// a mark (PowerShell 5.1, Notepad's "Unicode"), UTF-16 without one (cmd /u),
// and UTF-8 after a mark (Notepad's "UTF-8 with BOM"). What comes out of a
// Unicode list is UTF-8, and its files begin with the UTF-8 mark; the console
// never gets the mark.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e.h"
#include "support/bytes.h"
#include "support/list_model.h"

#ifdef _WIN32
#include <stdlib.h>
#endif

namespace {

using e2e::native;
using testing_support::scratch_dir;
using testing_support::shown;

const std::string mark = "\xEF\xBB\xBF";

enum class form { utf8_marked, utf16le_marked, utf16be_marked, utf16le_unmarked };

const char* form_name(form f) {
  switch (f) {
    case form::utf8_marked:
      return "UTF-8 with a mark";
    case form::utf16le_marked:
      return "UTF-16LE with a mark";
    case form::utf16be_marked:
      return "UTF-16BE with a mark";
    default:
      return "UTF-16LE without a mark";
  }
}

// UTF-8 `text` (valid) as a file in the form `f`.
std::string written_as(form f, const std::string& text) {
  if (f == form::utf8_marked) return mark + text;
  std::vector<unsigned> units;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    unsigned code_point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      code_point = code_point << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    i += length;
    if (code_point >= 0x10000) {
      units.push_back(0xD800 + ((code_point - 0x10000) >> 10));
      units.push_back(0xDC00 + ((code_point - 0x10000) & 0x3FF));
    } else {
      units.push_back(code_point);
    }
  }
  const bool big_endian = f == form::utf16be_marked;
  std::string file = f == form::utf16le_marked   ? "\xFF\xFE"
                     : f == form::utf16be_marked ? "\xFE\xFF"
                                                 : "";
  for (const unsigned unit : units) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    file += big_endian ? high : low;
    file += big_endian ? low : high;
  }
  return file;
}

const form unicode_forms[] = {form::utf8_marked, form::utf16le_marked, form::utf16be_marked,
                              form::utf16le_unmarked};

// Names in UTF-8: Latin, CJK, and one beyond the BMP (a surrogate pair in UTF-16).
const std::string cafe = "Caf\xC3\xA9", zoe = "Zo\xC3\xAB", japan = "\xE6\x97\xA5\xE6\x9C\xAC",
                  report = "\xE5\xA0\xB1\xE5\x91\x8A", smile = "\xF0\x9F\x98\x80";

TEST(UnicodeRun, ArrangerWritesUtf8WithAMarkForEveryUnicodeForm) {
  const std::string source = "C:\\Users\\" + zoe + "\\" + cafe + ".txt\r\n" +  //
                             "C:\\Users\\" + zoe + "\\\r\n" +                  //
                             "readme\r\n" +                                    //
                             "D:\\" + japan + "\\" + report + ".docx\r\n" +    //
                             "D:\\emoji\\" + smile + " smile.png";
  const std::string arranged = cafe + ".txt|C:\\Users\\" + zoe + "\\" + cafe + ".txt\n" +   //
                               "|C:\\Users\\" + zoe + "\\\n" +                              //
                               "\n" +                                                       //
                               report + ".docx|D:\\" + japan + "\\" + report + ".docx\n" +  //
                               smile + " smile.png|D:\\emoji\\" + smile + " smile.png";
  for (const form f : unicode_forms) {
    scratch_dir dir;
    dir.write("file.txt", written_as(f, source));
    const auto run = e2e::run_arranger(dir);
    EXPECT_EQ(run.exit_code, 0) << form_name(f);
    EXPECT_EQ(run.output, "") << form_name(f);
    EXPECT_EQ(shown(dir.read("file_arranged.txt")), shown(mark + native(arranged))) << form_name(f);
  }
}

TEST(UnicodeRun, ArrangerLeaves8BitListsAsTheyWere) {
  scratch_dir dir;
  dir.write("file.txt", "C:\\Caf\xE9\\r\xE9sum\xE9.doc\r\nC:\\x\n");
  ASSERT_EQ(e2e::run_arranger(dir).exit_code, 0);
  EXPECT_EQ(shown(dir.read("file_arranged.txt")),
            shown(native("r\xE9sum\xE9.doc|C:\\Caf\xE9\\r\xE9sum\xE9.doc\nx|C:\\x\n")));
}

struct search_case {
  const char* name;
  std::string list;   // "file_arranged.txt"
  std::string query;  // "searchquery.txt"
  std::string found;  // the console, with "\n" for the platform's line break
  bool marked;        // whether "results.txt" begins with the UTF-8 mark
};

TEST(UnicodeRun, SearcherReadsEveryFormAndMarksResultsFromUnicodeLists) {
  const std::string list = cafe + ".txt|C:\\" + zoe + "\\" + cafe + ".txt\n" +          //
                           "CAF\xC3\x89.TXT|C:\\CAF\xC3\x89.TXT\n" +                    //
                           "report.docx|D:\\work\\report.docx\n" +                      //
                           report + ".docx|D:\\" + japan + "\\" + report + ".docx\n" +  //
                           smile + " smile.png|D:\\emoji\\" + smile + " smile.png\n";
  const std::string cafe_path = "C:\\" + zoe + "\\" + cafe + ".txt\n";
  const std::string upper_cafe_path = "C:\\CAF\xC3\x89.TXT\n";
  const std::string report_path = "D:\\" + japan + "\\" + report + ".docx\n";
  const std::string smile_path = "D:\\emoji\\" + smile + " smile.png\n";
  const std::string every_path =
      cafe_path + upper_cafe_path + "D:\\work\\report.docx\n" + report_path + smile_path;
  const search_case cases[] = {
      // Letters match in either case, non-ASCII ones too.
      {"UTF-8 list, UTF-8 query with a mark", written_as(form::utf8_marked, list),
       written_as(form::utf8_marked, "caf\xC3\xA9\r\n"), cafe_path + upper_cafe_path, true},
      {"UTF-8 list, the other case of a non-ASCII letter", written_as(form::utf8_marked, list),
       written_as(form::utf8_marked, "CAF\xC3\x89\r\n"), cafe_path + upper_cafe_path, true},
      {"UTF-8 list, 8-bit ASCII query", written_as(form::utf8_marked, list), "CAF\n",
       cafe_path + upper_cafe_path, true},
      {"UTF-16LE list with a mark, UTF-16 query as PowerShell writes it",
       written_as(form::utf16le_marked, list), written_as(form::utf16le_marked, "REPORT\r\n"),
       "D:\\work\\report.docx\n", true},
      {"UTF-16LE list without a mark, CJK query", written_as(form::utf16le_unmarked, list),
       written_as(form::utf16le_marked, report + "\r\n"), report_path, true},
      {"UTF-16BE list, query beyond the BMP", written_as(form::utf16be_marked, list),
       written_as(form::utf16be_marked, smile), smile_path, true},
      {"UTF-16 list, empty query", written_as(form::utf16le_marked, list),
       written_as(form::utf16le_marked, "\r\n"), every_path, true},
      {"a query that is only a mark is empty", written_as(form::utf16le_marked, list), mark,
       every_path, true},
      // An 8-bit list gives 8-bit results without a mark, whatever the query.
      {"8-bit list, UTF-16 query", "report.docx|D:\\work\\report.docx\n",
       written_as(form::utf16le_marked, "report\r\n"), "D:\\work\\report.docx\n", false},
      {"8-bit list, UTF-8 query with a mark", "report.docx|D:\\work\\report.docx\n",
       written_as(form::utf8_marked, "report\r\n"), "D:\\work\\report.docx\n", false},
      // The mark is never part of a list line: here it would be the name part.
      {"a mark never makes a name part", mark + "|C:\\a\n", "\n", "", true},
  };
  for (const auto& c : cases) {
    scratch_dir dir;
    dir.write("file_arranged.txt", c.list);
    dir.write("searchquery.txt", c.query);
    const auto run = e2e::run_searcher(dir);
    EXPECT_EQ(run.exit_code, 0) << c.name;
    EXPECT_EQ(shown(run.output), shown(native(c.found))) << c.name << ": console";
    EXPECT_EQ(shown(dir.read("results.txt")), shown((c.marked ? mark : "") + native(c.found)))
        << c.name << ": results.txt";
  }
}

struct letter_case {
  const char* query;               // UTF-8
  std::vector<const char*> found;  // the names found, in list order
};

// Letters match in either case in a Unicode list, under simple case folding:
// a letter's partner may have another UTF-8 length (the Kelvin sign and k,
// capital and small sharp s), and the name may be at the start or the end of
// the name part. No full folding, no Turkish rule, no normalisation.
TEST(UnicodeRun, SearcherFoldsTheCaseOfEveryLetterInUnicodeLists) {
  const std::vector<const char*> names = {
      "Über uns.docx",   "plan über",  "Москва.jpg", "CAFÉ.doc",
      "\u212Aelvin.txt",  // the Kelvin sign, then "elvin"
      "kelvin.txt",      "Straße.txt", "STRAẞE.TXT", "ΟΔΟΣ.txt", "İstanbul.jpg", "Meſſe.pdf",
      "e\u0301cole.txt",  // e and a combining acute accent
      "𐐀.txt",
  };
  const letter_case cases[] = {
      {"über", {names[0], names[1]}},
      {"ÜBER", {names[0], names[1]}},
      {"москва", {names[2]}},
      {"café", {names[3]}},
      {"kelvin", {names[4], names[5]}},
      {"\u212A", {names[4], names[5]}},  // the Kelvin sign alone
      {"K", {names[4], names[5]}},
      {"straße", {names[6], names[7]}},
      {"strasse", {}},
      {"ς.txt", {names[8]}},
      {"σ", {names[8]}},
      {"istanbul", {}},
      {"İ", {names[9]}},
      {"MESSE", {names[10]}},
      {"école", {}},  // composed
      {"𐐨", {names[12]}},
      {".TXT", {names[4], names[5], names[6], names[7], names[8], names[11], names[12]}},
  };
  std::string list;
  for (const char* name : names) list += std::string(name) + "|D:\\" + name + "\r\n";
  for (const form f : {form::utf8_marked, form::utf16le_marked}) {
    for (const letter_case& c : cases) {
      std::string found;
      for (const char* name : c.found) found += std::string("D:\\") + name + "\n";
      scratch_dir dir;
      dir.write("file_arranged.txt", written_as(f, list));
      dir.write("searchquery.txt", written_as(f, std::string(c.query) + "\r\n"));
      const auto run = e2e::run_searcher(dir);
      EXPECT_EQ(shown(run.output), shown(native(found))) << form_name(f) << ", " << shown(c.query);
      EXPECT_EQ(shown(dir.read("results.txt")), shown(mark + native(found)))
          << form_name(f) << ", " << shown(c.query);
    }
  }
}

// An 8-bit list keeps the old rule: only A-Z and a-z match in either case,
// whatever bytes the list and the query hold.
TEST(UnicodeRun, SearcherFoldsOnlyAsciiLettersIn8BitLists) {
  const std::string list =
      "caf\xE9.doc|C:\\caf\xE9.doc\n"  // café in Windows-1252
      "CAF\xC9.DOC|C:\\CAF\xC9.DOC\n"  // CAFÉ in Windows-1252
      "Über.txt|C:\\Über.txt\n";       // UTF-8 without a mark
  const struct {
    const char* query;
    const char* found;
  } cases[] = {
      {"CAF\xE9", "C:\\caf\xE9.doc\n"},
      {"caf\xC9", "C:\\CAF\xC9.DOC\n"},
      {"über", ""},
      {"ÜBER", "C:\\Über.txt\n"},
  };
  for (const auto& c : cases) {
    scratch_dir dir;
    dir.write("file_arranged.txt", list);
    dir.write("searchquery.txt", c.query);
    const auto run = e2e::run_searcher(dir);
    EXPECT_EQ(shown(run.output), shown(native(c.found))) << shown(c.query);
    EXPECT_EQ(shown(dir.read("results.txt")), shown(native(c.found))) << shown(c.query);
  }
}

// The whole tool on a list and a query as PowerShell 5.1 writes them.
TEST(UnicodeRun, ArrangesAndFindsAUtf16List) {
  scratch_dir dir;
  dir.write("file.txt",
            written_as(form::utf16le_marked,
                       "C:\\Users\\" + zoe + "\\" + cafe + ".txt\r\nC:\\Users\\ann\\plan.txt\r\n"));
  dir.write("searchquery.txt", written_as(form::utf16le_marked, "caf\r\n"));
  ASSERT_EQ(e2e::run_arranger(dir).exit_code, 0);
  const auto run = e2e::run_searcher(dir);
  const std::string found = "C:\\Users\\" + zoe + "\\" + cafe + ".txt\n";
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(shown(run.output), shown(native(found)));
  EXPECT_EQ(shown(dir.read("results.txt")), shown(mark + native(found)));
}

#ifndef _WIN32
// The mark counts as output: a result list that cannot take it is reported
// even when nothing matches.
TEST(UnicodeRun, ReportsAResultListThatCannotTakeTheMark) {
  scratch_dir dir;
  dir.write("searchquery.txt", "zebra\n");
  dir.write("file_arranged.txt", mark + "a|C:\\a\n");
  std::filesystem::create_symlink("/dev/full", dir / "results.txt");
  const auto run = e2e::run_searcher(dir);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, "Error.  'results.txt' couldn't be written.\n");
}
#endif

#ifdef _WIN32
// A folder tree with non-ASCII names, listed by cmd's own `dir /s /b` once
// as UTF-16 (`cmd /u`) and once in the console code page, both lists
// arranged and searched by the programs. The results of the UTF-16 list are
// UTF-8 with the mark and name every entry correctly; those of the 8-bit list
// agree wherever the code page can say the same (the ASCII names).
TEST(UnicodeRun, ListsMadeByCmdDir) {
  struct entry {
    std::wstring relative;  // below the tree, for creating it
    std::string utf8;       // the same in UTF-8
    bool folder;
  };
  const entry entries[] = {
      {L"plain.txt", "plain.txt", false},
      {L"docs", "docs", true},
      {L"docs\\report.txt", "docs\\report.txt", false},
      {L"docs\\\U0001F600 smile.txt", "docs\\" + smile + " smile.txt", false},
      {L"Caf\u00e9", cafe, true},
      {L"Caf\u00e9\\notes.txt", cafe + "\\notes.txt", false},
      {L"Caf\u00e9\\r\u00e9sum\u00e9.doc", cafe + "\\r\xC3\xA9sum\xC3\xA9.doc", false},
      {L"\u65e5\u672c", japan, true},
      {L"\u65e5\u672c\\\u5831\u544a.txt", japan + "\\" + report + ".txt", false},
  };
  scratch_dir root;
  std::filesystem::create_directory(root / "tree");
  for (const auto& e : entries) {
    const std::filesystem::path path = root.path() / L"tree" / e.relative;
    if (e.folder) {
      std::filesystem::create_directories(path);
    } else {
      std::ofstream(path) << "x";
    }
  }
  std::filesystem::create_directory(root / "unicode");
  std::filesystem::create_directory(root / "ansi");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(root.path());
  ASSERT_EQ(_wsystem(L"cmd /u /c dir /s /b tree > unicode\\file.txt"), 0);
  ASSERT_EQ(_wsystem(L"cmd /c dir /s /b tree > ansi\\file.txt"), 0);
  std::filesystem::current_path(before);

  // The folder that holds the tree, as dir writes it (an ASCII path).
  const std::string unicode_list = testing_support::read_file(root / "unicode" / "file.txt");
  const std::string listed = testing_support::model_read(unicode_list).text;
  const std::size_t plain = listed.find("\\tree\\plain.txt");
  ASSERT_NE(plain, std::string::npos) << shown(unicode_list);
  const std::size_t line =
      listed.rfind('\n', plain) == std::string::npos ? 0 : listed.rfind('\n', plain) + 1;
  const std::string tree = listed.substr(line, plain - line) + "\\tree\\";

  auto lines_of = [](const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  auto is_ascii = [](const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char ch) { return static_cast<unsigned char>(ch) < 0x80 && ch != '?'; });
  };
  auto folded = [](std::string text) {
    for (char& ch : text) ch = (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch;
    return text;
  };

  const std::string queries[] = {"", ".txt", "RE", "sum\xC3\xA9"};
  for (const std::string& query : queries) {
    // Every entry whose name holds the query, in UTF-8, sorted.
    std::vector<std::string> expected;
    std::vector<std::string> expected_ascii;
    for (const auto& e : entries) {
      const std::string name = e.utf8.substr(e.utf8.rfind('\\') + 1);
      if (folded(name).find(folded(query)) == std::string::npos) continue;
      expected.push_back(tree + e.utf8);
      if (is_ascii(e.utf8)) expected_ascii.push_back(tree + e.utf8);
    }
    std::sort(expected.begin(), expected.end());
    std::sort(expected_ascii.begin(), expected_ascii.end());

    std::vector<std::string> found[2];
    for (const bool unicode : {true, false}) {
      const std::filesystem::path dir = root / (unicode ? "unicode" : "ansi");
      const std::string label = std::string(unicode ? "cmd /u" : "cmd") + ", query " + shown(query);
      testing_support::write_file(dir / "searchquery.txt",
                                  unicode ? written_as(form::utf16le_marked, query) : query);
      ASSERT_EQ(testing_support::run_program(ARRANGER_PATH, dir).exit_code, 0) << label;
      const std::string source = testing_support::read_file(dir / "file.txt");
      EXPECT_EQ(shown(testing_support::read_file(dir / "file_arranged.txt")),
                shown(testing_support::unicode_mark(unicode) +
                      native(testing_support::model_arranged_list(source))))
          << label;
      const auto run = testing_support::run_program(SEARCHER_PATH, dir);
      const std::string results = testing_support::read_file(dir / "results.txt");
      EXPECT_EQ(run.exit_code, 0) << label;
      EXPECT_EQ(shown(results), shown((unicode ? mark : "") + run.output)) << label;
      found[unicode ? 0 : 1] = lines_of(run.output);
    }
    EXPECT_EQ(found[0], expected) << "cmd /u, query " << shown(query);
    if (query == "sum\xC3\xA9") continue;  // an 8-bit list holds no UTF-8 to match it
    std::vector<std::string> ascii_found;
    for (const auto& line : found[1]) {
      if (is_ascii(line)) ascii_found.push_back(line);
    }
    EXPECT_EQ(found[1].size(), expected.size()) << "cmd, query " << shown(query);
    EXPECT_EQ(ascii_found, expected_ascii) << "cmd, query " << shown(query);
  }
}
#endif

}  // namespace
