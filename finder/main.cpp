// finder: searches the arranged list "file_arranged.txt" as the user types,
// on the terminal itself; Enter writes "searchquery.txt" and "results.txt" as
// the searcher would and prints the selected path.
#include <algorithm>
#include <cstdint>
#include <iostream>
#include <string>

#include "console/opener.h"
#include "console/standard_output.h"
#include "console/terminal.h"
#include "engine/command_line.h"
#include "help.h"
#include "interaction.h"
#include "list_offer.h"
#include "outputs.h"
#include "session.h"
#include "toolkit/lines.h"

// The exit codes, as tools for scripts have them: a path was chosen; the
// user left without choosing; or something kept the finder from its job.
constexpr int chosen_exit = 0;
constexpr int left_exit = 1;
constexpr int failed_exit = 2;

int main(int argc, char** argv) {
  if (engine::answered_help_or_version(argc, argv, "finder", finder::help_text, std::cout)) {
    return 0;
  }
  std::unique_ptr<console::terminal> screen = console::terminal::open();
  if (!screen) {
    std::cerr << finder::no_terminal_text();
    return failed_exit;
  }
  finder::search_session session;
  if (!session.load("file_arranged.txt")) {
    // The searcher's message, "wan't" and all (README: the error table),
    // with the offer to make the lists here.
    const std::string missing = "Error.  'file_arranged.txt' wan't found.";
    if (!finder::offer_lists(*screen, missing, finder::roots_to_offer())) return failed_exit;
    if (!session.load("file_arranged.txt")) {
      finder::show_and_wait(*screen, missing + "\r\n");
      return failed_exit;
    }
  }
  const std::unique_ptr<console::opener> opener = console::system_opener(*screen);
  const finder::choice chosen = finder::interact(*screen, session, *opener);
  screen.reset();  // the terminal as it was, before anything is printed
  if (!chosen.taken) return left_exit;

  session.wait();  // the answer to the query as it stood at Enter
  // Standard output is the chosen path's: messages go to standard error.
  if (!finder::write_query_file(chosen.query)) {
    std::cerr << "Error.  'searchquery.txt' couldn't be written.\n";
    return failed_exit;
  }
  if (!finder::write_results_file(session)) {
    std::cerr << "Error.  'results.txt' couldn't be written.\n";
    return failed_exit;
  }
  const std::uint64_t found = session.status().found;
  if (found == 0) return chosen_exit;  // Enter on no match: the files, no path
  // A move past the last match before the count was known selects the last.
  const std::vector<finder::entry> selected =
      session.matches(std::min(chosen.selected, found - 1), 1);
  const std::string line = std::string(selected[0].path) + "\n";
  console::write_standard_output(line.data(), line.size(), session.unicode());
  return chosen_exit;
}
