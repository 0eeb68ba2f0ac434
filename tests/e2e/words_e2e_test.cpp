// `searcher --words`: the real program reads its query under the words rule
// and writes, on the console and in "results.txt", exactly the paths the
// plain model of the rule finds, in 8-bit and Unicode lists, from query
// files as Windows tools write them. Errors read as without the option.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "e2e.h"
#include "support/bytes.h"
#include "support/list_model.h"
#include "support/words_model.h"

namespace {

using e2e::native;
using testing_support::scratch_dir;
using testing_support::shown;

const std::string mark = "\xEF\xBB\xBF";

// Runs `searcher --words` on the list and query files and checks both of its
// outputs against the model.
void expect_model_answer(const std::string& list, const std::string& query_file) {
  scratch_dir dir;
  dir.write("file_arranged.txt", list);
  dir.write("searchquery.txt", query_file);
  const auto run = e2e::run_searcher(dir, std::string(), {"--words"});
  const std::string found = native(
      testing_support::model_words_results(testing_support::model_query_line(query_file), list));
  const bool unicode = testing_support::model_read(list).unicode;
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(shown(run.output), shown(found)) << "query file " << shown(query_file) << ": console";
  EXPECT_EQ(shown(dir.read("results.txt")), shown((unicode ? mark : "") + found))
      << "query file " << shown(query_file) << ": results.txt";
}

const std::string list_8bit =
    "2014 Budget.xlsx|C:\\Users\\ann\\2014 Budget.xlsx\r\n"
    "Budget_Q1_2014.pdf|C:\\Projects\\Budget_Q1_2014.pdf\r\n"
    "budget draft.pdf|C:\\Projects\\budget draft.pdf\r\n"
    "notes.docx|C:\\Projects\\old\\notes.docx\r\n"
    "new york.jpg|C:\\Users\\bob\\new york.jpg\r\n"
    "read!me.txt|C:\\read!me.txt\r\n"
    "caf\xE9.doc|C:\\caf\xE9.doc\r\n"
    "no path here\r\n"
    "empty path|\r\n";

const std::string list_unicode = mark +
                                 "CAFÉ.pdf|C:\\Users\\zoë\\CAFÉ.pdf\n"
                                 "Straße 2014.docx|C:\\Straße\\Straße 2014.docx\n"
                                 "\u212Aelvin.txt|C:\\\u212Aelvin.txt\n"
                                 "é.pdf|C:\\x\\é.pdf\n";

TEST(SearcherWords, FindsWhatTheModelFinds) {
  const char* const queries[] = {"budget 2014",
                                 "*.pdf !draft",
                                 "pdf|docx \\Projects\\",
                                 "\"new york\"",
                                 "invoice",
                                 "read!me",
                                 "!e",
                                 "",
                                 "   ",
                                 "?.pdf",
                                 "caf?.*",
                                 "\\users\\ 2014|york",
                                 "kelvin",
                                 "straße \\STRASSE\\",
                                 "café|\"*\"",
                                 "\"open quote"};
  for (const char* query : queries) {
    SCOPED_TRACE(shown(query));
    expect_model_answer(list_8bit, std::string(query) + "\r\nsecond line\r\n");
    expect_model_answer(list_unicode, std::string(query) + "\n");
  }
}

// The query file as the searcher always reads it: its first line, a UTF-8
// mark or UTF-16 decoded, a NUL ending the query.
TEST(SearcherWords, ReadsTheQueryFileAsWithoutTheOption) {
  const std::string query_files[] = {
      mark + "*.PDF !café\r\n",
      std::string("\xFF\xFE*\0.\0p\0d\0f\0 \0!\0\xE9\0\r\0\n\0", 22),
      std::string("budget\0 2014\n", 13),
      "budget",
  };
  for (const auto& query_file : query_files) {
    expect_model_answer(list_8bit, query_file);
    expect_model_answer(list_unicode, query_file);
  }
}

// Random lists and queries built from the operators, through the program.
TEST(SearcherWords, AgreesWithTheModelOnRandomQueries) {
  std::mt19937 random(26);
  const auto below = [&random](std::size_t n) { return random() % n; };
  static const char* const pieces[] = {"a", "B", "é", "É", "\xFF", ".", "\\",     " ",
                                       "!", "|", "*", "?", "\"",   "k", "\u212A", "1"};
  for (int round = 0; round < 24; ++round) {
    std::string list = round % 2 == 0 ? mark : "";
    for (int line = 0; line < 30; ++line) {
      std::string name;
      for (std::size_t n = 1 + below(5); n > 0; --n) name += pieces[below(6)];
      list += name + "|C:\\" + pieces[below(6)] + "\\" + name + (line % 3 ? "\n" : "\r\n");
    }
    std::string query;
    for (std::size_t n = below(8); n > 0; --n) query += pieces[below(std::size(pieces))];
    SCOPED_TRACE(shown(query));
    expect_model_answer(list, query + "\r\n");
  }
}

// Missing and unwritable files are told exactly as without the option.
TEST(SearcherWords, ReportsErrorsAsWithoutTheOption) {
  for (const bool with_query : {false, true}) {
    scratch_dir plain_dir, words_dir;
    if (with_query) {
      plain_dir.write("searchquery.txt", "a\n");
      words_dir.write("searchquery.txt", "a\n");
    }
    const auto plain = e2e::run_searcher(plain_dir, "\n");
    const auto words = e2e::run_searcher(words_dir, "\n", {"--words"});
    EXPECT_EQ(words.exit_code, plain.exit_code);
    EXPECT_EQ(words.output, plain.output);
    EXPECT_EQ(words.read_input, plain.read_input);
  }
}

}  // namespace
