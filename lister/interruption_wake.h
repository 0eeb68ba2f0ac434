// Waking the keeper's wait when Ctrl+C (or TERM, HUP, a closed console)
// comes, on top of the lister's own handling of it.
#ifndef LISTER_INTERRUPTION_WAKE_H_
#define LISTER_INTERRUPTION_WAKE_H_

#include "engine/folder_watch.h"

namespace lister {

// From now on an interruption also wakes `watch` (which outlives the
// program's run). Called after engine::catch_interruptions.
void wake_on_interruption(engine::folder_watch* watch);

}  // namespace lister

#endif  // LISTER_INTERRUPTION_WAKE_H_
