// The finder's search session: the arranged list read into the finder's own
// memory, and each query searched on a pool of threads, narrowed from the
// previous answer when the query grows and cancelled by the next query. The
// list on disk may be replaced meanwhile: the session reads the new one in
// the background and swaps it in once it is whole, answering from the old one
// until then; a list gone or unreadable keeps the old one. No console in it.
#ifndef FINDER_SESSION_H_
#define FINDER_SESSION_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/entry_order.h"
#include "engine/thread_starter.h"
#include "entry.h"
#include "list_file.h"
#include "list_read.h"

namespace finder {

struct order_source;

// What the session knows now.
struct session_status {
  std::uint64_t entries = 0;     // entries read so far
  std::uint64_t bytes_read = 0;  // bytes of text read so far
  bool loaded = false;           // the whole list is read (or as far as it could be)
  std::uint64_t found = 0;       // matches of the query found so far, in list order
  bool complete = false;         // found is the count of every match in the list
  std::string stopped_reading;   // why the list was read only in part; empty when it was not
  std::string
      stopped_searching;   // why the search ended before the list's end; empty when it did not
  bool details = false;    // the list has sizes and dates (known once loaded)
  std::string no_details;  // once loaded, why it has none; empty while it has
  // Why the query cannot be answered as typed (a filter that cannot be
  // read, or filters on a list without details); empty when it can.
  std::string query_problem;
  // The last write time of the list file read, when it was there to read.
  bool written_known = false;
  std::filesystem::file_time_type written{};
  bool reading_new = false;  // a new list on disk is being read, to be swapped in
  // Why the list shown is not the one on disk (gone, or the new one could
  // not be read whole); empty when it is, or while the new one is read.
  std::string list_note;
  // A keeper keeps the list current: its changes show as they come.
  bool kept_current = false;
};

// Threads: every call below comes from one thread, the session's own (the
// finder's UI thread, or a test's); the reading, indexing and searching run
// on the pool's threads, which call none of them. The session's parts say
// the same of theirs: list_loader.h reads and publishes the list,
// search_run.h runs one query's search, query_plan.h judges entries.
class search_session {
 public:
  // A pool of `workers` threads (0: one per core) and one for reading the
  // list, started through `start`, serves the session for its whole life;
  // with fewer threads than asked, or none, it works all the same, on the
  // calling thread at the least. The list's bytes come through `read`.
  explicit search_session(unsigned workers = 0, engine::thread_starter start = engine::start_thread,
                          list_read read = read_list_bytes);
  ~search_session();
  search_session(const search_session&) = delete;
  search_session& operator=(const search_session&) = delete;

  // Starts reading the list file `path` into memory in the background; its
  // encoding is known when this returns. Returns false when the file cannot
  // be opened. Call once, before anything else but reload().
  bool load(const char* path);

  // Drops the list and reads the file of load() again, from its start, as
  // load() does; the query is empty again. False when it cannot be opened
  // (the session then holds an empty list).
  bool reload();

  // True when the file on disk no longer is the one read (its size or time
  // of last change differs, or it is gone). A cheap look, for a timer.
  bool list_changed() const;

  // Looks at the list on disk, for a timer (twice a second): once a new
  // list has been still for `settle` (unchanged across the looks, or last
  // written that long ago), starts reading it in the background
  // with the query and order of the session; once it is read whole and
  // searched, swaps it in and returns true (the views of matches are then
  // invalid, as after reload()). A read that fails, or a file that changes
  // while read, keeps the old list until the file changes again.
  bool follow(std::chrono::milliseconds settle = std::chrono::milliseconds(1000));

  // Looks at the change log beside the list, for a timer (about four times
  // a second), once the list is loaded: applies the records a keeper added
  // since the last look, when the log follows the list shown, and searches
  // the query again over the changed list. True when it did (the views of
  // matches are then invalid, as after reload()). The changes last until
  // the list is read again (reload(), or a new list swapped in by follow()).
  bool follow_changes();

  // True when the list is Unicode (its text is UTF-8).
  bool unicode() const;

  // How many threads search (0: the calling one alone).
  unsigned threads() const;

  // Starts the search for `query` (as the searcher reads it from its query
  // file), cancelling the one before: from now on only its matches are
  // reported. Before any call, the query is empty (every entry matches).
  void search(const std::string& query);

  session_status status() const;

  // Shows the matches in `order` from now on (engine/entry_order.h): at
  // once the first screenfuls, picked from the matches, while the whole
  // answer is sorted on the pool. Before any call, list order. It stays
  // across searches and reload().
  void set_order(engine::entry_order order);
  engine::entry_order order() const;

  // True when the matches in the current order are sorted whole (always
  // for list order): a test's or benchmark's look.
  bool order_settled() const;

  // Up to `count` matches from the `first`-th on, of those found so far, in
  // the current order (ties in list order), each with the spans the query
  // matched and its details. The views stay valid until reload().
  std::vector<entry> matches(std::uint64_t first, std::size_t count) const;

  // Waits until the whole list is read and the search is complete, or has
  // stopped (see stopped_searching).
  void wait();

  // Calls `take` with every match in list order, whatever the current
  // order (without spans or details), those found before it stopped for a
  // search that did. Only after wait().
  void for_each_match(const std::function<void(const entry&)>& take) const;

 private:
  std::vector<entry> matches_in_list_order(std::uint64_t first, std::size_t count,
                                           const order_source& source) const;

  session_status status_of_shown() const;
  void drop_next();
  bool swap_in_next(const file_stamp& list_now);

  struct impl;
  struct follower;
  std::unique_ptr<impl> impl_;
  std::unique_ptr<follower> follow_;
};

}  // namespace finder

#endif  // FINDER_SESSION_H_
