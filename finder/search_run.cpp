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

// Takes out of `result` the entries of the list the changes no longer show.
void drop_hidden(const search_run& run, task_result& result) {
  const list_changes* changes = run.changes.get();
  if (changes == nullptr || !changes->hides_any() ||
      result.searched_chunk == changes->added.get()) {
    return;
  }
  const chunk& searched = *result.searched_chunk;
  if (result.every_count != 0) {
    std::vector<std::uint32_t> shown;
    for (std::uint32_t i = 0; i < result.every_count; ++i) {
      if (!changes->hides(searched, i)) shown.push_back(i);
    }
    if (shown.size() == result.every_count) return;
    result.every_count = 0;
    result.found = std::move(shown);
    return;
  }
  result.found.erase(std::remove_if(result.found.begin(), result.found.end(),
                                    [&](std::uint32_t i) { return changes->hides(searched, i); }),
                     result.found.end());
}

void scan_chunk(const search_run& run, const chunk& scanned, task_result& result) {
  result.searched_chunk = &scanned;
  if (run.plan.empty()) {
    result.every_count = static_cast<std::uint32_t>(scanned.count());
  } else {
    run.plan.find_in(scanned, run.cancelled, result.found);
  }
  drop_hidden(run, result);
}

}  // namespace

void search_run::narrow_from(const std::shared_ptr<search_run>& earlier, const list_loader& list) {
  if (!plan.narrows(earlier->plan)) return;
  // Over a changed list every search scans it whole.
  if (changes || earlier->changes) return;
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

const chunk* search_run::scanned_chunk(std::size_t scan, const list_loader& list) const {
  const std::size_t number = first_chunk + scan;
  const std::size_t published = list.published();
  if (number < published) return list.chunk_at(number);
  // The added entries come once the whole list is published.
  if (number == published && changes && changes->added && list.loaded()) {
    return changes->added.get();
  }
  return nullptr;
}

std::size_t search_run::chunk_tasks(const list_loader& list) const {
  const std::size_t added = changes && changes->added ? 1 : 0;
  return list.published() - first_chunk + added;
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
  const std::size_t tasks = run.slice_count() + run.chunk_tasks(list_);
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
        run.scanned_chunk(next - run.slice_count(), list_) == nullptr) {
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
    scan_chunk(run, *run.scanned_chunk(task - run.slice_count(), list_), result);
  }
}

}  // namespace finder
