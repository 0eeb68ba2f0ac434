// arranger: turns the source list "file.txt" into the arranged list
// "file_arranged.txt" in the working directory.
#include <cstdio>
#include <iostream>

#include "arrange.h"
#include "toolkit/lines.h"
#include "toolkit/text.h"

namespace {

void report_and_wait(const char* message) {
  std::cout << message << std::endl;
  toolkit::wait_for_enter();
}

}  // namespace

int main() {
  std::FILE* source = toolkit::open_list_file("file.txt");
  if (source == nullptr) {
    report_and_wait("Error.  'file.txt' wasn't found.");
    return 0;
  }
  std::FILE* arranged = std::fopen("file_arranged.txt", "w");
  if (arranged == nullptr) {
    std::fclose(source);
    report_and_wait("Error.  'file_arranged.txt' couldn't be opened for output.");
    return 0;
  }
  // A line and its line break leave in one write.
  std::setvbuf(arranged, nullptr, _IOFBF, std::size_t{1} << 16);

  toolkit::block_reader source_lines(source);
  // A list written in Unicode is arranged as UTF-8, and marked so.
  const bool written = (!toolkit::is_unicode(source_lines.encoding()) ||
                        std::fputs(toolkit::utf8_mark, arranged) >= 0) &&
                       arranger::arrange_list(source_lines, arranged);
  const bool closed = std::fclose(arranged) == 0;
  std::fclose(source);
  if (!written || !closed) report_and_wait("Error.  'file_arranged.txt' couldn't be written.");
  return 0;
}
