#include "engine/list_lock.h"

namespace engine {

std::string lock_path_for(const std::string& arranged_path) {
  const std::string ending = ".txt";
  const bool ends_txt =
      arranged_path.size() >= ending.size() &&
      arranged_path.compare(arranged_path.size() - ending.size(), ending.size(), ending) == 0;
  return (ends_txt ? arranged_path.substr(0, arranged_path.size() - ending.size())
                   : arranged_path) +
         ".lock";
}

}  // namespace engine
