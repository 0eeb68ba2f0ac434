// What a full-screen program does with a path it found, outside itself:
// opens the file with its program, opens its folder with the file selected,
// copies the path. Programs reach these through the `opener` interface, so
// that their tests can record the calls instead; the system's own is chosen
// by the build (src/platform/opener_*.cpp).
#ifndef CONSOLE_OPENER_H_
#define CONSOLE_OPENER_H_

#include <memory>
#include <string>
#include <string_view>

namespace console {

class terminal;

// A path as a list holds it: UTF-8 (WTF-8 for a Windows name that is not
// valid UTF-16) when `unicode`, else 8-bit text in the system code page.
struct held_path {
  std::string_view bytes;
  bool unicode = true;
};

// How an action went, with a short line for the user either way.
// Example: {true, "Copied."}; {false, "Could not open it: it is not there."}
struct action_outcome {
  bool done = false;
  std::string message;
};

// Why the finder does not hand `path` to the system to open it or its folder,
// or empty when it does. A line of a list is data, not a command: only a
// path on a drive (a letter, ":", "\", and no ":" after that) or on a share
// ("\\server\share", then "\" or nothing; no ":") opens, never a program
// name, a URL or another protocol; and only a path whose every byte reads
// as a character, so that the name opened is the name shown.
// Example: refusal_to_open({"C:\\a & calc.exe", true}) => ""
// Example: refusal_to_open({"calc", true})
//          => "Not opened: not a C:\\... or \\\\server\\share\\... path."
std::string refusal_to_open(const held_path& path);

// Why the finder does not copy `path`, or empty when it does: a control
// character in it (C0, DEL, C1, or a byte 80-9F that reads as no character)
// would act when the text is pasted, in a shell, say.
// Example: refusal_to_copy({"C:\\a\x1b[201~b", true})
//          => "Not copied: the path holds control characters."
std::string refusal_to_copy(const held_path& path);

// Appends the UTF-16 that the system is handed for `path` to *out: WTF-8 in
// a Unicode list, eight_bit_characters in an 8-bit one. False when a byte
// of it reads as no character (it then becomes U+FFFD, as the view shows it).
// Example: utf16_path({"C:\\\xC3\x9C", true}, &out) => true, out == u"C:\\\u00DC"
// Example: utf16_path({"C:\\a\xC0\x80", true}, &out) => false
bool utf16_path(const held_path& path, std::u16string* out);

class opener {
 public:
  virtual ~opener() = default;

  // Opens the file (or folder) at `path` with the program the system has
  // for it, as a double click would. The path goes to the system as one
  // argument, never through a command line. Callers pass only paths that
  // refusal_to_open lets through, and so for open_folder.
  virtual action_outcome open_file(const held_path& path) = 0;

  // Opens the folder that holds `path`, with `path` selected in it.
  virtual action_outcome open_folder(const held_path& path) = 0;

  // Puts the text of `path` on the clipboard; callers pass only paths that
  // refusal_to_copy lets through.
  virtual action_outcome copy_path(const held_path& path) = 0;
};

// The system's opener. Windows: ShellExecuteW, SHOpenFolderAndSelectItems
// (or, where it fails, explorer_select_command) and the clipboard as Unicode
// text. Elsewhere: copy_path writes the
// clipboard_sequence to `screen`, and opening answers that it is for Windows
// paths on Windows. `screen` must outlive the opener.
std::unique_ptr<opener> system_opener(terminal& screen);

// The OSC 52 sequence that asks a terminal to put `text` on its clipboard:
// ESC ] 52 ; c ; <text in base64> BEL.
// Example: clipboard_sequence("hi?") => "\x1b]52;c;aGk/\x07"
std::string clipboard_sequence(std::string_view text);

// The command line `explorer.exe /select,"PATH"`, which opens the folder
// of `path` with it selected, for CreateProcessW (no shell reads it): the
// path quoted as one argument. Empty when the path holds a '"', which no
// quoting could keep in one argument (no Windows name holds one).
// Example: explorer_select_command(L"C:\\a & b.txt") => L"explorer.exe /select,\"C:\\a & b.txt\""
std::wstring explorer_select_command(const std::wstring& path);

}  // namespace console

#endif  // CONSOLE_OPENER_H_
