// The terminal on POSIX systems: /dev/tty in raw mode, VT sequences, the
// alternate screen, and SIGWINCH for the window's size. The settings found
// at the start are put back when the terminal closes, at exit, and on every
// signal that would end the program.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "toolkit/detail/terminal.h"

namespace toolkit {
namespace {

// The alternate screen, where lines never wrap, so that a row that fills the
// last line does not scroll.
constexpr char enter_screen[] = "\x1b[?1049h\x1b[?7l\x1b[H\x1b[2J";
constexpr char leave_screen[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";

// What a signal handler needs to give the terminal back; set while open.
volatile std::sig_atomic_t open_fd = -1;
struct termios saved_settings;
int resize_pipe[2] = {-1, -1};

const int ending_signals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGABRT};

// Only async-signal-safe calls: usable from a handler.
void give_back() {
  const int fd = open_fd;
  if (fd < 0) return;
  open_fd = -1;
  ssize_t ignored = ::write(fd, leave_screen, sizeof leave_screen - 1);
  (void)ignored;
  tcsetattr(fd, TCSAFLUSH, &saved_settings);
}

void on_ending_signal(int number) {
  give_back();
  signal(number, SIG_DFL);
  raise(number);
}

void on_resize(int) {
  const int saved_errno = errno;
  const char byte = 'r';
  ssize_t ignored = ::write(resize_pipe[1], &byte, 1);
  (void)ignored;
  errno = saved_errno;
}

void give_back_at_exit() { give_back(); }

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
  saved_settings = settings;
  if (resize_pipe[0] < 0 && pipe(resize_pipe) != 0) {
    ::close(fd);
    return nullptr;
  }
  for (int end : resize_pipe) fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);

  settings.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  settings.c_cflag |= CS8;
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSAFLUSH, &settings) != 0) {
    ::close(fd);
    return nullptr;
  }
  open_fd = fd;
  static bool handlers_set = false;
  if (!handlers_set) {
    handlers_set = true;
    std::atexit(give_back_at_exit);
    for (int number : ending_signals) signal(number, on_ending_signal);
    struct sigaction resize_action = {};
    resize_action.sa_handler = on_resize;
    sigemptyset(&resize_action.sa_mask);
    resize_action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &resize_action, nullptr);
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
    struct pollfd watched[2] = {{state_->fd, POLLIN, 0}, {resize_pipe[0], POLLIN, 0}};
    const int ready = poll(watched, 2, pending.empty() ? timeout_ms : 30);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      event.what = terminal_event::kind::timeout;
      return event;
    }
    if (watched[1].revents & POLLIN) {
      char drained[64];
      while (::read(resize_pipe[0], drained, sizeof drained) > 0) {
      }
      event.what = terminal_event::kind::resize;
      return event;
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

}  // namespace toolkit
