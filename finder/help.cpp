/*
 * Builds the texts the program shows about itself: the usage, which ends with a note taken from
 * program_info, and the message for a start without a terminal. Both functions take no arguments
 * and return a new string for the caller to print.
 */
#include "help.h"

#include "program_info.h"

namespace finder {

// The text repeats by hand what other code decides, such as what interact and its helpers do for
// each key. Nothing checks that the two agree, so a change to a key or a sort order has to be made
// here as well.
std::string help_text() {
  return std::string(
             "Usage: finder\n"
             "       finder --help | -h | /?\n"
             "       finder --version\n"
             "\n"
             "Searches the arranged list file_arranged.txt (made by arranger) in the current\n"
             "folder as you type: shows every path that matches the query read as words,\n"
             "as searcher --words finds them:\n"
             "  budget 2014   both words in the name     !draft      not in the name\n"
             "  pdf|docx      either of them             *.pdf  a?c  the whole name\n"
             "  \\Projects\\    in the path                \"new york\"  literal text\n"
             "  size:>10mb    size:1kb..2mb  date:2024-03  date:week  file:  folder:\n"
             "                filters on sizes, dates and kinds (from file_arranged.details)\n"
             "Up, Down, Page Up and Page Down select a path. A list replaced on disk is\n"
             "read by itself and swapped in once whole; F5 or Ctrl+R reads it again at once.\n"
             "The count line tells how old the list is (list of 5 minutes ago). Changes a\n"
             "keeper (lister --watch) logs beside the list show within a second.\n"
             "Where lister wrote file_arranged.details beside the list and the window is 100\n"
             "columns or wider, each path shows its size (a folder's: the files below it)\n"
             "and date modified. F6 sorts by name and path, F7 by size (biggest first), F8\n"
             "by date modified (newest first); the same key again reverses the order, and\n"
             "F9 goes back to the list's own. The count line names the order.\n"
             "On the selected path, with finder staying open: Ctrl+O opens the file with\n"
             "its program, Ctrl+F opens its folder with it selected (both on Windows),\n"
             "Ctrl+Y copies the path (the Windows clipboard; on a terminal, OSC 52).\n"
             "Without file_arranged.txt, finder offers to make the lists: on Windows Enter\n"
             "lists every fixed drive as lister does, and K starts lister --watch (the\n"
             "lister.exe beside finder.exe) in a window of its own to keep them current;\n"
             "elsewhere it shows the lister command.\n"
             "Enter writes the query to searchquery.txt and its matches to results.txt, as\n"
             "searcher --words would (in list order, whatever the order shown), and prints\n"
             "the selected path; Esc or Ctrl+C leaves\n"
             "and writes nothing. finder draws on the terminal itself and needs one; it\n"
             "takes no other arguments and ignores any it is given.\n"
             "\n") +
         program_info::readme_note;
}

std::string no_terminal_text() {
  // The joined literal converts to the returned string by itself, as nothing is appended to it.
  return "finder needs a console or terminal to draw on, and found none.\n"
         "For scripts, write the query to searchquery.txt and run searcher.\n";
}

}  // namespace finder
