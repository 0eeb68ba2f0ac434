// How the finder starts a thread, replaceable where a test needs a system
// that gives fewer threads than asked.
#ifndef FINDER_THREAD_STARTER_H_
#define FINDER_THREAD_STARTER_H_

#include <functional>
#include <thread>

namespace finder {

// Starts a thread that runs `work`; throws std::system_error when the
// system cannot start one, or std::bad_alloc without memory for it, as
// std::thread does.
using thread_starter = std::function<std::thread(std::function<void()> work)>;

// The usual starter: a std::thread.
std::thread start_thread(std::function<void()> work);

}  // namespace finder

#endif  // FINDER_THREAD_STARTER_H_
