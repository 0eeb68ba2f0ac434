// The finder's search session: the arranged list read once into memory, and
// a search on every core for each query, narrowed from the previous answer
// when the query grows and cancelled by the next query. No console in it.
#ifndef FINDER_SESSION_H_
#define FINDER_SESSION_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "toolkit/detail/mapped_file.h"
#include "toolkit/lines.h"

namespace finder {

// One entry of the list: a line with a path part, as the searcher writes it.
struct entry {
  std::string_view name;
  std::string_view path;
};

// What the session knows now.
struct session_status {
  std::uint64_t entries = 0;     // entries read so far
  std::uint64_t bytes_read = 0;  // bytes of text read so far
  bool loaded = false;           // the whole list is read
  std::uint64_t found = 0;       // matches of the query found so far, in list order
  bool complete = false;         // found is the count of every match in the list
};

class search_session {
 public:
  // `workers` threads search each query; 0 for one per core.
  explicit search_session(unsigned workers = 0);
  ~search_session();
  search_session(const search_session&) = delete;
  search_session& operator=(const search_session&) = delete;

  // Starts reading the list file `path` in the background: mapped into
  // memory where it can be taken as it stands (8-bit or UTF-8), else read
  // and decoded. The encoding is known when this returns. Returns false when
  // the file cannot be opened. Call once, before anything else.
  bool load(const char* path);

  // True when the list is Unicode (its text is UTF-8).
  bool unicode() const { return unicode_; }

  // Starts the search for `query` (as the searcher reads it from its query
  // file), cancelling the one before: from now on only its matches are
  // reported. Before any call, the query is empty (every entry matches).
  void search(const std::string& query);

  session_status status() const;

  // Up to `count` matches from the `first`-th on, of those found so far in
  // list order. The views stay valid as long as the session.
  std::vector<entry> matches(std::size_t first, std::size_t count) const;

  // Waits until the whole list is read and the search is complete.
  void wait();

  // Calls `take` with every match in list order. Only after wait().
  void for_each_match(const std::function<void(const entry&)>& take) const;

 private:
  struct chunk;
  struct task_result;
  struct job;

  void read_mapped(const char* text, std::size_t size);
  void read_list(std::unique_ptr<toolkit::block_reader> reader, std::FILE* list);
  static void index_lines(chunk& filling, std::size_t from);
  void finish_loading();
  void publish(std::unique_ptr<chunk> done);
  void run_worker(job* current);
  void run_task(job& current, std::size_t task, task_result& result);
  const chunk* chunk_at(std::size_t index) const;
  const chunk* chunk_of(std::uint32_t entry_number) const;
  entry entry_at(const chunk& holder, std::uint32_t entry_number) const;
  bool is_complete(const job& current) const;
  std::vector<std::uint32_t> match_numbers(std::size_t first, std::size_t count) const;
  void stop(job& current);

  unsigned workers_;
  toolkit::text_encoding encoding_ = toolkit::text_encoding::bytes;
  bool unicode_ = false;
  std::unique_ptr<toolkit::mapped_file> mapped_;
  std::thread loader_;

  mutable std::mutex chunks_mutex_;
  std::condition_variable chunks_grew_;
  std::vector<std::unique_ptr<chunk>> chunks_;
  std::atomic<std::size_t> published_{0};
  std::atomic<std::uint64_t> entries_{0};
  std::atomic<std::uint64_t> bytes_read_{0};
  std::atomic<bool> loaded_{false};
  std::atomic<bool> closing_{false};

  std::shared_ptr<job> current_;
  std::shared_ptr<job> previous_;  // the last search that can be narrowed
};

}  // namespace finder

#endif  // FINDER_SESSION_H_
