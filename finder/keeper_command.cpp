#include "keeper_command.h"

namespace finder {

std::string quoted_argument(const std::string& argument) {
  std::string quoted = "\"";
  std::size_t backslashes = 0;  // the run of them just read, not yet written
  for (const char ch : argument) {
    if (ch == '\\') {
      ++backslashes;
      continue;
    }
    // Before a quote, each backslash is doubled and one more escapes it.
    quoted.append(ch == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += ch;
  }
  // Before the closing quote, each backslash is doubled.
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

std::string root_argument(const engine::list_root& root) {
  const std::string& folder = root.native;
  const bool bare_drive = folder.size() == 2 && folder[1] == ':';
  return bare_drive ? folder + "\\" : folder;
}

std::string keeper_command_line(const std::string& lister,
                                const std::vector<engine::list_root>& roots) {
  std::string line = quoted_argument(lister) + " " + quoted_argument("--watch");
  for (const engine::list_root& root : roots) line += " " + quoted_argument(root_argument(root));
  return line;
}

}  // namespace finder
