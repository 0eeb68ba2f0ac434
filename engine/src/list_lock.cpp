/*
 * Names the lock after the arranged list: both `a.txt` and `a` give `a.lock`.
 */
#include "engine/list_lock.h"

#include "engine/list_pair.h"

namespace engine {

std::string lock_path_for(const std::string& arranged_path) {
  return beside_arranged_list(arranged_path, ".lock");
}

}  // namespace engine
