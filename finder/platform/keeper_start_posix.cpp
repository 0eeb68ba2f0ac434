// Off Windows the offer starts no keeper: it shows the lister command.
#include "keeper_start.h"

namespace finder {

std::string lister_beside_finder() { return std::string(); }

keeper_process::~keeper_process() = default;

bool keeper_process::start(const std::string&, const std::vector<engine::list_root>&,
                           std::string* why) {
  *why = "a keeper is started from the finder on Windows only.";
  return false;
}

bool keeper_process::running() const { return false; }

}  // namespace finder
