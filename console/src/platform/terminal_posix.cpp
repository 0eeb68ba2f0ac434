// The terminal on POSIX systems: /dev/tty in raw mode, VT sequences, the
// alternate screen, and SIGWINCH for the window's size. The settings found
// at the start are put back when the terminal closes, at exit, on every
// signal that would end the program (a fault included) and on an exception
// that no thread catches; Ctrl+Z gives them back while the program is
// stopped and takes the terminal again when it continues.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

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

// What a signal handler needs to give the terminal back and take it again;
// open_fd is set while the terminal is open.
volatile std::sig_atomic_t open_fd = -1;
struct termios saved_settings;
struct termios raw_settings;

// Bytes the signal handlers send to next_event, which acts on them outside
// any handler.
int notice_pipe[2] = {-1, -1};
constexpr char resized_notice = 'r';
constexpr char stop_notice = 's';
constexpr char continued_notice = 'c';

// Signals that end the program: it ends as it would have, the terminal given
// back first. The faults among them end it with a core dump as before.
const int ending_signals[] = {SIGTERM, SIGHUP,  SIGINT, SIGQUIT, SIGABRT,
                              SIGBUS,  SIGSEGV, SIGFPE, SIGILL};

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

// Only async-signal-safe calls from here to on_continue: usable from a handler.

// Leaves the alternate screen and raw mode.
void leave(int fd) {
  write_all(fd, leave_screen, sizeof leave_screen - 1);
  tcsetattr(fd, TCSAFLUSH, &saved_settings);
}

// Enters raw mode and the alternate screen.
void enter(int fd) {
  tcsetattr(fd, TCSAFLUSH, &raw_settings);
  write_all(fd, enter_screen, sizeof enter_screen - 1);
}

// Gives the terminal back for good, once.
void give_back() {
  const int fd = open_fd;
  if (fd < 0) return;
  open_fd = -1;
  leave(fd);
}

void notify(char notice) {
  const int saved_errno = errno;
  ssize_t ignored = ::write(notice_pipe[1], &notice, 1);
  (void)ignored;
  errno = saved_errno;
}

// SA_RESETHAND has put the default action back: raised again, the signal
// does what it would have done without the handler once this returns.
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

// Ctrl+Z: next_event gives the terminal back and stops. Without an open
// terminal the default stop comes at once (the handler is put back then).
void on_stop(int) {
  if (open_fd >= 0) {
    notify(stop_notice);
    return;
  }
  const int saved_errno = errno;
  stop_now();
  errno = saved_errno;
}

// fg after Ctrl+Z, or after a stop by other means: next_event takes the
// terminal again and redraws.
void on_continue(int) {
  if (open_fd >= 0) notify(continued_notice);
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

// Sets the handlers of the ending signals, of exceptions, of SIGCONT and
// of SIGWINCH, once; they act only while a terminal is open.
void set_handlers() {
  static bool set = false;
  if (set) return;
  set = true;
  std::atexit(give_back_at_exit);
  previous_terminate = std::set_terminate(on_terminate);
  for (int number : ending_signals) {
    struct sigaction current = {};
    // A signal that was ignored when the program started stays ignored.
    if (sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    set_handler(number, on_ending_signal, SA_RESETHAND);
  }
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
  // The one for Ctrl+Z goes back to the default when a stop finds no open
  // terminal, so it is set at every opening.
  set_handlers();
  set_handler(SIGTSTP, on_stop, SA_RESTART);
  open_fd = fd;
  if (tcsetattr(fd, TCSAFLUSH, &raw_settings) != 0) {
    open_fd = -1;
    ::close(fd);
    return nullptr;
  }
  write_all(fd, enter_screen, sizeof enter_screen - 1);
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
  return write_all(state_->fd, frame.data(), frame.size());
}

terminal_event terminal::next_event(int timeout_ms) {
  terminal_event event;
  std::string& pending = state_->pending;
  for (;;) {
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
        // The terminal as it was while the program is stopped; SIGCONT
        // brings the notice that takes it again.
        leave(state_->fd);
        stop_now();
        set_handler(SIGTSTP, on_stop, SA_RESTART);
        continue;
      }
      if (found.continued) enter(state_->fd);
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
