// The terminal on POSIX systems: /dev/tty in raw mode, VT sequences, the
// alternate screen, and SIGWINCH for the window's size. The settings found
// at the start are put back when the terminal closes, at exit, on every
// signal whose default action ends the program (a fault included, a stack
// overflow too) and on an exception that no thread catches; Ctrl+Z gives
// them back while the program is stopped or runs in the background, and it
// takes the terminal again once it is in the foreground.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <string>

#include "console/terminal.h"

namespace console {
namespace {

// The alternate screen, where lines never wrap, so that a row that fills the
// last line does not scroll.
constexpr char enter_screen[] = "\x1b[?1049h\x1b[?7l\x1b[H\x1b[2J";
constexpr char leave_screen[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";

// Who holds the terminal, in one atomic shared by the signal handlers and
// the threads: the phase in the low two bits, the open terminal's file
// descriptor above them.
enum phase : int {
  given_back = 0,  // no terminal open, or given back for good
  taken = 1,       // raw mode and the alternate screen are on
  lent = 2,        // stopped or in the background: the settings are the user's
  changing = 3,    // one thread is moving it between taken and lent, or giving it back
};
std::atomic<int> holder{given_back};
static_assert(std::atomic<int>::is_always_lock_free, "the handlers read the holder");

int held(int fd, phase now) { return fd << 2 | now; }
phase phase_of(int holding) { return static_cast<phase>(holding & 3); }
int fd_of(int holding) { return holding >> 2; }

// The settings to give back and to take, written before the holder says taken.
struct termios saved_settings;
struct termios raw_settings;

// Bytes the signal handlers send to next_event, which acts on them outside
// any handler.
int notice_pipe[2] = {-1, -1};
constexpr char resized_notice = 'r';
constexpr char stop_notice = 's';
constexpr char continued_notice = 'c';

// Signals whose default action ends the program: it ends as it would have,
// the terminal given back first. The faults among them end it with a core
// dump as before. The real-time signals are added when the handlers are set.
const int ending_signals[] = {
    SIGTERM,   SIGHUP,  SIGINT,  SIGQUIT, SIGABRT,   SIGBUS,  SIGSEGV, SIGFPE,  SIGILL,  SIGUSR1,
    SIGUSR2,   SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,  SIGTRAP, SIGPIPE,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
};

// Blocked while a handler or a thread changes the terminal: the ending
// signals, so that no handler on the same thread waits for the change, and
// SIGTTOU, so that tcsetattr never stops the program midway (in the
// background it would).
sigset_t blocked_while_changing;

std::terminate_handler previous_terminate = nullptr;

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Only async-signal-safe calls from here to on_resize: usable from a handler.

// Leaves the alternate screen and raw mode; false when the settings could
// not be put back.
bool leave(int fd) {
  write_all(fd, leave_screen, sizeof leave_screen - 1);
  return tcsetattr(fd, TCSAFLUSH, &saved_settings) == 0;
}

// Enters raw mode and the alternate screen; false, having done neither,
// when raw mode could not be set.
bool enter(int fd) {
  if (tcsetattr(fd, TCSAFLUSH, &raw_settings) != 0) return false;
  return write_all(fd, enter_screen, sizeof enter_screen - 1);
}

// A millisecond's wait while another thread changes the terminal.
void wait_for_change() {
  const struct timespec pause = {0, 1000000};
  nanosleep(&pause, nullptr);
}

// Gives the terminal back for good, once: leaves it if it is taken, waits
// for another thread's change first. The ending signals stay blocked while
// it leaves, so that none ends the program midway.
void give_back() {
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &blocked_while_changing, &previous);
  int now = holder.load();
  for (;;) {
    if (phase_of(now) == given_back) break;
    if (phase_of(now) == changing) {
      wait_for_change();
      now = holder.load();
      continue;
    }
    const int next = phase_of(now) == taken ? held(fd_of(now), changing) : given_back;
    if (!holder.compare_exchange_weak(now, next)) continue;
    if (phase_of(now) == taken) {
      leave(fd_of(now));
      holder.store(given_back);
    }
    break;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// Moves a terminal that is in phase `from` to phase `to`, doing `change` on
// it between. False when it is not in `from` (given back meanwhile, say),
// doing nothing, or when the change failed, leaving it in `from`. For the
// threads, never for a handler.
bool move_terminal(phase from, phase to, bool (*change)(int fd)) {
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &blocked_while_changing, &previous);
  int now = holder.load();
  bool moved =
      phase_of(now) == from && holder.compare_exchange_strong(now, held(fd_of(now), changing));
  if (moved) {
    moved = change(fd_of(now));
    holder.store(held(fd_of(now), moved ? to : from));
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return moved;
}

// True while the program's process group is the terminal's foreground.
bool in_foreground(int fd) { return tcgetpgrp(fd) == getpgrp(); }

void notify(char notice) {
  const int saved_errno = errno;
  ssize_t ignored = ::write(notice_pipe[1], &notice, 1);
  (void)ignored;
  errno = saved_errno;
}

// SA_RESETHAND has put the default action back: raised again, the signal
// does what it would have done without the handler once this returns (it
// is blocked until then, as are the other ending signals).
void on_ending_signal(int number) {
  const int saved_errno = errno;
  give_back();
  raise(number);
  errno = saved_errno;
}

// Stops the process as SIGTSTP does by default, from a handler or not.
void stop_now() {
  signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
}

// Ctrl+Z: next_event gives the terminal back and stops. With the terminal
// not taken the default stop comes at once (the handler is put back then).
void on_stop(int) {
  const phase now = phase_of(holder.load());
  if (now == taken || now == changing) {
    notify(stop_notice);
    return;
  }
  const int saved_errno = errno;
  stop_now();
  errno = saved_errno;
}

// fg or bg after Ctrl+Z, or after a stop by other means: next_event takes
// the terminal again and redraws, once the program is in the foreground.
void on_continue(int) {
  if (phase_of(holder.load()) != given_back) notify(continued_notice);
}

void on_resize(int) { notify(resized_notice); }

void give_back_at_exit() { give_back(); }

// An exception that no thread caught: the terminal back, then what would
// have happened without this handler (a message, then abort()).
[[noreturn]] void on_terminate() {
  give_back();
  if (previous_terminate != nullptr) previous_terminate();
  std::abort();
}

void set_handler(int number, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(number, &action, nullptr);
}

// The handler of an ending signal, unless the program started with it
// ignored: it stays ignored then. The handler runs on the alternate stack
// where the thread has one, with the other ending signals blocked.
void set_ending_handler(int number) {
  struct sigaction current = {};
  if (sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
  struct sigaction action = {};
  action.sa_handler = on_ending_signal;
  action.sa_mask = blocked_while_changing;
  action.sa_flags = SA_RESETHAND | SA_ONSTACK;
  sigaction(number, &action, nullptr);
}

// Every ending signal: the listed ones and the real-time ones.
template <typename Action>
void for_each_ending_signal(Action action) {
  for (int number : ending_signals) action(number);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) action(number);
#endif
}

// A stack for the handlers of the thread that first opens the terminal,
// unless it has one: a fault from a stack overflow finds no room on the
// thread's own.
void give_thread_a_signal_stack() {
  static char stack[64 * 1024];
  static bool given = false;
  if (given) return;
  given = true;
  stack_t current = {};
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
  stack_t own = {};
  own.ss_sp = stack;
  own.ss_size = sizeof stack;
  sigaltstack(&own, nullptr);
}

// Sets the handlers of the ending signals, of exceptions, of SIGCONT and
// of SIGWINCH, once; they act only while a terminal is open.
void set_handlers() {
  static bool set = false;
  if (set) return;
  set = true;
  sigemptyset(&blocked_while_changing);
  sigaddset(&blocked_while_changing, SIGTTOU);
  for_each_ending_signal([](int number) { sigaddset(&blocked_while_changing, number); });
  std::atexit(give_back_at_exit);
  previous_terminate = std::set_terminate(on_terminate);
  for_each_ending_signal(set_ending_handler);
  set_handler(SIGCONT, on_continue, SA_RESTART);
  set_handler(SIGWINCH, on_resize, SA_RESTART);
}

// Raw mode: every byte as it comes, no echo, no output processing. Ctrl+C
// and Ctrl+\ are bytes like any other (the program reads Ctrl+C as a key);
// Ctrl+Z alone still sends SIGTSTP, so that the program is stopped as with
// any other, and the terminal is given back while it is. Without IEXTEN
// Ctrl+O and Ctrl+V are bytes too.
struct termios raw_mode_of(struct termios settings, int fd) {
  settings.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  settings.c_cflag |= CS8;
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  settings.c_lflag |= ISIG;
  long disabled = fpathconf(fd, _PC_VDISABLE);
  if (disabled < 0) disabled = 0;
  settings.c_cc[VINTR] = static_cast<cc_t>(disabled);
  settings.c_cc[VQUIT] = static_cast<cc_t>(disabled);
#ifdef VDSUSP
  settings.c_cc[VDSUSP] = static_cast<cc_t>(disabled);  // Ctrl+Y, where it exists
#endif
#ifdef VSTATUS
  settings.c_cc[VSTATUS] = static_cast<cc_t>(disabled);  // Ctrl+T, where it exists
#endif
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  return settings;
}

// Reads every notice waiting; true for each kind found.
struct notices {
  bool resized = false;
  bool stopped = false;
  bool continued = false;
};
notices drain_notices() {
  notices found;
  char bytes[64];
  ssize_t got;
  while ((got = ::read(notice_pipe[0], bytes, sizeof bytes)) > 0) {
    for (ssize_t i = 0; i < got; ++i) {
      found.resized |= bytes[i] == resized_notice;
      found.stopped |= bytes[i] == stop_notice;
      found.continued |= bytes[i] == continued_notice;
    }
  }
  return found;
}

}  // namespace

struct terminal::state {
  int fd = -1;
  std::string pending;  // bytes read but not yet decoded
  bool restored = false;
};

std::unique_ptr<terminal> terminal::open() {
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct termios settings;
  if (tcgetattr(fd, &settings) != 0) {
    ::close(fd);
    return nullptr;
  }
  if (notice_pipe[0] < 0 && pipe(notice_pipe) != 0) {
    ::close(fd);
    return nullptr;
  }
  for (int end : notice_pipe) {
    fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
    fcntl(end, F_SETFD, FD_CLOEXEC);
  }
  saved_settings = settings;
  raw_settings = raw_mode_of(settings, fd);
  // The handlers, and what they give back, are in place before raw mode.
  // The one for Ctrl+Z goes back to the default when a stop finds the
  // terminal not taken, so it is set at every opening.
  set_handlers();
  give_thread_a_signal_stack();
  set_handler(SIGTSTP, on_stop, SA_RESTART);
  holder.store(held(fd, lent));
  if (!move_terminal(lent, taken, enter)) {
    holder.store(given_back);
    ::close(fd);
    return nullptr;
  }
  auto opened = std::make_unique<state>();
  opened->fd = fd;
  return std::unique_ptr<terminal>(new terminal(std::move(opened)));
}

terminal::terminal(std::unique_ptr<state> opened) : state_(std::move(opened)) {}

terminal::~terminal() {
  restore();
  ::close(state_->fd);
}

void terminal::restore() {
  if (state_->restored) return;
  state_->restored = true;
  give_back();
}

terminal_size terminal::size() const {
  struct winsize window = {};
  terminal_size size;
  if (ioctl(state_->fd, TIOCGWINSZ, &window) == 0 && window.ws_row > 0 && window.ws_col > 0) {
    size.rows = window.ws_row;
    size.columns = window.ws_col;
  }
  return size;
}

bool terminal::write(const std::string& frame) {
  // Not taken (lent after Ctrl+Z, or being given back), the screen is the
  // user's; next_event reports a resize when it takes the terminal back,
  // and the program draws the whole view again.
  if (phase_of(holder.load()) != taken) return true;
  return write_all(state_->fd, frame.data(), frame.size());
}

namespace {

// How long next_event waits at a time while the terminal is lent: `fg`
// sends no SIGCONT to a job that runs in the background, so the program
// looks for the foreground itself.
constexpr int foreground_check_ms = 100;

}  // namespace

terminal_event terminal::next_event(int timeout_ms) {
  terminal_event event;
  std::string& pending = state_->pending;
  for (;;) {
    if (!state_->restored && phase_of(holder.load()) == lent) {
      // After Ctrl+Z: taken again once the program is in the foreground
      // (fg); until then, in the background (bg), it reads no key, which
      // would stop it, and changes nothing on the terminal.
      drain_notices();
      if (in_foreground(state_->fd) && move_terminal(lent, taken, enter)) {
        event.what = terminal_event::kind::resize;
        return event;
      }
      struct pollfd notices = {notice_pipe[0], POLLIN, 0};
      const int wait =
          timeout_ms < 0 ? foreground_check_ms : std::min(timeout_ms, foreground_check_ms);
      if (poll(&notices, 1, wait) == 0 && timeout_ms >= 0) {
        event.what = terminal_event::kind::timeout;
        return event;
      }
      continue;
    }
    if (!pending.empty()) {
      std::size_t used = decode_terminal_key(pending.data(), pending.size(), false, &event.key);
      if (used == 0) {
        // The rest of a sequence is on its way, or this was a lone Esc.
        struct pollfd more = {state_->fd, POLLIN, 0};
        if (poll(&more, 1, 30) <= 0) {
          used = decode_terminal_key(pending.data(), pending.size(), true, &event.key);
        }
      }
      if (used > 0) {
        pending.erase(0, used);
        event.what = terminal_event::kind::key;
        return event;
      }
    }
    struct pollfd watched[2] = {{state_->fd, POLLIN, 0}, {notice_pipe[0], POLLIN, 0}};
    const int ready = poll(watched, 2, pending.empty() ? timeout_ms : 30);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      event.what = terminal_event::kind::timeout;
      return event;
    }
    if (watched[1].revents & POLLIN) {
      const notices found = drain_notices();
      if (state_->restored) continue;
      if (found.stopped) {
        // The terminal as it was while the program is stopped, and after
        // that while it runs in the background; the loop above takes it
        // again.
        move_terminal(taken, lent, leave);
        stop_now();
        set_handler(SIGTSTP, on_stop, SA_RESTART);
        continue;
      }
      if (found.continued) {
        // Stopped by other means than Ctrl+Z: the shell may have changed
        // the settings meanwhile. In the foreground they are set again; in
        // the background the terminal is lent until the foreground.
        if (in_foreground(state_->fd)) {
          move_terminal(taken, taken, enter);
        } else {
          move_terminal(taken, lent, leave);
          continue;
        }
      }
      if (found.resized || found.continued) {
        event.what = terminal_event::kind::resize;
        return event;
      }
      continue;
    }
    if (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char bytes[256];
      const ssize_t got = ::read(state_->fd, bytes, sizeof bytes);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got <= 0) {
        event.what = terminal_event::kind::closed;
        return event;
      }
      pending.append(bytes, static_cast<std::size_t>(got));
    }
  }
}

}  // namespace console
