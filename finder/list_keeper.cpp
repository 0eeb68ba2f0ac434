/*
 * Takes a list as kept while its lock has a holder.
 */
#include "list_keeper.h"

#include "engine/list_lock.h"

namespace finder {

bool list_kept(const std::string& list_path) {
  return !engine::lock_holder(engine::lock_path_for(list_path)).empty();
}

}  // namespace finder
