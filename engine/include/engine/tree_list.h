// Listing folder trees into the source and arranged lists on every core: the
// work of `lister`, and of any program that makes the lists itself.
#ifndef ENGINE_TREE_LIST_H_
#define ENGINE_TREE_LIST_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/folder_reader.h"
#include "engine/thread_starter.h"

namespace engine {

class folder_cache;

// Whether name `a` sorts before name `b` in a listing: character by
// character, the letters a-z compare as A-Z and every other character as
// its simple case folding (case_fold.h), by code point, a byte that is not
// valid UTF-8 as a character above them all; names equal so compare by
// their bytes, so the order is total.
// Example: name_before("apple", "Banana") => true; name_before("Z", "_") => true
bool name_before(const char* a, std::size_t a_size, const char* b, std::size_t b_size);

// How a listing goes, as reported while it runs.
struct list_progress {
  std::uint64_t folders = 0;   // folders listed so far
  std::uint64_t files = 0;     // files listed so far
  std::string current_folder;  // the written path of a folder being read
};

// How a listing ended.
struct list_outcome {
  bool written = false;                    // both lists replaced the old ones
  bool old_lists_kept = true;              // when not written: the old ones are as they were
  bool interrupted = false;                // *cancel was set before they could be
  std::uint64_t folders = 0;               // folders listed
  std::uint64_t files = 0;                 // files listed
  std::vector<std::string> unreadable;     // written paths of folders not read
  std::uint64_t left_out = 0;              // names with a line break in them, not listed
  std::uint64_t renamed = 0;               // names written with stand-ins (windows_name.h)
  std::vector<std::uint64_t> root_totals;  // the size of the files below each root written
  std::string error;  // why the lists were not written, when not; and what is on
                      // disk when the old lists were not kept
};

// Where the lists go (the details beside the arranged list) and how the
// walk runs.
struct list_request {
  std::vector<list_root> roots;
  std::string list_path = "file.txt";
  std::string arranged_path = "file_arranged.txt";
  unsigned threads = 0;  // folders read at once; 0 for one per core
  // Called on the calling thread a few times a second (every
  // `progress_interval_ms`), and never when null.
  std::function<void(const list_progress&)> on_progress;
  unsigned progress_interval_ms = 250;
  const std::atomic<bool>* cancel = nullptr;  // stops the walk when set
  // Starts each thread of the walk's thread pool (thread_pool.h; a
  // std::thread when null); may throw std::system_error as std::thread does,
  // and the walk goes on with the threads it got, down to the calling thread
  // alone.
  thread_starter start_thread;
  // Folders known already (folder_cache.h): taken from it rather than read,
  // and each folder read is kept in it. None when null.
  folder_cache* cache = nullptr;
};

// Lists every folder and file below each root, the roots themselves left
// out, root after root: a folder's entries in name_before order, then each
// of its subfolders' listings in that order. Each path is the written name
// of its root, a backslash and the names below it joined by backslashes.
// Writes the source list (UTF-8 mark, one path per line, engine::line_end
// after each), the arranged list of it (byte for byte what the arranger
// writes from it) and the arranged list's details file (details_file.h, at
// details_path_for(arranged_path): each line's size and write time, a
// folder's size the total of the files listed below it, a link's its own)
// under temporary names beside them (never listed themselves), flushes them
// to the disk and puts them in place only when all are complete
// (replace_list_pair, list_pair.h); on any failure or cancel the files at
// list_path, arranged_path and the details path stay as they were, unless
// the old arranged list could not be put back (outcome.old_lists_kept
// false). Links and junctions are
// listed and not entered, nor are mount points; an unreadable folder is
// listed, not entered, and named in the outcome; a folder gone during the
// walk is listed and not entered. A name the lines cannot hold (a line feed
// in it, or a final carriage return; Linux only) is left out and counted; a
// character Windows forbids in a name (Linux only) is written as its
// stand-in (windows_name.h) and the name counted. The bytes written do not
// depend on the number of threads. Example: roots {{"/t", "C:"}} over /t/b/c.txt and /t/A => lines
// "C:\A", "C:\b", "C:\b\c.txt"
list_outcome list_trees(const list_request& request);

// Test seam: the walk holds at most `records` details waiting for a folder's
// total (0: as many as it holds by default) before it passes the oldest on.
void hold_details_for_tests(std::size_t records);

}  // namespace engine

#endif  // ENGINE_TREE_LIST_H_
