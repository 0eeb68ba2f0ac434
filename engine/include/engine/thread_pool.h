// A pool of threads for a whole run, started once, that runs the tasks
// handed to it (the finder's reading, indexing, searching) in the order they
// come. Where threads cannot be created it works with fewer, down to none:
// then each task runs at once on the thread that hands it over.
#ifndef ENGINE_THREAD_POOL_H_
#define ENGINE_THREAD_POOL_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/thread_starter.h"

namespace engine {

class thread_pool {
 public:
  // Starts up to `wanted` threads through `start`, fewer where it throws
  // (std::system_error or std::bad_alloc).
  thread_pool(unsigned wanted, const thread_starter& start);
  // Runs no task that has not started, waits for those that have.
  ~thread_pool();
  thread_pool(const thread_pool&) = delete;
  thread_pool& operator=(const thread_pool&) = delete;

  // How many threads run tasks; 0 when every task runs on its caller.
  unsigned threads() const { return static_cast<unsigned>(threads_.size()); }

  // Runs `task` on a thread of the pool, or at once on the caller when the
  // pool has none. A task may hand over more tasks.
  void submit(std::function<void()> task);

  // Waits until every task handed over has run. Not from a task.
  void wait_idle();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable work_came_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> queue_;
  std::size_t running_ = 0;  // tasks taken from the queue and not finished
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace engine

#endif  // ENGINE_THREAD_POOL_H_
