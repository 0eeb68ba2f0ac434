// The finder end to end through a pseudo-terminal of its own: a scripted
// session of keys typed into the real program, each timed from the key to
// the first frame that draws matches and to the last frame of its answer,
// so that drawing counts too; then 100 KB of prose pasted at once with Enter,
// timed to the finder's end, its answer found and written. bench/finder.sh
// drives it.
//
// Usage: finder_pty_bench FINDER FOLDER   (FOLDER holds file_arranged.txt)
// Prints "<name> <value> <unit>" lines.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pasted_prose.h"

namespace {

using clock_type = std::chrono::steady_clock;

// A frame ends where the finder shows its cursor again.
constexpr char frame_end[] = "\x1b[?25h";
// A frame that draws the first row of matches.
constexpr char first_path_row[] = "\x1b[3;1H";
// How long no frame must come before an answer counts as complete.
constexpr int quiet_ms = 150;

struct frame_times {
  double first_paths = -1;  // ms to the first frame that draws matches
  double last = -1;         // ms to the last frame before the quiet
};

// Reads frames from `fd` until `quiet_ms` pass without one.
frame_times read_frames(int fd, clock_type::time_point since, std::string* screen) {
  frame_times times;
  std::string pending;
  for (;;) {
    struct pollfd ready = {fd, POLLIN, 0};
    if (poll(&ready, 1, quiet_ms) <= 0) return times;
    char bytes[65536];
    const ssize_t got = read(fd, bytes, sizeof bytes);
    if (got <= 0) return times;
    pending.append(bytes, static_cast<std::size_t>(got));
    for (std::size_t end; (end = pending.find(frame_end)) != std::string::npos;) {
      const std::string frame = pending.substr(0, end);
      pending.erase(0, end + sizeof frame_end - 1);
      const double at =
          std::chrono::duration<double, std::milli>(clock_type::now() - since).count();
      if (times.first_paths < 0 && frame.find(first_path_row) != std::string::npos) {
        times.first_paths = at;
      }
      times.last = at;
      if (screen != nullptr) *screen += frame;
    }
  }
}

// Writes `text` to `fd` as a terminal paste sends it, all at once, taking
// the frames that come meanwhile so that neither side waits on the other.
// Returns false when the terminal went away.
bool paste(int fd, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    struct pollfd ready = {fd, POLLIN | POLLOUT, 0};
    if (poll(&ready, 1, -1) <= 0) return false;
    if ((ready.revents & POLLIN) != 0) {
      char bytes[65536];
      if (read(fd, bytes, sizeof bytes) <= 0) return false;
    }
    if ((ready.revents & POLLOUT) != 0) {
      const ssize_t wrote = write(fd, text.data() + sent, text.size() - sent);
      if (wrote <= 0) return false;
      sent += static_cast<std::size_t>(wrote);
    }
  }
  return true;
}

double percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: finder_pty_bench FINDER FOLDER\n");
    return 2;
  }
  char finder[4096];
  if (realpath(argv[1], finder) == nullptr) return 2;
  struct winsize size = {};
  size.ws_row = 40;
  size.ws_col = 120;
  int master = -1;
  const auto started = clock_type::now();
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return 2;
  if (child == 0) {
    if (chdir(argv[2]) != 0) _exit(3);
    execl(finder, finder, static_cast<char*>(nullptr));
    _exit(4);
  }
  // The list loaded: frames until it is quiet.
  const frame_times loading = read_frames(master, started, nullptr);
  std::printf("e2e_loaded %.1f ms\ne2e_first_screen %.1f ms\n", loading.last, loading.first_paths);

  const std::string typed = "contract";
  std::vector<std::string> keys;
  for (int round = 0; round < 3; ++round) {
    for (char ch : typed) keys.emplace_back(1, ch);
    for (int i = 0; i < 4; ++i) keys.emplace_back("\x7f");
    for (std::size_t i = typed.size() - 4; i < typed.size(); ++i) keys.emplace_back(1, typed[i]);
    keys.emplace_back("\x15");  // Ctrl+U
    keys.emplace_back("e");
    keys.emplace_back("\x15");
    for (char ch : std::string("zqxj")) keys.emplace_back(1, ch);
    keys.emplace_back("\x15");
  }
  std::vector<double> to_paths, to_answer;
  for (const std::string& key : keys) {
    const auto pressed = clock_type::now();
    if (write(master, key.data(), key.size()) != static_cast<ssize_t>(key.size())) break;
    const frame_times times = read_frames(master, pressed, nullptr);
    if (times.last < 0) continue;  // nothing changed on the screen
    to_paths.push_back(times.first_paths >= 0 ? times.first_paths : times.last);
    to_answer.push_back(times.last);
  }
  // A paste of prose into the empty query and Enter, as one write: the
  // finder ends once it has the whole answer and has written it (the keys
  // above left the query empty).
  const auto pasted = clock_type::now();
  if (!paste(master, bench::pasted_prose(100000) + "\r")) return 2;
  char rest[65536];
  while (read(master, rest, sizeof rest) > 0) {
  }
  int status = 0;
  waitpid(child, &status, 0);
  std::printf("e2e_paste_answer %.1f ms\n",
              std::chrono::duration<double, std::milli>(clock_type::now() - pasted).count());
  std::printf("e2e_keys %zu\n", to_paths.size());
  if (to_paths.empty()) return 1;
  std::printf("e2e_screen_p50 %.2f ms\ne2e_screen_p99 %.2f ms\n", percentile(to_paths, 0.5),
              percentile(to_paths, 0.99));
  std::printf("e2e_answer_p50 %.2f ms\ne2e_answer_p99 %.2f ms\n", percentile(to_answer, 0.5),
              percentile(to_answer, 0.99));
  return 0;
}
