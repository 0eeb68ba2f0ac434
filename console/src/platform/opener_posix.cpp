// The opener on Linux and the like: the paths are Windows paths, so only
// copying means something here; the terminal's clipboard takes it.
#include "console/opener.h"
#include "console/terminal.h"

namespace console {
namespace {

constexpr char windows_only[] = "Opening is for Windows paths, on Windows; Ctrl+Y copies the path.";

class terminal_opener : public opener {
 public:
  explicit terminal_opener(terminal& screen) : screen_(screen) {}

  action_outcome open_file(const held_path&) override { return {false, windows_only}; }
  action_outcome open_folder(const held_path&) override { return {false, windows_only}; }

  // OSC 52: tmux (with set-clipboard on) and most terminals take it; a
  // terminal that does not ignores it, which no program can see.
  action_outcome copy_path(const held_path& path) override {
    if (!screen_.write(clipboard_sequence(path.bytes))) return {false, "Could not copy the path."};
    return {true, "Copied (through the terminal's clipboard)."};
  }

 private:
  terminal& screen_;
};

}  // namespace

std::unique_ptr<opener> system_opener(terminal& screen) {
  return std::make_unique<terminal_opener>(screen);
}

}  // namespace console
