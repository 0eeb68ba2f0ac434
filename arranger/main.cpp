// arranger: turns the source list "file.txt" into the arranged list
// "file_arranged.txt" in the working directory.
#include <cstdio>
#include <iostream>

#include "engine/arrange.h"
#include "engine/command_line.h"
#include "engine/drive.h"
#include "engine/output.h"
#include "help.h"
#include "toolkit/lines.h"
#include "toolkit/text.h"

namespace {

// Every error ends with exit code 0 all the same, as the arranger always has:
// the message tells what went wrong (README: the error table).
void report_and_wait(const char* message) {
  std::cout << message << std::endl;
  toolkit::wait_for_enter();
}

}  // namespace

int main(int argc, char** argv) {
  if (engine::answered_help_or_version(argc, argv, "arranger", arranger::help_text, std::cout)) {
    return 0;
  }
  std::FILE* source = toolkit::open_list_file("file.txt");
  if (source == nullptr) {
    report_and_wait("Error.  'file.txt' wasn't found.");
    return 0;
  }
  std::FILE* arranged = engine::open_output_file("file_arranged.txt");
  if (arranged == nullptr) {
    std::fclose(source);
    report_and_wait("Error.  'file_arranged.txt' couldn't be opened for output.");
    return 0;
  }

  toolkit::block_reader source_lines(source);
  // A list written in Unicode is arranged as UTF-8, and marked so.
  const bool marked =
      !toolkit::is_unicode(source_lines.encoding()) ||
      engine::write_piece(arranged, toolkit::utf8_mark, sizeof toolkit::utf8_mark - 1);
  const bool written =
      marked && engine::drive_engine(source_lines, engine::arrange_engine{},
                                     [&](const char* data, std::size_t size) {
                                       return engine::write_piece(arranged, data, size);
                                     });
  const bool closed = std::fclose(arranged) == 0;
  std::fclose(source);
  if (!written || !closed) report_and_wait("Error.  'file_arranged.txt' couldn't be written.");
  return 0;
}
