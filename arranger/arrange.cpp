#include "arrange.h"

#include <cstring>
#include <vector>

#include "toolkit/text.h"

namespace arranger {
namespace {

// Writes the entry of one source line (zero-terminated, so a NUL ends it):
// the entry name after its last backslash, "|" and the whole line. A line
// whose last backslash is missing or at position 0 has no entry.
bool write_entry(const char* line, std::vector<char>& entry_name, std::FILE* arranged) {
  const int backslash = toolkit::find_last(line, "\\");
  if (backslash < 1) return true;
  const std::size_t line_length = std::strlen(line);
  if (entry_name.size() < line_length + 1) entry_name.resize(line_length + 1);
  toolkit::copy_from(line, entry_name.data(), backslash + 1);
  const std::size_t name_length = line_length - static_cast<std::size_t>(backslash) - 1;
  return std::fwrite(entry_name.data(), 1, name_length, arranged) == name_length &&
         std::fputc('|', arranged) != EOF &&
         std::fwrite(line, 1, line_length, arranged) == line_length;
}

}  // namespace

bool arrange_list(toolkit::block_reader& source, std::FILE* arranged) {
  std::vector<char> entry_name;
  char* block = nullptr;
  char* block_end = nullptr;
  while (source.next(&block, &block_end)) {
    toolkit::line_view line;
    while (toolkit::next_line(&block, block_end, &line)) {
      *line.end = '\0';  // the line break (or the spare byte) becomes the terminator
      if (!write_entry(line.begin, entry_name, arranged)) return false;
      if (line.has_break && (std::fputc('\n', arranged) == EOF || std::fflush(arranged) != 0)) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace arranger
