/*
 * Builds the searcher's usage as one text for all systems, ending with the README note. main
 * passes help_text to the preamble, which comes before any file is opened, so help needs neither a
 * query nor a list. The words rule described here is carried out by engine::words_query, and the
 * two must be kept in step.
 */
#include "help.h"

#include "program_info.h"

namespace searcher {

std::string help_text() {
  // In the --words example, \\Projects\\\n is two escaped backslashes and then a line break,
  // printing \Projects\. The closing line break has to come from readme_note, which is appended
  // last.
  return std::string(
             "Usage: searcher\n"
             "       searcher --words\n"
             "       searcher --help | -h | /?\n"
             "       searcher --version\n"
             "\n"
             "Reads a part of a file name from the first line of searchquery.txt in the\n"
             "current folder and writes every path of the arranged list file_arranged.txt\n"
             "(made by arranger) whose file name contains it, ignoring letter case, to the\n"
             "console and to results.txt: every letter's case in a Unicode list, that of\n"
             "A-Z in an 8-bit one.\n"
             "\n"
             "  --words  read the query as words: spaces separate terms that must all\n"
             "           match; \"...\" literal text; !term excludes; a|b either;\n"
             "           a term with \\ looks in the path; * and ? match the whole\n"
             "           name (or path). Example: *.pdf !draft \\Projects\\\n"
             "           Filters on the sizes and dates lister keeps beside the list\n"
             "           (file_arranged.details): size:>10mb size:<1kb size:1kb..4kb,\n"
             "           date:2024-03 date:today date:week date:>=2024, file: folder:\n"
             "           (folder:TEXT a folder named with TEXT), as terms like any other:\n"
             "           report date:week *.xlsx, !size:<1kb, folder:report|*.doc\n"
             "\n"
             "searcher takes no other arguments and ignores any it is given.\n"
             "\n") +
         program_info::readme_note;
}

}  // namespace searcher
