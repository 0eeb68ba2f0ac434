#include "session.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/thread_pool.h"
#include "list_loader.h"
#include "search_run.h"

namespace finder {
namespace {

// What the count line says when a search ended before the list's end.
constexpr char search_memory_note[] =
    "The search ran out of memory: the matches are those found before.";

}  // namespace

struct search_session::impl {
  impl(unsigned workers, const engine::thread_starter& start, list_read read)
      : pool(workers, start),
        list(pool, std::move(read), [this](bool grew) { list_progressed(grew); }),
        workers(pool, list, [this] { tell_progress(); }) {}

  void list_progressed(bool grew);
  void tell_progress();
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

void search_session::impl::drop_list() {
  list.begin_closing();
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
  if (!self.current) return now;
  now.complete = self.workers.is_complete(*self.current);
  if (self.current->out_of_memory) now.stopped_searching = search_memory_note;
  now.found = self.current->found_so_far();
  return now;
}

std::vector<entry> search_session::matches(std::uint64_t first, std::size_t count) const {
  std::vector<entry> shown;
  const std::shared_ptr<search_run>& current = impl_->current;
  if (!current) return shown;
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
      entry match = found.searched_chunk->entry_at(found.index_at(i));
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
