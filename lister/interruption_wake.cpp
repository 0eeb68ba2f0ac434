/*
 * Passes an interruption on to the registered watch through one atomic pointer.
 */
#include "interruption_wake.h"

#include <atomic>

namespace lister {
namespace {

std::atomic<engine::folder_watch*> woken{nullptr};

}  // namespace

void wake_on_interruption(engine::folder_watch* watch) { woken = watch; }

void wake_watch() {
  // Loaded once, so the pointer tested is the one woken.
  engine::folder_watch* watch = woken.load();
  if (watch != nullptr) watch->wake();
}

}  // namespace lister
