// A keeper (`lister --watch`) started by the finder's offer to make the
// lists: on Windows the lister.exe beside finder.exe, in a console window
// of its own, so that it goes on after the finder. Elsewhere none is
// started (the offer shows the command instead).
#ifndef FINDER_KEEPER_START_H_
#define FINDER_KEEPER_START_H_

#include <string>
#include <vector>

#include "engine/folder_reader.h"

namespace finder {

// The lister program beside the finder's own, in UTF-8; "" when there is
// none (always off Windows).
std::string lister_beside_finder();

// The keeper process, as long as the finder waits for its first lists.
class keeper_process {
 public:
  keeper_process() = default;
  keeper_process(const keeper_process&) = delete;
  keeper_process& operator=(const keeper_process&) = delete;
  ~keeper_process();  // lets go of the process, which goes on

  // Starts `lister` --watch `roots` in the current folder, in a console of
  // its own, with no handle of the finder's. False when the system would
  // not start it: *why then says what it said.
  bool start(const std::string& lister, const std::vector<engine::list_root>& roots,
             std::string* why);

  // True until the started keeper has ended.
  bool running() const;

 private:
#ifdef _WIN32
  void* process_ = nullptr;  // the started keeper's handle
#endif
};

}  // namespace finder

#endif  // FINDER_KEEPER_START_H_
