// finder: searches the arranged list "file_arranged.txt" as the user types,
// on the terminal itself; Enter writes "searchquery.txt" and "results.txt" as
// the searcher would and prints the selected path.
#include <iostream>
#include <string>

#include "help.h"
#include "interaction.h"
#include "outputs.h"
#include "session.h"
#include "toolkit/detail/command_line.h"
#include "toolkit/detail/output.h"
#include "toolkit/detail/terminal.h"
#include "toolkit/lines.h"

int main(int argc, char** argv) {
  const toolkit::program_request request = toolkit::read_program_request(argc, argv);
  if (request != toolkit::program_request::run) {
    std::cout << (request == toolkit::program_request::help ? finder::help_text()
                                                            : finder::version_text());
    return 0;
  }
  std::unique_ptr<toolkit::terminal> screen = toolkit::terminal::open();
  if (!screen) {
    std::cerr << finder::no_terminal_text();
    return 2;
  }
  finder::search_session session;
  if (!session.load("file_arranged.txt")) {
    finder::show_and_wait(*screen, "Error.  'file_arranged.txt' wan't found.\r\n");
    return 0;  // a problem with the files is told, never in the exit code (README)
  }
  const finder::choice chosen = finder::interact(*screen, session);
  screen.reset();  // the terminal as it was, before anything is printed
  if (!chosen.taken) return 0;

  session.wait();
  // Standard output is the chosen path's: messages go to standard error.
  if (!finder::write_query_file(chosen.query)) {
    std::cerr << "Error.  'searchquery.txt' couldn't be written.\n";
    return 0;
  }
  if (!finder::write_results_file(session)) {
    std::cerr << "Error.  'results.txt' couldn't be written.\n";
    return 0;
  }
  const std::vector<finder::entry> selected = session.matches(chosen.selected, 1);
  if (selected.empty()) return 0;
  const std::string line = std::string(selected[0].path) + "\n";
  toolkit::write_standard_output(line.data(), line.size(), session.unicode());
  return 0;
}
