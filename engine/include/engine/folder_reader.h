// What the lister's walk needs from the system: reading one folder's
// entries, the folders a run lists, telling a file by its identity, noticing
// an interruption. Replacing the lists is file_replace.h, the status line
// status_line.h. One implementation per platform (src/platform/).
#ifndef ENGINE_FOLDER_READER_H_
#define ENGINE_FOLDER_READER_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/entry_details.h"

namespace engine {

// A folder to list: where the system finds it and the name its paths are
// written under (without a final backslash).
// Example (Linux): {"/mnt/c", "C:"}; (Windows): {"D:\\Projects", "D:\\Projects"}
struct list_root {
  std::string native;   // Linux: the path's bytes; Windows: the path in WTF-8
  std::string written;  // UTF-8 (WTF-8 for names that are not valid UTF-16)
};

// One entry of a folder: its name's bytes as written to the list, the name
// the system knows it by, and whether the walk goes into it.
struct folder_entry {
  std::uint32_t name_at;      // offset of the written name in folder_listing::names
  std::uint32_t name_size;    // its length in bytes
  std::uint32_t native_at;    // offset of the system's name; name_at when the two are one
  std::uint32_t native_size;  // its length in bytes
  bool enter;                 // a folder that is neither a link nor a mount point
  bool is_folder;             // any folder, links to folders on Windows included
  // Its size (0 for a folder, whose total the walk adds up) and last write
  // time, of a link the link itself; not known when the system could not
  // be asked.
  entry_details details;
  // Whether the written name differs from the system's (Linux: a character
  // Windows forbids written as its stand-in, see windows_name.h).
  bool renamed() const { return native_at != name_at; }
};

// A folder's entries, "." and ".." left out, in the order the system gave.
struct folder_listing {
  std::string names;
  std::vector<folder_entry> entries;
  void clear() {
    names.clear();
    entries.clear();
  }
};

enum class folder_status {
  read,        // *listing holds the entries
  unreadable,  // the system refused to read it (no permission, an I/O error)
  gone,        // it no longer exists, or is no longer a folder
};

// An opaque mark of the volume a folder lies on (Linux: its st_dev; 0 where
// unknown). A folder whose volume differs from its parent's is a mount point:
// listed, not entered.
using volume_id = std::uint64_t;

// A folder the walk keeps open while folders below it wait to be read, so
// that they are opened from it (Linux only; defined there).
class open_folder;

// Where the walk finds a folder. Linux: `path` below the open folder `from`,
// one name when that is its parent, several joined by '/' when the parent
// could not be kept open (each opened in turn, no link followed); without
// `from`, a folder given, by its path. Windows: the full path, in WTF-8;
// `from` is null.
struct folder_place {
  std::shared_ptr<open_folder> from;
  std::string path;
};

// Reads the folder at `place` into *listing (cleared first), sets *volume
// to its volume and *below to the place its subfolders are found from (see
// subfolder_place): on Linux the folder itself, kept open while *below or a
// copy of it lives, as long as the walk keeps fewer open folders than the
// system allows it (half its descriptors, at most 1,024), else the way to it
// from the nearest folder kept. A folder on another volume than
// `parent_volume` (unless that is 0) comes back read and empty: a mount
// point is not entered. A folder found in the walk (parent_volume not 0) is
// never reached through a link, even one that took its place since its
// parent was read; a folder given is. Safe to call from many threads at once.
folder_status read_folder(const folder_place& place, volume_id parent_volume,
                          folder_listing* listing, volume_id* volume, folder_place* below);

// The place of the subfolder called `name` (the system's name, as
// folder_entry::native_at gives it) of the folder whose subfolders are found
// from `below`.
// Example (Windows): subfolder_place({nullptr, "C:\\a"}, "b", 1) => {nullptr, "C:\\a\\b"}
folder_place subfolder_place(const folder_place& below, const char* name, std::size_t size);

// The folders a command line names (its arguments after the program's name,
// the program's own options already handled). Linux: each argument is
// DIR=WINDOWSNAME; Windows: each argument is a folder, and none means every
// fixed local drive. Returns false and sets *error to a one-line message
// when an argument is not of that form.
bool list_roots_from_arguments(int argc, char** argv, std::vector<list_root>* roots,
                               std::string* error);

// Every fixed local drive (C:\, D:\, ...) as a folder to list, in drive
// letter order: what `lister` lists without arguments on Windows. Empty
// elsewhere.
// Example (Windows): fixed_drive_roots() => {{"C:", "C:"}, {"D:", "D:"}}
std::vector<list_root> fixed_drive_roots();

// One file on its volume (Linux: device and inode; Windows: volume serial
// number and file index), whatever path leads to it.
struct file_identity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  bool operator==(const file_identity& other) const {
    return volume == other.volume && file == other.file;
  }
};

// Sets *identity to that of the file at `path` (UTF-8, WTF-8 on Windows;
// from the working folder), or of the file at `place` (as subfolder_place
// gives it for a folder's entry; a link itself, not what it points to).
// False when it cannot be told.
bool identify_path(const std::string& path, file_identity* identity);
bool identify_file(const folder_place& place, file_identity* identity);

// From now on, Ctrl+C (and on Windows closing the console window) sets
// *requested instead of ending the program at once. A second one (while
// *requested is set) takes away the files on_second_interruption names,
// writes `last_words` to standard error and ends the program at once with
// exit status 1, however long a folder keeps a reader waiting. `then`, when
// not null, is called after *requested was set by the first one, from the
// signal handler (Windows: the console's handler thread): it may do only
// what such a handler may, such as waking a wait.
void catch_interruptions(std::atomic<bool>* requested, const std::string& last_words,
                         void (*then)() = nullptr);

// What a second interruption does from now on: with `end_at_once` it takes
// away `leftovers` (three paths at most) and ends the program; without, it is
// only noted as the first was (while the lists are being put in place, which
// must not be cut short).
void on_second_interruption(bool end_at_once, const std::vector<std::string>& leftovers);

}  // namespace engine

#endif  // ENGINE_FOLDER_READER_H_
