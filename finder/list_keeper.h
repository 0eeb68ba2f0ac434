// Whether a keeper (`lister --watch`) keeps the list current, as the
// finder's count line tells it.
#ifndef FINDER_LIST_KEEPER_H_
#define FINDER_LIST_KEEPER_H_

#include <string>

namespace finder {

// True when a keeper holds the lock of the arranged list at `list_path`
// (engine/list_lock.h) now.
bool list_kept(const std::string& list_path);

}  // namespace finder

#endif  // FINDER_LIST_KEEPER_H_
