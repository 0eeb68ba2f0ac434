// A program that takes the terminal as the finder does and then leaves it by
// a way the finder itself never takes on purpose, for finder_exit_tmux_test.sh:
//   terminal_exit_probe abort         abort() with the terminal open
//   terminal_exit_probe throw         an exception that main does not catch
//   terminal_exit_probe thread-throw  an exception that escapes another thread
//   terminal_exit_probe overflow      a recursion that overflows the stack
//   terminal_exit_probe modes         prints the console's input and output
//                                     modes (Windows) or the terminal's
//                                     settings, to compare before and after
// Exits 3 when there is no terminal to open, 2 on an unknown way.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "console/terminal.h"
#include "terminal_modes.h"

// Calls itself until the stack runs out (the depth, read at each call, is
// never reached); the frame's bytes, used after the call, keep the compiler
// from making a loop of it.
volatile std::size_t unreachable_depth = static_cast<std::size_t>(-1);
std::size_t overflow_stack(std::size_t depth) {
  volatile char frame[1024];
  frame[depth % sizeof frame] = static_cast<char>(depth);
  if (depth == unreachable_depth) return 0;
  return overflow_stack(depth + 1) + frame[(depth * 7) % sizeof frame];
}

int main(int argc, char** argv) {
  const std::string way = argc > 1 ? argv[1] : "";
  if (way == "modes") {
    std::printf("%s\n", terminal_modes().c_str());
    return 0;
  }
  std::unique_ptr<console::terminal> screen = console::terminal::open();
  if (!screen) return 3;
  screen->write("the probe has the terminal\r\n");
  if (way == "abort") std::abort();
  if (way == "throw") throw std::runtime_error("nobody catches this");
  if (way == "overflow") return static_cast<int>(overflow_stack(0));
  if (way == "thread-throw") {
    std::thread([] { throw std::runtime_error("nobody catches this either"); }).join();
  }
  return 2;
}
