// The settings of /dev/tty.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>

#include "terminal_modes.h"

// Asks the controlling terminal itself, so redirected standard streams don't change the answer;
// the four flag words come first, then the control characters, and a failed open or tcgetattr
// gives "none".
std::string terminal_modes() {
  const int fd = open("/dev/tty", O_RDONLY | O_NOCTTY);
  struct termios settings;
  const bool read = fd >= 0 && tcgetattr(fd, &settings) == 0;
  if (fd >= 0) close(fd);
  if (!read) return "none";
  char text[128];
  std::snprintf(
      text, sizeof text, "iflag %lx oflag %lx cflag %lx lflag %lx",
      static_cast<unsigned long>(settings.c_iflag), static_cast<unsigned long>(settings.c_oflag),
      static_cast<unsigned long>(settings.c_cflag), static_cast<unsigned long>(settings.c_lflag));
  std::string modes = text;
  // VMIN and VTIME live in this array, so a change to them shows here and not in the flags.
  for (cc_t each : settings.c_cc) {
    std::snprintf(text, sizeof text, " %x", static_cast<unsigned>(each));
    modes += text;
  }
  return modes;
}
