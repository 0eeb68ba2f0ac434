#include "session.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "engine/change_log.h"
#include "engine/details_file.h"
#include "engine/thread_pool.h"
#include "hand_over.h"
#include "list_changes.h"
#include "list_keeper.h"
#include "list_loader.h"
#include "match_order.h"
#include "search_run.h"

namespace finder {
namespace {

// What the count line says when a search ended before the list's end.
constexpr char search_memory_note[] =
    "The search ran out of memory: the matches are those found before.";

// Every entry of the list in one order, made once on the pool.
struct order_slot {
  std::atomic<bool> started{false};
  std::atomic<bool> made{false};
  std::atomic<bool> dropped{false};    // no longer wanted: its sort ends early
  std::unique_ptr<entry_index> index;  // once made
};

// The current search's answer in the current order, taken as far as shown.
struct sorted_answer {
  std::shared_ptr<search_run> run;
  engine::entry_order order;
  std::unique_ptr<ordered_matches> entries;
};

bool same_order(engine::entry_order a, engine::entry_order b) {
  return a.by == b.by && a.reversed == b.reversed;
}

}  // namespace

struct search_session::impl {
  impl(unsigned workers, const engine::thread_starter& start, list_read read)
      : pool(workers, start),
        list(pool, std::move(read), [this](bool grew) { list_progressed(grew); }),
        workers(pool, list, [this] { tell_progress(); }) {
    drop_orders();
  }

  void list_progressed(bool grew);
  void tell_progress();
  order_source source() const;
  std::shared_ptr<order_slot>& slot_of(engine::order_by by) {
    return orders[static_cast<int>(by) - 1];
  }
  void drop_orders();
  // The entries of the list and those the changes added, numbered in
  // list order; and of them those shown.
  std::uint64_t entries_numbered() const;
  std::uint64_t entries_shown() const;
  bool take_changes(const std::string& query);
  const entry_index* index_of(engine::order_by by);
  sorted_answer* sorted_now();
  bool start_loading();
  void drop_list();
  void search(const std::string& query);
  void set_order(engine::entry_order order);
  bool searched_whole() const { return list.loaded() && current && workers.has_ended(*current); }

  engine::thread_pool pool;
  list_loader list;
  search_workers workers;
  std::string path;

  // The current search: set by the session's thread, read by the loader's
  // threads under current_mutex to start its workers on chunks published.
  mutable std::mutex current_mutex;
  std::shared_ptr<search_run> current;
  std::shared_ptr<search_run> previous;  // the last search that can be narrowed

  // The keeper's changes to the list, applied once it is loaded: as they
  // came, and as the searches read them (null while there are none).
  engine::change_log_reader log;
  change_set applied;
  bool changes_unshown = false;  // applied, but memory ran out to show them
  std::shared_ptr<const list_changes> changes;

  engine::entry_order order;
  // Every entry in each order but the list's, once asked for (a sort still
  // running holds its own slot); and the current answer in the current
  // order, both for the session's thread.
  std::shared_ptr<order_slot> orders[3];
  std::unique_ptr<sorted_answer> sorted;

  // Progress, for wait().
  std::mutex progress_mutex;
  std::condition_variable progressed;
};

// On the thread that published chunks, or found the loading over.
void search_session::impl::list_progressed(bool grew) {
  // A search with filters starts once the list is loaded.
  if (grew || list.loaded()) {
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
  made.chunks.reserve(count + 1);
  for (std::size_t i = 0; i < count; ++i) made.chunks.push_back(list.chunk_at(i));
  if (changes && changes->added) made.chunks.push_back(changes->added.get());
  made.kept = changes;
  made.details = list.has_details();
  return made;
}

std::uint64_t search_session::impl::entries_numbered() const {
  return list.entries() + (changes ? changes->added_count() : 0);
}

std::uint64_t search_session::impl::entries_shown() const {
  return entries_numbered() - (changes ? changes->hidden_listed.load() : 0);
}

void search_session::impl::drop_orders() {
  for (std::shared_ptr<order_slot>& slot : orders) {
    if (slot) slot->dropped = true;
    slot = std::make_shared<order_slot>();
  }
}

// Reads what the log added and, when it changed the list, searches `query`
// again over the list as changed. True when it did.
bool search_session::impl::take_changes(const std::string& query) {
  if (path.empty() || !list.loaded()) return false;
  std::vector<engine::logged_change> records;
  const bool read = log.read_new(engine::change_log_path_for(path), list.listed(), &records);
  if (!(read && !records.empty()) && !changes_unshown) return false;
  applied.apply(records);
  changes_unshown = true;
  std::shared_ptr<const list_changes> made;
  try {
    const std::size_t chunks = list.published();
    const chunk* last = chunks > 0 ? list.chunk_at(chunks - 1) : nullptr;
    const std::uint64_t lines = last != nullptr ? last->first_line + last->line_count : 0;
    made = applied.make(chunks, list.entries(), lines);
  } catch (const std::bad_alloc&) {
    return false;  // the list stays as it was shown; the next look tries again
  }
  changes_unshown = false;
  if (current) workers.stop(*current);
  previous.reset();
  changes = std::move(made);
  sorted.reset();
  drop_orders();
  search(query);
  if (changes->hides_any()) {
    order_source listed = source();
    if (changes->added) listed.chunks.pop_back();
    hand_over(pool, [this, counting = changes, listed] {
      counting->count_hidden(listed.chunks);
      tell_progress();
    });
  }
  if (order.by != engine::order_by::list) index_of(order.by);
  return true;
}

// Every entry in the order `by` once made; null until then. The first call
// starts making it on the pool, once the list is loaded.
const entry_index* search_session::impl::index_of(engine::order_by by) {
  std::shared_ptr<order_slot> slot = slot_of(by);
  if (slot->made.load()) return slot->index.get();
  if (!list.loaded() || slot->started.exchange(true)) return nullptr;
  order_source all = source();
  all.cancelled = &slot->dropped;  // a list dropped, or changed, ends the sort
  hand_over(pool, [this, slot, by, all] {
    try {
      slot->index = index_entries(by, all);
      slot->made = true;
    } catch (const std::bad_alloc&) {
      // The screenfuls are still picked from the matches.
    } catch (const sort_cancelled&) {
    }
    tell_progress();
  });
  return nullptr;
}

// The complete answer of the current search in the current order, put in
// order through the order of every entry; null while that is being made.
sorted_answer* search_session::impl::sorted_now() {
  if (sorted && sorted->run == current && same_order(sorted->order, order)) return sorted.get();
  const entry_index* index = index_of(order.by);
  if (index == nullptr) return nullptr;
  auto made = std::make_unique<sorted_answer>();
  made->run = current;
  made->order = order;
  {
    std::lock_guard<std::mutex> lock(current->results_mutex);
    made->entries = std::make_unique<ordered_matches>(
        *index, matched_bits(current->results, finished_run(current->results), entries_numbered()),
        order.reversed);
  }
  sorted = std::move(made);
  return sorted.get();
}

void search_session::impl::drop_list() {
  list.begin_closing();
  sorted.reset();
  drop_orders();
  if (current) workers.stop(*current);
  pool.wait_idle();
  {
    std::lock_guard<std::mutex> lock(current_mutex);
    current.reset();
  }
  previous.reset();
  log = engine::change_log_reader();
  applied = change_set();
  changes_unshown = false;
  changes.reset();
  list.clear();
}

void search_session::impl::search(const std::string& query) {
  if (current) {
    search_run& stopped = *current;
    workers.stop(stopped);
    const std::size_t run = finished_run(stopped.results);
    if (run >= stopped.slice_count() && run > 0) {
      stopped.base.reset();
      previous = current;
    }
  }
  sorted.reset();
  auto next = std::make_shared<search_run>(query, list.encoding());
  next->changes = changes;
  if (previous) next->narrow_from(previous, list);
  {
    std::lock_guard<std::mutex> lock(current_mutex);
    current = next;
  }
  workers.start(next);
}

void search_session::impl::set_order(engine::entry_order by) {
  order = by;
  sorted.reset();
  // Every entry in that order is made at once, for the first answer to come.
  if (by.by != engine::order_by::list) index_of(by.by);
}

namespace {

// The list file and its details file, as one look sees them.
struct files_look {
  file_stamp list;
  file_stamp details;
  bool operator==(const files_look& other) const {
    return list == other.list && details == other.details;
  }
};

files_look look_at(const std::string& path) {
  return {stamp_of(path), stamp_of(engine::details_path_for(path))};
}

constexpr char list_gone_note[] = "The list on disk is gone: the finder keeps the list it read.";
constexpr char list_unread_note[] =
    "The new list on disk could not be read whole: the finder keeps the one it read.";

}  // namespace

// What the session knows of the list on disk as it follows it, and the new
// list read in the background until it is swapped in. The session's thread only.
struct search_session::follower {
  follower(unsigned threads, engine::thread_starter start, list_read read)
      : threads(threads), start(std::move(start)), read(std::move(read)) {}

  std::unique_ptr<impl> make() const { return std::make_unique<impl>(threads, start, read); }

  unsigned threads;
  engine::thread_starter start;
  list_read read;
  std::string query;           // the session's, for the new list
  std::unique_ptr<impl> next;  // the new list, while it is read
  files_look next_look;        // the files when the new list began to be read
  files_look shown_look;       // the files when the list shown began to be read
  files_look seen;             // at the last look
  std::chrono::steady_clock::time_point seen_since{};  // when the files last changed
  std::optional<files_look> refused;                   // files whose read failed: not read again
  std::string note;                                    // see session_status::list_note
  bool kept = false;                                   // see session_status::kept_current
};

// One thread more than the searching ones: the reader of the list, which
// keeps one while it reads, waiting on the disk or copying in the kernel.
search_session::search_session(unsigned workers, engine::thread_starter start, list_read read) {
  const unsigned threads =
      (workers != 0 ? workers : std::max(1u, std::thread::hardware_concurrency())) + 1;
  follow_ = std::make_unique<follower>(threads, std::move(start), std::move(read));
  impl_ = follow_->make();
}

search_session::~search_session() {
  drop_next();
  impl_->drop_list();
}

void search_session::drop_next() {
  if (!follow_->next) return;
  follow_->next->drop_list();
  follow_->next.reset();
}

bool search_session::load(const char* path) {
  impl_->path = path;
  follow_->shown_look = follow_->seen = look_at(path);
  follow_->seen_since = std::chrono::steady_clock::now();
  // The empty query's search waits for the first chunk.
  search(std::string());
  return impl_->start_loading();
}

bool search_session::reload() {
  drop_next();
  follow_->refused.reset();
  follow_->note.clear();
  follow_->shown_look = look_at(impl_->path);
  impl_->drop_list();
  search(std::string());
  return impl_->start_loading();
}

bool search_session::follow(std::chrono::milliseconds settle) {
  follower& state = *follow_;
  if (impl_->path.empty()) return false;
  const files_look now = look_at(impl_->path);
  const auto clock_now = std::chrono::steady_clock::now();
  if (!(now == state.seen)) {
    state.seen = now;
    state.seen_since = clock_now;
  }
  if (state.next) return swap_in_next(now.list);
  if (!now.list.exists) {
    if (impl_->list.stamp().exists) state.note = list_gone_note;
    return false;
  }
  if (state.note == list_gone_note) state.note.clear();
  const bool list_replaced = !(now.list == impl_->list.stamp());
  const bool details_came = impl_->list.loaded() && !impl_->list.has_details() &&
                            !(now.details == state.shown_look.details);
  if (!list_replaced && !details_came) return false;
  if (state.refused && *state.refused == now) return false;
  // Still for `settle`: unchanged across the looks that long, or last
  // written that long ago (a list renamed into place is whole at once).
  const bool written_before =
      std::filesystem::file_time_type::clock::now() - now.list.written >= settle;
  if (clock_now - state.seen_since < settle && !written_before) return false;
  state.next = state.make();
  state.next->path = impl_->path;
  state.next_look = now;
  state.next->search(state.query);
  state.next->set_order(impl_->order);
  if (!state.next->start_loading()) {
    state.refused = now;
    state.note = list_unread_note;
    drop_next();
  }
  return false;
}

// Swaps in the new list once it is read whole and searched, from the file
// as it was opened; else keeps the old one.
bool search_session::swap_in_next(const file_stamp& list_now) {
  follower& state = *follow_;
  if (!state.next->searched_whole()) return false;
  const list_loader& read = state.next->list;
  if (!read.stopped_reading().empty() || !(list_now == read.stamp())) {
    state.refused = state.next_look;
    state.note = list_unread_note;
    drop_next();
    return false;
  }
  impl_->drop_list();
  impl_ = std::move(state.next);
  state.shown_look = state.next_look;
  state.refused.reset();
  state.note.clear();
  return true;
}

bool search_session::follow_changes() {
  if (impl_->path.empty()) return false;
  follow_->kept = list_kept(impl_->path);
  return impl_->take_changes(follow_->query);
}

bool search_session::list_changed() const { return impl_->list.changed_on_disk(); }

bool search_session::unicode() const { return toolkit::is_unicode(impl_->list.encoding()); }

void search_session::search(const std::string& query) {
  follow_->query = query;
  impl_->search(query);
  if (follow_->next) follow_->next->search(query);
}

unsigned search_session::threads() const { return impl_->pool.threads(); }

session_status search_session::status_of_shown() const {
  const impl& self = *impl_;
  session_status now;
  now.loaded = self.list.loaded();
  now.entries = self.entries_shown();
  now.bytes_read = self.list.bytes_read();
  now.stopped_reading = self.list.stopped_reading();
  now.details = self.list.has_details();
  now.no_details = self.list.details_missing();
  if (!self.current) return now;
  now.complete = self.workers.is_complete(*self.current);
  if (self.current->out_of_memory) now.stopped_searching = search_memory_note;
  now.found = self.current->found_so_far();
  // Before the list is loaded, whether it has details is not known yet.
  now.query_problem = self.current->plan.words().problem(!now.loaded || now.details);
  return now;
}

session_status search_session::status() const {
  session_status now = status_of_shown();
  const file_stamp& read = impl_->list.stamp();
  now.written_known = read.exists;
  now.written = read.written;
  now.reading_new = follow_->next != nullptr;
  now.list_note = follow_->note;
  now.kept_current = follow_->kept;
  return now;
}

void search_session::set_order(engine::entry_order order) {
  impl_->set_order(order);
  if (follow_->next) follow_->next->set_order(order);
}

engine::entry_order search_session::order() const { return impl_->order; }

bool search_session::order_settled() const {
  impl& self = *impl_;
  if (!self.current || keeps_list_order(self.order, self.source())) return true;
  return self.workers.is_complete(*self.current) && self.sorted_now() != nullptr;
}

std::vector<entry> search_session::matches(std::uint64_t first, std::size_t count) const {
  std::vector<entry> shown;
  impl& self = *impl_;
  const std::shared_ptr<search_run>& current = self.current;
  if (!current) return shown;
  const order_source source = self.source();
  if (keeps_list_order(self.order, source)) return matches_in_list_order(first, count, source);
  // A complete answer is put in order through the order of every entry,
  // once made; until then each screenful is picked from the matches.
  std::vector<match_ref> refs;
  sorted_answer* sorted = self.workers.is_complete(*current) ? self.sorted_now() : nullptr;
  if (sorted != nullptr) {
    const std::vector<std::uint32_t>& entries = sorted->entries->first(
        static_cast<std::size_t>(std::min<std::uint64_t>(first + count, SIZE_MAX)));
    for (std::uint64_t at = first; at < entries.size() && refs.size() < count; ++at) {
      refs.push_back(source.ref_of_entry(entries[static_cast<std::size_t>(at)]));
    }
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
