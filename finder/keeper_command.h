// The command line that starts a keeper (`lister --watch`) of the folders the
// finder offers to list, written so that the keeper reads back every folder
// exactly, whatever its name holds.
#ifndef FINDER_KEEPER_COMMAND_H_
#define FINDER_KEEPER_COMMAND_H_

#include <string>
#include <vector>

#include "engine/folder_reader.h"

namespace finder {

// `argument` in double quotes, as CommandLineToArgvW and the C runtime read
// it back: a `"` and the backslashes right before it are escaped, and so
// are the backslashes at its end; any other backslash stays as it is.
// Example: quoted_argument("C:\\") => "\"C:\\\\\""          ("C:\\")
// Example: quoted_argument("say \"hi\"") => "\"say \\\"hi\\\"\""  ("say \"hi\"")
std::string quoted_argument(const std::string& argument);

// The folder to give the keeper for `root`: a bare drive ("C:", as the
// fixed drives are held) as its top folder, since "C:" alone names the
// drive's current folder; any other folder as it is.
// Example: root_argument({"C:", "C:"}) => "C:\\"
std::string root_argument(const engine::list_root& root);

// The whole command line, in UTF-8: `lister` (the program's full path)
// then `--watch` and every root, each argument quoted.
std::string keeper_command_line(const std::string& lister,
                                const std::vector<engine::list_root>& roots);

}  // namespace finder

#endif  // FINDER_KEEPER_COMMAND_H_
