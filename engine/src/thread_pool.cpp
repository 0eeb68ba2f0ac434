/*
 * Runs submitted tasks on up to the wanted number of threads, which take them in order of arrival
 * from one queue under one mutex. When no thread could be started, submit runs each task itself
 * before returning.
 */
#include "engine/thread_pool.h"

#include <new>
#include <system_error>

namespace engine {

std::thread start_thread(std::function<void()> work) { return std::thread(std::move(work)); }

thread_pool::thread_pool(unsigned wanted, const thread_starter& start) {
  for (unsigned i = 0; i < wanted; ++i) {
    try {
      threads_.push_back(start([this] { run(); }));
    } catch (const std::system_error&) {
      break;  // the system has no more threads to give: work with those started
    } catch (const std::bad_alloc&) {
      break;  // nor memory for another
    }
  }
}

thread_pool::~thread_pool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    // Tasks not yet begun are dropped; those running finish before the joins below return.
    queue_.clear();
  }
  work_came_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void thread_pool::submit(std::function<void()> task) {
  if (threads_.empty()) {
    task();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(task));
  }
  work_came_.notify_one();
}

void thread_pool::wait_idle() {
  std::unique_lock<std::mutex> lock(mutex_);
  // A task leaves the queue before it runs, so an empty queue alone doesn't mean the work is done.
  idle_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

void thread_pool::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_came_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    std::function<void()> task = std::move(queue_.front());
    queue_.pop_front();
    ++running_;
    // Unlocked, so that other threads can take tasks meanwhile and the task itself can submit
    // more.
    lock.unlock();
    task();
    lock.lock();
    --running_;
    if (queue_.empty() && running_ == 0) idle_.notify_all();
  }
}

}  // namespace engine
