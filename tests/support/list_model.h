// A plain line-by-line model of what the two programs write, to compare their
// output with. It reads each list with std::getline and works on C strings,
// as simply as the rules allow; speed does not matter here.
#ifndef TESTS_SUPPORT_LIST_MODEL_H_
#define TESTS_SUPPORT_LIST_MODEL_H_

#include <string>

namespace testing_support {

// A file as the programs read it. It is Unicode when it begins with EF BB BF
// (UTF-8), FF FE (UTF-16LE) or FE FF (UTF-16BE), or, without a mark, with two
// pairs of a non-zero byte below 0x80 and a zero (UTF-16LE). Its text is the
// file without the mark, UTF-16 turned into UTF-8: each surrogate pair joined,
// each unpaired surrogate and a lone last byte U+FFFD. Any other file is its
// own text.
// Example: model_read("\xFF\xFE" "a\0\r\0\n\0") => {true, "a\r\n"}
struct model_file {
  bool unicode;
  std::string text;
};
model_file model_read(const std::string& file);

// The UTF-8 mark that begins what the programs write from a Unicode file.
// Example: unicode_mark(true) => "\xEF\xBB\xBF"; unicode_mark(false) => ""
std::string unicode_mark(bool unicode);

// The arranged list for the source list file `source` (read as model_read
// does), with "\n" line breaks and without the mark: per source line
// "NAME|LINE" when its last backslash lies at position 1 or later (NAME is
// what follows that backslash), else an empty line. A CR right before an LF
// belongs to the line break; a NUL ends a line's usable text.
// Example: model_arranged_list("C:\\a\\b.txt\r\nx\n") => "b.txt|C:\\a\\b.txt\n\n"
std::string model_arranged_list(const std::string& source);

// The query as the searcher takes it from the bytes of its query file: the
// first line of its text, without its line break.
std::string model_query_line(const std::string& query_file);

// What the searcher writes to the console (and, after the mark for a Unicode
// list, to "results.txt") for `query_line` and the arranged list file
// `arranged`, with "\n" line breaks. Letter case: in an 8-bit list only A-Z
// and a-z match in either case; in a Unicode list every letter does, under
// simple case folding, and a byte that is not valid UTF-8 matches only itself.
// Example: model_search_results("b", "B.txt|C:\\B.txt\n") => "C:\\B.txt\n"
std::string model_search_results(const std::string& query_line, const std::string& arranged);

}  // namespace testing_support

#endif  // TESTS_SUPPORT_LIST_MODEL_H_
