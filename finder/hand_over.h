// How the finder's session gives its pool a task, memory or not.
#ifndef FINDER_HAND_OVER_H_
#define FINDER_HAND_OVER_H_

#include <new>

#include "engine/thread_pool.h"

namespace finder {

// Hands `task` to the pool; where there is no memory to queue it, runs it
// at once, as a pool without threads does. Tasks catch std::bad_alloc.
template <typename Task>
void hand_over(engine::thread_pool& pool, const Task& task) {
  try {
    pool.submit(task);
  } catch (const std::bad_alloc&) {
    task();
  }
}

}  // namespace finder

#endif  // FINDER_HAND_OVER_H_
