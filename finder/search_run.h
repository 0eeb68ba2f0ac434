// One query's search over the list as the loader publishes it, run by the
// threads of the pool: its tasks in list order, first those that check the
// matches of the search before it (when the query only narrowed), then one
// per chunk; what each found; and its cancellation by the next query.
#ifndef FINDER_SEARCH_RUN_H_
#define FINDER_SEARCH_RUN_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/thread_pool.h"
#include "list_changes.h"
#include "list_chunk.h"
#include "list_loader.h"
#include "query_plan.h"
#include "toolkit/lines.h"

namespace finder {

// What one task of a search found: entries of a single chunk, since a task
// either scans one chunk or checks a slice of one earlier task's matches.
struct task_result {
  const chunk* searched_chunk = nullptr;
  std::vector<std::uint32_t> found;  // indexes in searched_chunk, in list order
  // Every entry of the chunk, for the empty query: a count, not a list.
  std::uint32_t every_count = 0;
  std::atomic<bool> done{false};  // final; set only for a task run to its end

  std::size_t size() const { return found.size() + every_count; }
  std::uint32_t index_at(std::size_t i) const {
    return every_count != 0 ? static_cast<std::uint32_t>(i) : found[i];
  }
};

// Among the tasks of a search, how many form a run of finished ones from the
// first: the matches known in list order.
template <typename Results>
std::size_t finished_run(const Results& results) {
  std::size_t run = 0;
  while (run < results.size() && results[run]->done.load()) ++run;
  return run;
}

// One query's search. Tasks are numbered in list order: first those that
// check the matches of an earlier search (`slices`), then one per chunk from
// `first_chunk` on, as the chunks are published, then one for the chunk of
// the entries the changes added, when they added any.
struct search_run {
  search_run(const std::string& text, toolkit::text_encoding encoding) : plan(text, encoding) {}

  // A stretch of the matches that one task of `base` found.
  struct slice {
    std::size_t task;
    std::size_t begin, end;
  };

  std::size_t slice_count() const { return slices.size(); }

  // Takes the matches `earlier` (a search that is over) found as the first
  // tasks, where this query narrows its query and they are few beside the
  // entries of the chunks it finished: only those are checked, and the
  // chunks after them scanned. From the session's thread, before the run
  // starts.
  void narrow_from(const std::shared_ptr<search_run>& earlier, const list_loader& list);

  // The chunk the task after the slices numbered `scan` searches; null
  // when there is none (yet).
  const chunk* scanned_chunk(std::size_t scan, const list_loader& list) const;
  // How many tasks scan chunks, with the list as published.
  std::size_t chunk_tasks(const list_loader& list) const;

  // How many matches the finished run of tasks holds; takes results_mutex.
  std::uint64_t found_so_far() const;

  bool cancelled_now() const { return cancelled.load(std::memory_order_relaxed); }

  const query_plan plan;
  // The changes applied to the list, when any: set before the run starts.
  std::shared_ptr<const list_changes> changes;
  std::shared_ptr<search_run> base;  // whose matches the slices hold
  std::vector<slice> slices;
  std::size_t first_chunk = 0;
  std::atomic<bool> cancelled{false};
  std::atomic<bool> out_of_memory{false};  // a task could not get memory: no more are taken
  std::atomic<std::size_t> next_task{0};
  mutable std::mutex results_mutex;
  std::vector<std::unique_ptr<task_result>> results;
  unsigned active_workers = 0;  // under search_workers' mutex
};

// The threads of the pool at work on searches: a search is handed to each,
// which takes its tasks one by one as they can run.
class search_workers {
 public:
  // Works on `pool`, reading the chunks of `list`; calls `progressed` on a
  // thread of the pool when a task finished or ran out of memory.
  search_workers(engine::thread_pool& pool, const list_loader& list,
                 std::function<void()> progressed);

  // Hands the search to every thread of the pool (one at the least); a
  // worker that finds no task ready returns, and the next chunk published
  // starts it again. Any thread.
  void start(const std::shared_ptr<search_run>& run);

  // Cancels the search and waits until none of its workers runs. From the
  // session's thread.
  void stop(search_run& run);

  // The search found every match of the list as published, and the list is
  // loaded. Any thread.
  bool is_complete(const search_run& run) const;

  // The search has its answer: every match, or, once the list is loaded and
  // no worker adds to them, those found before it ran out of memory.
  bool has_ended(const search_run& run) const;

 private:
  void work_on(search_run& run);
  bool claim_task(search_run& run, std::size_t* task) const;
  task_result* result_of(search_run& run, std::size_t task) const;
  void run_task(const search_run& run, std::size_t task, task_result& result) const;

  engine::thread_pool& pool_;
  const list_loader& list_;
  std::function<void()> progressed_;
  mutable std::mutex workers_mutex_;  // each search's active_workers
  std::condition_variable workers_done_;
};

}  // namespace finder

#endif  // FINDER_SEARCH_RUN_H_
