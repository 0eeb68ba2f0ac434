#include "session.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/thread_pool.h"
#include "hand_over.h"
#include "list_loader.h"
#include "match_order.h"
#include "search_run.h"

namespace finder {
namespace {

// What the count line says when a search ended before the list's end.
constexpr char search_memory_note[] =
    "The search ran out of memory: the matches are those found before.";

// The whole answer of a search sorted in one order, on the pool.
struct sorted_answer {
  std::shared_ptr<search_run> run;
  engine::entry_order order;
  order_source source;
  std::vector<match_ref> refs;  // in list order, then once `done` in `order`
  std::atomic<bool> done{false};
  std::atomic<bool> dropped{false};  // no longer wanted: not sorted
};

bool same_order(engine::entry_order a, engine::entry_order b) {
  return a.by == b.by && a.reversed == b.reversed;
}

}  // namespace

struct search_session::impl {
  impl(unsigned workers, const engine::thread_starter& start, list_read read)
      : pool(workers, start),
        list(pool, std::move(read), [this](bool grew) { list_progressed(grew); }),
        workers(pool, list, [this] { tell_progress(); }) {}

  void list_progressed(bool grew);
  void tell_progress();
  order_source source() const;
  std::shared_ptr<sorted_answer> sorting_for(const std::shared_ptr<search_run>& run);
  void drop_sorting();
  bool start_loading();
  void drop_list();

  engine::thread_pool pool;
  list_loader list;
  search_workers workers;
  std::string path;

  // The current search: set by the session's thread, read by the loader's
  // threads under current_mutex to start its workers on chunks published.
  mutable std::mutex current_mutex;
  std::shared_ptr<search_run> current;
  std::shared_ptr<search_run> previous;  // the last search that can be narrowed

  engine::entry_order order;
  // The current search's answer as it is sorted, once complete and when the
  // order is not the list's: set and read by the session's thread alone.
  std::shared_ptr<sorted_answer> sorting;

  // Progress, for wait().
  std::mutex progress_mutex;
  std::condition_variable progressed;
};

// On the thread that published chunks, or found the loading over.
void search_session::impl::list_progressed(bool grew) {
  if (grew) {
    std::shared_ptr<search_run> searching;
    {
      std::lock_guard<std::mutex> lock(current_mutex);
      searching = current;
    }
    if (searching) workers.start(searching);
  }
  tell_progress();
}

void search_session::impl::tell_progress() {
  { std::lock_guard<std::mutex> lock(progress_mutex); }
  progressed.notify_all();
}

bool search_session::impl::start_loading() { return list.start(path); }

order_source search_session::impl::source() const {
  order_source made;
  const std::size_t count = list.published();
  made.chunks.reserve(count);
  for (std::size_t i = 0; i < count; ++i) made.chunks.push_back(list.chunk_at(i));
  made.details = list.details();
  return made;
}

// The sorting of the complete answer of `run` in the current order, started
// on the pool the first time it is asked for.
std::shared_ptr<sorted_answer> search_session::impl::sorting_for(
    const std::shared_ptr<search_run>& run) {
  if (sorting && sorting->run == run && same_order(sorting->order, order)) return sorting;
  drop_sorting();
  auto next = std::make_shared<sorted_answer>();
  next->run = run;
  next->order = order;
  next->source = source();
  {
    std::lock_guard<std::mutex> lock(run->results_mutex);
    next->refs = refs_of(run->results, finished_run(run->results));
  }
  sorting = next;
  hand_over(pool, [this, next] {
    if (!next->dropped.load()) {
      try {
        engine::sort_lines(&next->refs, next->order, next->source.fields());
        next->done = true;
      } catch (const std::bad_alloc&) {
        // The screenfuls are still picked from the matches as they come.
      }
    }
    tell_progress();
  });
  return sorting;
}

void search_session::impl::drop_sorting() {
  if (sorting) sorting->dropped = true;
  sorting.reset();
}

void search_session::impl::drop_list() {
  list.begin_closing();
  drop_sorting();
  if (current) workers.stop(*current);
  pool.wait_idle();
  {
    std::lock_guard<std::mutex> lock(current_mutex);
    current.reset();
  }
  previous.reset();
  list.clear();
}

// One thread more than the searching ones: the reader of the list, which
// keeps one while it reads, waiting on the disk or copying in the kernel.
search_session::search_session(unsigned workers, engine::thread_starter start, list_read read)
    : impl_(std::make_unique<impl>(
          (workers != 0 ? workers : std::max(1u, std::thread::hardware_concurrency())) + 1, start,
          std::move(read))) {}

search_session::~search_session() { impl_->drop_list(); }

bool search_session::load(const char* path) {
  impl_->path = path;
  // The empty query's search waits for the first chunk.
  search(std::string());
  return impl_->start_loading();
}

bool search_session::reload() {
  impl_->drop_list();
  search(std::string());
  return impl_->start_loading();
}

bool search_session::list_changed() const { return impl_->list.changed_on_disk(); }

bool search_session::unicode() const { return toolkit::is_unicode(impl_->list.encoding()); }

unsigned search_session::threads() const { return impl_->pool.threads(); }

void search_session::search(const std::string& query) {
  impl& self = *impl_;
  if (self.current) {
    search_run& stopped = *self.current;
    self.workers.stop(stopped);
    const std::size_t run = finished_run(stopped.results);
    if (run >= stopped.slice_count() && run > 0) {
      stopped.base.reset();
      self.previous = self.current;
    }
  }
  self.drop_sorting();
  auto next = std::make_shared<search_run>(query, self.list.encoding());
  if (self.previous) next->narrow_from(self.previous, self.list);
  {
    std::lock_guard<std::mutex> lock(self.current_mutex);
    self.current = next;
  }
  self.workers.start(next);
}

session_status search_session::status() const {
  const impl& self = *impl_;
  session_status now;
  now.loaded = self.list.loaded();
  now.entries = self.list.entries();
  now.bytes_read = self.list.bytes_read();
  now.stopped_reading = self.list.stopped_reading();
  now.details = self.list.details() != nullptr;
  now.no_details = self.list.details_missing();
  if (!self.current) return now;
  now.complete = self.workers.is_complete(*self.current);
  if (self.current->out_of_memory) now.stopped_searching = search_memory_note;
  now.found = self.current->found_so_far();
  return now;
}

void search_session::set_order(engine::entry_order order) {
  impl_->order = order;
  impl_->drop_sorting();
}

engine::entry_order search_session::order() const { return impl_->order; }

bool search_session::order_settled() const {
  const impl& self = *impl_;
  if (self.order.by == engine::order_by::list) return true;
  return self.sorting && self.sorting->done.load() && self.sorting->run == self.current &&
         same_order(self.sorting->order, self.order);
}

std::vector<entry> search_session::matches(std::uint64_t first, std::size_t count) const {
  std::vector<entry> shown;
  impl& self = *impl_;
  const std::shared_ptr<search_run>& current = self.current;
  if (!current) return shown;
  const order_source source = self.source();
  if (keeps_list_order(self.order, source)) return matches_in_list_order(first, count, source);
  // Once the answer is complete it is sorted whole on the pool; until then,
  // and while it is sorted, each screenful is picked from the matches.
  std::shared_ptr<sorted_answer> sorting;
  if (self.workers.is_complete(*current)) sorting = self.sorting_for(current);
  std::vector<match_ref> refs;
  if (sorting && sorting->done.load()) {
    const std::size_t from =
        static_cast<std::size_t>(std::min<std::uint64_t>(first, sorting->refs.size()));
    const std::size_t to = std::min(sorting->refs.size(), from + count);
    refs.assign(sorting->refs.begin() + static_cast<std::ptrdiff_t>(from),
                sorting->refs.begin() + static_cast<std::ptrdiff_t>(to));
  } else {
    std::lock_guard<std::mutex> lock(current->results_mutex);
    refs = first_in_order(current->results, finished_run(current->results),
                          static_cast<std::size_t>(first) + count, self.order, source);
    refs.erase(refs.begin(), refs.begin() + static_cast<std::ptrdiff_t>(
                                                std::min<std::uint64_t>(first, refs.size())));
  }
  for (const match_ref ref : refs) {
    entry match = source.entry_of(ref);
    match.spans = current->plan.spans_in(match);
    shown.push_back(std::move(match));
  }
  return shown;
}

std::vector<entry> search_session::matches_in_list_order(std::uint64_t first, std::size_t count,
                                                         const order_source& source) const {
  std::vector<entry> shown;
  const std::shared_ptr<search_run>& current = impl_->current;
  std::lock_guard<std::mutex> lock(current->results_mutex);
  const std::size_t run = finished_run(current->results);
  std::uint64_t skip = first;
  for (std::size_t t = 0; t < run && shown.size() < count; ++t) {
    const task_result& found = *current->results[t];
    if (skip >= found.size()) {
      skip -= found.size();
      continue;
    }
    const std::size_t take =
        std::min(found.size() - static_cast<std::size_t>(skip), count - shown.size());
    for (std::size_t i = static_cast<std::size_t>(skip); i < skip + take; ++i) {
      const std::uint32_t index = found.index_at(i);
      entry match = found.searched_chunk->entry_at(index);
      match.details = details_in(source.details, *found.searched_chunk, index);
      match.spans = current->plan.spans_in(match);
      shown.push_back(std::move(match));
    }
    skip = 0;
  }
  return shown;
}

void search_session::wait() {
  impl& self = *impl_;
  std::unique_lock<std::mutex> lock(self.progress_mutex);
  self.progressed.wait(lock,
                       [&] { return !self.current || self.workers.has_ended(*self.current); });
}

void search_session::for_each_match(const std::function<void(const entry&)>& take) const {
  const std::shared_ptr<search_run>& current = impl_->current;
  if (!current) return;
  std::lock_guard<std::mutex> lock(current->results_mutex);
  const std::size_t run = finished_run(current->results);
  for (std::size_t t = 0; t < run; ++t) {
    const task_result& result = *current->results[t];
    for (std::size_t i = 0; i < result.size(); ++i) {
      take(result.searched_chunk->entry_at(result.index_at(i)));
    }
  }
}

}  // namespace finder
