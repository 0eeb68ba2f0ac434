// A plain model of the "words" rule of queries, written apart from the
// toolkit's engine to check it: the query parsed character by character,
// names and paths folded whole, substrings found with find and wildcards
// matched by a table over all positions. Speed does not matter here.
#ifndef TESTS_SUPPORT_WORDS_MODEL_H_
#define TESTS_SUPPORT_WORDS_MODEL_H_

#include <string>

namespace testing_support {

// Whether the entry with name part `name` and path part `path` matches
// `query_line` (read up to a NUL) under the words rule, in a Unicode list
// (simple case folding, `?` one character, an invalid byte one character)
// or an 8-bit one (A-Z in either case, `?` one byte).
// Example: model_words_match("*.pdf !draft", false, "Plan.PDF", "C:\\Plan.PDF") => true
bool model_words_match(const std::string& query_line, bool unicode, const std::string& name,
                       const std::string& path);

// What `searcher --words` writes to the console for `query_line` and the
// arranged list file `arranged`, with "\n" line breaks, as
// model_search_results does for the literal rule.
// Example: model_words_results("b !c", "b.txt|C:\\b.txt\nbc|C:\\bc\n") => "C:\\b.txt\n"
std::string model_words_results(const std::string& query_line, const std::string& arranged);

}  // namespace testing_support

#endif  // TESTS_SUPPORT_WORDS_MODEL_H_
