#include "search_run.h"

#include <algorithm>
#include <new>
#include <utility>

#include "hand_over.h"

namespace finder {
namespace {

// How many of the previous matches one narrowing task checks.
constexpr std::size_t narrowing_slice = std::size_t{1} << 16;

// Narrowing checks each previous match on its own; a scan of the names is
// quicker once more than this share of the entries are to be checked.
constexpr std::uint64_t narrowing_share = 8;

// Checks the matches of a slice of the base's task: the query grew.
void narrow_slice(const search_run& run, const search_run::slice& slice, task_result& result) {
  const task_result& previous = *run.base->results[slice.task];
  const chunk& searched = *previous.searched_chunk;
  result.searched_chunk = &searched;
  for (std::size_t i = slice.begin; i < slice.end; ++i) {
    if ((i & query_plan::cancel_check_mask) == 0 && run.cancelled_now()) return;
    const std::uint32_t index = previous.index_at(i);
    if (run.plan.accepts(searched, index)) result.found.push_back(index);
  }
}

void scan_chunk(const search_run& run, const chunk& scanned, task_result& result) {
  result.searched_chunk = &scanned;
  if (run.plan.empty()) {
    result.every_count = static_cast<std::uint32_t>(scanned.count());
  } else {
    run.plan.find_in(scanned, run.cancelled, result.found);
  }
}

}  // namespace

void search_run::narrow_from(const std::shared_ptr<search_run>& earlier, const list_loader& list) {
  if (!plan.narrows(earlier->plan)) return;
  // Every match of the query is a match of the earlier one: check only
  // those, in the chunks the earlier search finished.
  const std::size_t run = finished_run(earlier->results);
  const std::size_t chunks_finished = earlier->first_chunk + (run - earlier->slice_count());
  std::uint64_t earlier_found = 0;
  for (std::size_t t = 0; t < run; ++t) earlier_found += earlier->results[t]->size();
  const chunk* last = chunks_finished > 0 ? list.chunk_at(chunks_finished - 1) : nullptr;
  const std::uint64_t entries_finished = last != nullptr ? last->first_entry + last->count() : 0;
  if (chunks_finished == 0 || earlier_found * narrowing_share > entries_finished) return;
  for (std::size_t t = 0; t < run; ++t) {
    const std::size_t found = earlier->results[t]->size();
    for (std::size_t at = 0; at < found; at += narrowing_slice) {
      slices.push_back({t, at, std::min(found, at + narrowing_slice)});
    }
  }
  base = earlier;
  first_chunk = chunks_finished;
}

std::uint64_t search_run::found_so_far() const {
  std::lock_guard<std::mutex> lock(results_mutex);
  const std::size_t run = finished_run(results);
  std::uint64_t found = 0;
  for (std::size_t t = 0; t < run; ++t) found += results[t]->size();
  return found;
}

search_workers::search_workers(engine::thread_pool& pool, const list_loader& list,
                               std::function<void()> progressed)
    : pool_(pool), list_(list), progressed_(std::move(progressed)) {}

void search_workers::start(const std::shared_ptr<search_run>& run) {
  const unsigned count = std::max(1u, pool_.threads());
  for (unsigned i = 0; i < count; ++i) {
    {
      std::lock_guard<std::mutex> lock(workers_mutex_);
      if (run->cancelled) return;
      ++run->active_workers;
    }
    hand_over(pool_, [this, run] {
      work_on(*run);
      {
        std::lock_guard<std::mutex> lock(workers_mutex_);
        --run->active_workers;
      }
      workers_done_.notify_all();
      if (run->out_of_memory) progressed_();  // has_ended waits for its last worker
    });
  }
}

void search_workers::stop(search_run& run) {
  std::unique_lock<std::mutex> lock(workers_mutex_);
  run.cancelled = true;
  workers_done_.wait(lock, [&] { return run.active_workers == 0; });
}

bool search_workers::is_complete(const search_run& run) const {
  if (!list_.loaded()) return false;
  const std::size_t tasks = run.slice_count() + (list_.published() - run.first_chunk);
  std::lock_guard<std::mutex> lock(run.results_mutex);
  return run.results.size() >= tasks && finished_run(run.results) >= tasks;
}

bool search_workers::has_ended(const search_run& run) const {
  if (is_complete(run)) return true;
  if (!list_.loaded() || !run.out_of_memory) return false;
  std::lock_guard<std::mutex> lock(workers_mutex_);
  return run.active_workers == 0;
}

// Takes the next task of the search when it can run now: a narrowing task,
// or a chunk that is published. False when there is none yet (or none at
// all).
bool search_workers::claim_task(search_run& run, std::size_t* task) const {
  std::size_t next = run.next_task.load();
  for (;;) {
    if (run.cancelled || run.out_of_memory) return false;
    // Filters need the details, which come once the whole list is read.
    if (run.plan.reads_details() && !list_.loaded()) return false;
    if (next >= run.slice_count() &&
        run.first_chunk + (next - run.slice_count()) >= list_.published()) {
      return false;
    }
    if (run.next_task.compare_exchange_weak(next, next + 1)) {
      *task = next;
      return true;
    }
  }
}

void search_workers::work_on(search_run& run) {
  std::size_t task;
  while (claim_task(run, &task)) {
    task_result* result = nullptr;
    try {
      result = result_of(run, task);
      run_task(run, task, *result);
    } catch (const std::bad_alloc&) {
      // The search ends at this task: the matches of those before it stand.
      if (result != nullptr) std::vector<std::uint32_t>().swap(result->found);
      run.out_of_memory = true;
      progressed_();
      return;
    }
    if (run.cancelled) return;  // a cut-short answer is never taken as one
    result->done.store(true);
    progressed_();
  }
}

// The result of the search's task numbered `task`, made with those before it.
task_result* search_workers::result_of(search_run& run, std::size_t task) const {
  std::lock_guard<std::mutex> lock(run.results_mutex);
  while (run.results.size() <= task) run.results.push_back(std::make_unique<task_result>());
  return run.results[task].get();
}

void search_workers::run_task(const search_run& run, std::size_t task, task_result& result) const {
  if (task < run.slice_count()) {
    narrow_slice(run, run.slices[task], result);
  } else {
    scan_chunk(run, *list_.chunk_at(run.first_chunk + (task - run.slice_count())), result);
  }
}

}  // namespace finder
