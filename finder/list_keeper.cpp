#include "list_keeper.h"

#include "engine/list_lock.h"

namespace finder {

bool list_kept(const std::string& list_path) {
#ifdef _WIN32
  // The lock is looked at where the system's lock of it is built; until
  // then a Windows finder tells the list's age.
  (void)list_path;
  return false;
#else
  return !engine::lock_holder(engine::lock_path_for(list_path)).empty();
#endif
}

}  // namespace finder
