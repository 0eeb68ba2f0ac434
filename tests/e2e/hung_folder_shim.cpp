// Loaded into a program with LD_PRELOAD: opening any path whose last part is
// "hung" never returns, as a folder on a network server that stopped
// answering; with SLOW_OPEN_MS set, every other open takes that many
// milliseconds, as on a slow disk. The lister's interruption test uses it;
// no root needed.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <time.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

bool is_hung(const char* path) {
  const char* last = std::strrchr(path, '/');
  return std::strcmp(last == nullptr ? path : last + 1, "hung") == 0;
}

// Waits as a blocked system call does: signals are handled, then it waits on.
void hang() {
  for (;;) pause();
}

// Hangs on a "hung" path, or waits SLOW_OPEN_MS before any other.
void before_open(const char* path) {
  if (is_hung(path)) hang();
  static const char* const slow = std::getenv("SLOW_OPEN_MS");
  if (slow == nullptr) return;
  const long ms = std::atol(slow);
  const struct timespec pause_for = {ms / 1000, (ms % 1000) * 1000000};
  nanosleep(&pause_for, nullptr);
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

mode_t mode_of(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_of(flags, arguments);
  va_end(arguments);
  before_open(path);
  return next<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_of(flags, arguments);
  va_end(arguments);
  before_open(path);
  return next<int (*)(const char*, int, ...)>("open64")(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_of(flags, arguments);
  va_end(arguments);
  before_open(path);
  return next<int (*)(int, const char*, int, ...)>("openat")(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_of(flags, arguments);
  va_end(arguments);
  before_open(path);
  return next<int (*)(int, const char*, int, ...)>("openat64")(folder, path, flags, mode);
}

}  // extern "C"
