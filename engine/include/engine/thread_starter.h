// How the thread pool starts a thread, replaceable where a test needs a system
// that gives fewer threads than asked.
#ifndef ENGINE_THREAD_STARTER_H_
#define ENGINE_THREAD_STARTER_H_

#include <functional>
#include <thread>

namespace engine {

// Starts a thread that runs `work`; throws std::system_error when the
// system cannot start one, or std::bad_alloc without memory for it, as
// std::thread does.
using thread_starter = std::function<std::thread(std::function<void()> work)>;

// The usual starter: a std::thread.
std::thread start_thread(std::function<void()> work);

}  // namespace engine

#endif  // ENGINE_THREAD_STARTER_H_
