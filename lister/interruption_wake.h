// Waking the keeper's wait when Ctrl+C (or TERM, HUP, a closed console)
// comes, once the lister's own handling has noted it.
#ifndef LISTER_INTERRUPTION_WAKE_H_
#define LISTER_INTERRUPTION_WAKE_H_

#include "engine/folder_watch.h"

namespace lister {

// From now on wake_watch() wakes `watch` (which outlives the program's run).
void wake_on_interruption(engine::folder_watch* watch);

// Wakes the watch given, if any; safe in a signal or console handler. For
// engine::catch_interruptions to call once the interruption is noted.
void wake_watch();

}  // namespace lister

#endif  // LISTER_INTERRUPTION_WAKE_H_
