// A plain line-by-line model of what the two programs write, to compare their
// output with. It reads each list with std::getline and works on C strings,
// as simply as the rules allow; speed does not matter here.
#ifndef TESTS_SUPPORT_LIST_MODEL_H_
#define TESTS_SUPPORT_LIST_MODEL_H_

#include <string>

namespace testing_support {

// The arranged list for the source list `source`, with "\n" line breaks: per
// source line "NAME|LINE" when its last backslash lies at position 1 or later
// (NAME is what follows that backslash), else an empty line. A CR right before
// an LF belongs to the line break; a NUL ends a line's usable text.
// Example: model_arranged_list("C:\\a\\b.txt\r\nx\n") => "b.txt|C:\\a\\b.txt\n\n"
std::string model_arranged_list(const std::string& source);

// The query as the searcher takes it from the bytes of its query file: the
// first line, without its line break.
std::string model_query_line(const std::string& query_file);

// What the searcher writes to "results.txt" (and to the console) for
// `query_line` and the arranged list `arranged`, with "\n" line breaks.
// Example: model_search_results("b", "B.txt|C:\\B.txt\n") => "C:\\B.txt\n"
std::string model_search_results(const std::string& query_line, const std::string& arranged);

}  // namespace testing_support

#endif  // TESTS_SUPPORT_LIST_MODEL_H_
