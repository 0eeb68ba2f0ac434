// The wake rides on the handler engine::catch_interruptions set: ours runs
// first, then hands the interruption on to it.
#include "interruption_wake.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>

#include <cstring>
#endif

namespace lister {
namespace {

engine::folder_watch* woken = nullptr;

#ifdef _WIN32

BOOL WINAPI wake_on_control(DWORD) {
  if (woken != nullptr) woken->wake();
  return FALSE;  // on to the lister's own handler
}

#else

constexpr int interruptions[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[3];

extern "C" void wake_on_signal(int signal_number) {
  if (woken != nullptr) woken->wake();
  for (int i = 0; i < 3; ++i) {
    if (interruptions[i] != signal_number) continue;
    const auto handler = previous[i].sa_handler;
    if (handler != SIG_DFL && handler != SIG_IGN && handler != nullptr) handler(signal_number);
  }
}

#endif

}  // namespace

void wake_on_interruption(engine::folder_watch* watch) {
  woken = watch;
#ifdef _WIN32
  SetConsoleCtrlHandler(wake_on_control, TRUE);
#else
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = wake_on_signal;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < 3; ++i) sigaction(interruptions[i], &action, &previous[i]);
#endif
}

}  // namespace lister
