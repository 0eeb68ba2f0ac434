/*
 * Builds the lister's usage text from two parts: an opening chosen at compile time, since the
 * folder arguments differ between Windows and other systems, and an ending shared by both. main
 * hands help_text to the preamble, so nothing is built before it is called. The file names and
 * exit codes are typed out here, so a change in main.cpp, watch.cpp or listing_report.h must be
 * repeated by hand.
 */
#include "help.h"

#include "program_info.h"

namespace lister {

std::string help_text() {
#ifdef _WIN32
  const char* usage =
      "Usage: lister [FOLDER...]\n"
      "       lister --watch [FOLDER...]\n"
      "       lister --help | -h | /?\n"
      "       lister --version\n"
      "\n"
      "Lists every folder and file below the folders given (with none, below every\n"
      "fixed local drive), hidden and system ones too, and writes in the current\n"
      "folder the source list file.txt (one full path per line) and the arranged\n"
      "list file_arranged.txt, as arranger would, for searcher and finder.\n";
#else
  const char* usage =
      "Usage: lister FOLDER=WINDOWSNAME...\n"
      "       lister --watch FOLDER=WINDOWSNAME...\n"
      "       lister --help | -h | /?\n"
      "       lister --version\n"
      "\n"
      "Lists every folder and file below each FOLDER, hidden ones too, each path\n"
      "written under the Windows name the folder stands for, with \\ between its\n"
      "parts (lister /mnt/c=C:\\ writes C:\\Users, ...), and writes in the current\n"
      "folder the source list file.txt (one full path per line) and the arranged\n"
      "list file_arranged.txt, as arranger would, for searcher and finder.\n";
#endif
  // The std::string comes first because two character pointers cannot be added. Code 2 is main's
  // answer to bad folder arguments; 1 also covers lists another keeper holds.
  return std::string(usage) +
         "Beside them, file_arranged.details holds the size and last write time of\n"
         "every entry, a folder's size being the total of the files listed below it.\n"
         "Links, junctions and mount points are listed but not entered; folders that\n"
         "cannot be read are listed in lister_skipped.txt. The old files are replaced\n"
         "only once the new ones are complete. Exit code 0 when the lists were\n"
         "written, 1 when they were not, 2 for a wrong command line.\n"
         "\n"
         "With --watch it then keeps running and keeps the lists in step with the\n"
         "disk: each change goes at once to file_arranged.changes for running\n"
         "finders, and the lists are written anew once changes settle. It holds\n"
         "file_arranged.lock while it runs; Ctrl+C ends it, leaving whole lists.\n"
         "\n" +
         program_info::readme_note;
}

}  // namespace lister
