#include "session.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "toolkit/detail/arranged_line.h"
#include "toolkit/detail/byte_mask.h"
#include "toolkit/detail/byte_scan.h"
#include "toolkit/detail/name_query.h"

namespace finder {
namespace {

// The text of the list is held in chunks of whole lines, each searched by one
// task: small at first so that the first screen comes at once, larger later.
constexpr std::size_t first_chunk_size = std::size_t{1} << 18;
constexpr std::size_t largest_chunk_size = std::size_t{1} << 24;

// How many of the previous matches one narrowing task checks.
constexpr std::size_t narrowing_slice = std::size_t{1} << 16;

// Narrowing checks each previous match on its own; a scan of the names is
// quicker once more than this share of the entries are to be checked.
constexpr std::uint64_t narrowing_share = 8;

// How many LFs [begin, end) holds.
std::size_t count_feeds(const char* begin, const char* end) {
  std::size_t count = 0;
#ifdef TOOLKIT_HAVE_SSE2
  const __m128i feed = _mm_set1_epi8('\n');
  for (; end - begin >= 16; begin += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
    count += static_cast<std::size_t>(
        __builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feed)))));
  }
#endif
  for (; begin < end; ++begin) count += *begin == '\n';
  return count;
}

// The start of the name that holds `at`, in names that each end with an LF,
// no earlier than `from`.
const char* name_start(const char* from, const char* at) {
  while (at > from && at[-1] != '\n') --at;
  return at;
}

// The line at `line` taken apart; its text ends at its LF, a NUL, or `end`.
toolkit::arranged_line line_at(const char* line, const char* end) {
  const char* text_end = toolkit::find_first_of(line, end, '\n', '\0');
  return toolkit::split_arranged_line(line, text_end, text_end != end && *text_end == '\n');
}

}  // namespace

struct search_session::chunk {
  std::vector<char> text;             // whole lines of the list
  std::vector<std::uint32_t> starts;  // where each entry's line starts in text
  std::vector<char> names;            // each entry's name part, then an LF
  std::uint32_t first_entry = 0;      // the number of its first entry in the list
};

namespace {

struct task_result {
  std::vector<std::uint32_t> found;  // entry numbers, in list order
  std::atomic<bool> done{false};     // found is final; set only for a task run to its end
};

}  // namespace

// One query's search. Tasks are numbered in list order: first those that
// check the matches of a previous search (`slices`), then one per chunk from
// `first_chunk` on, as the chunks are read.
struct search_session::job {
  explicit job(const std::string& text) : query(text), rule(text) {}

  struct slice {
    std::size_t task;  // of the base
    std::size_t begin, end;
  };

  std::size_t narrowing() const { return slices.size(); }

  std::string query;
  toolkit::name_query rule;
  std::shared_ptr<job> base;  // whose matches the slices hold
  std::vector<slice> slices;
  std::size_t first_chunk = 0;
  std::atomic<bool> cancelled{false};
  std::atomic<std::size_t> next_task{0};
  mutable std::mutex results_mutex;
  std::vector<std::unique_ptr<task_result>> results;
  std::vector<std::thread> threads;
};

namespace {

// Among the tasks of a stopped search, how many form a run of finished ones
// from the first; every narrowing task must be among them.
std::size_t finished_run(const std::vector<std::unique_ptr<task_result>>& results) {
  std::size_t run = 0;
  while (run < results.size() && results[run]->done.load()) ++run;
  return run;
}

}  // namespace

search_session::search_session(unsigned workers)
    : workers_(workers != 0 ? workers : std::max(1u, std::thread::hardware_concurrency())) {}

search_session::~search_session() {
  closing_ = true;
  if (current_) stop(*current_);
  if (loader_.joinable()) loader_.join();
}

void search_session::load(std::FILE* list) {
  auto reader = std::make_unique<toolkit::block_reader>(list);
  unicode_ = toolkit::is_unicode(reader->encoding());
  loader_ =
      std::thread([this, list, r = std::move(reader)]() mutable { read_list(std::move(r), list); });
  search(std::string());
}

void search_session::read_list(std::unique_ptr<toolkit::block_reader> reader, std::FILE* list) {
  std::size_t chunk_size = first_chunk_size;
  std::uint32_t entries = 0;
  auto filling = std::make_unique<chunk>();
  char* begin = nullptr;
  char* end = nullptr;
  while (!closing_ && reader->next(&begin, &end)) {
    const auto size = static_cast<std::size_t>(end - begin);
    if (!filling->text.empty() && filling->text.size() + size > chunk_size) {
      publish(std::move(filling));
      chunk_size = std::min(chunk_size * 2, largest_chunk_size);
      filling = std::make_unique<chunk>();
      filling->first_entry = entries;
    }
    if (filling->text.empty()) filling->text.reserve(std::max(chunk_size, size));
    const std::size_t offset = filling->text.size();
    filling->text.insert(filling->text.end(), begin, end);
    const char* text = filling->text.data();
    const char* line = text + offset;
    const char* text_end = text + offset + size;
    while (line < text_end) {
      const auto* feed = static_cast<const char*>(std::memchr(line, '\n', text_end - line));
      const toolkit::arranged_line parts = line_at(line, text_end);
      if (parts.has_path()) {
        filling->starts.push_back(static_cast<std::uint32_t>(line - text));
        filling->names.insert(filling->names.end(), parts.name, parts.name_end);
        filling->names.push_back('\n');
        ++entries;
      }
      line = feed != nullptr ? feed + 1 : text_end;
    }
    bytes_read_ += size;
  }
  std::fclose(list);
  if (!filling->text.empty()) publish(std::move(filling));
  {
    std::lock_guard<std::mutex> lock(chunks_mutex_);
    loaded_ = true;
  }
  chunks_grew_.notify_all();
}

void search_session::publish(std::unique_ptr<chunk> done) {
  done->starts.shrink_to_fit();
  done->names.shrink_to_fit();
  const std::size_t count = done->starts.size();
  {
    std::lock_guard<std::mutex> lock(chunks_mutex_);
    chunks_.push_back(std::move(done));
    published_ = chunks_.size();
    entries_ += count;
  }
  chunks_grew_.notify_all();
}

void search_session::search(const std::string& query) {
  if (current_) {
    job& stopped = *current_;
    stop(stopped);
    const std::size_t run = finished_run(stopped.results);
    if (run >= stopped.narrowing() && run > 0) {
      stopped.base.reset();
      previous_ = current_;
    }
  }
  auto next = std::make_shared<job>(query);
  if (previous_ && query.find(previous_->query) != std::string::npos) {
    // Every match of the query is a match of the previous one: check only
    // those, in the chunks the previous search finished.
    const job& base = *previous_;
    const std::size_t run = finished_run(base.results);
    const std::size_t covered = base.first_chunk + (run - base.narrowing());
    std::uint64_t base_found = 0;
    for (std::size_t t = 0; t < run; ++t) base_found += base.results[t]->found.size();
    const chunk* last = covered > 0 ? chunk_at(covered - 1) : nullptr;
    const std::uint64_t covered_entries =
        last != nullptr ? last->first_entry + last->starts.size() : 0;
    if (covered > 0 && base_found * narrowing_share <= covered_entries) {
      for (std::size_t t = 0; t < run; ++t) {
        const std::size_t found = base.results[t]->found.size();
        for (std::size_t at = 0; at < found; at += narrowing_slice) {
          next->slices.push_back({t, at, std::min(found, at + narrowing_slice)});
        }
      }
      next->base = previous_;
      next->first_chunk = covered;
    }
  }
  job* started = next.get();
  for (unsigned i = 0; i < workers_; ++i) {
    next->threads.emplace_back([this, started] { run_worker(started); });
  }
  current_ = std::move(next);
}

void search_session::stop(job& current) {
  current.cancelled = true;
  { std::lock_guard<std::mutex> lock(chunks_mutex_); }
  chunks_grew_.notify_all();
  for (std::thread& thread : current.threads) thread.join();
  current.threads.clear();
}

void search_session::run_worker(job* current) {
  for (;;) {
    if (current->cancelled) return;
    const std::size_t task = current->next_task++;
    if (task >= current->narrowing()) {
      const std::size_t wanted = current->first_chunk + (task - current->narrowing());
      std::unique_lock<std::mutex> lock(chunks_mutex_);
      chunks_grew_.wait(lock, [&] { return current->cancelled || published_ > wanted || loaded_; });
      if (current->cancelled || published_ <= wanted) return;
    }
    task_result* result;
    {
      std::lock_guard<std::mutex> lock(current->results_mutex);
      while (current->results.size() <= task) {
        current->results.push_back(std::make_unique<task_result>());
      }
      result = current->results[task].get();
    }
    run_task(*current, task, result->found);
    if (current->cancelled) return;  // a cut-short answer is never taken as one
    result->done.store(true);
  }
}

void search_session::run_task(job& current, std::size_t task, std::vector<std::uint32_t>& found) {
  const toolkit::name_query& rule = current.rule;
  if (task < current.narrowing()) {
    const job::slice& slice = current.slices[task];
    const std::vector<std::uint32_t>& previous = current.base->results[slice.task]->found;
    const chunk* holder = nullptr;
    for (std::size_t i = slice.begin; i < slice.end; ++i) {
      if ((i & 0xfff) == 0 && current.cancelled.load(std::memory_order_relaxed)) return;
      const std::uint32_t number = previous[i];
      if (holder == nullptr || number - holder->first_entry >= holder->starts.size()) {
        holder = chunk_of(number);
      }
      const entry found_entry = entry_at(*holder, number);
      const char* name = found_entry.name.data();
      if (rule.found_in(name, name + found_entry.name.size())) found.push_back(number);
    }
    return;
  }
  const chunk& scanned = *chunk_at(current.first_chunk + (task - current.narrowing()));
  const std::uint32_t count = static_cast<std::uint32_t>(scanned.starts.size());
  if (rule.empty()) {
    for (std::uint32_t i = 0; i < count; ++i) found.push_back(scanned.first_entry + i);
    return;
  }
  const char* names = scanned.names.data();
  const char* names_end = names + scanned.names.size();
  const char* at = names;  // the start of the name numbered `index`
  std::uint32_t index = 0;
  while (at < names_end && !current.cancelled.load(std::memory_order_relaxed)) {
    const char* candidate = rule.next_candidate(at, names_end);
    if (candidate == nullptr) break;
    const char* name = name_start(at, candidate);
    index += static_cast<std::uint32_t>(count_feeds(at, name));
    const auto* name_end = static_cast<const char*>(std::memchr(name, '\n', names_end - name));
    if (rule.found_in(name, name_end)) found.push_back(scanned.first_entry + index);
    at = name_end + 1;
    ++index;
  }
}

const search_session::chunk* search_session::chunk_at(std::size_t index) const {
  std::lock_guard<std::mutex> lock(chunks_mutex_);
  return chunks_[index].get();
}

const search_session::chunk* search_session::chunk_of(std::uint32_t entry_number) const {
  std::lock_guard<std::mutex> lock(chunks_mutex_);
  const auto after = std::upper_bound(chunks_.begin(), chunks_.end(), entry_number,
                                      [](std::uint32_t number, const std::unique_ptr<chunk>& c) {
                                        return number < c->first_entry;
                                      });
  return std::prev(after)->get();
}

entry search_session::entry_at(const chunk& holder, std::uint32_t entry_number) const {
  const char* text = holder.text.data();
  const char* text_end = text + holder.text.size();
  const char* line = text + holder.starts[entry_number - holder.first_entry];
  const toolkit::arranged_line parts = line_at(line, text_end);
  return {std::string_view(parts.name, parts.name_end - parts.name),
          std::string_view(parts.path, parts.path_end - parts.path)};
}

bool search_session::is_complete(const job& current) const {
  if (!loaded_) return false;
  const std::size_t tasks = current.narrowing() + (published_ - current.first_chunk);
  std::lock_guard<std::mutex> lock(current.results_mutex);
  return current.results.size() >= tasks && finished_run(current.results) >= tasks;
}

session_status search_session::status() const {
  session_status now;
  now.loaded = loaded_;
  now.entries = entries_;
  now.bytes_read = bytes_read_;
  if (!current_) return now;
  now.complete = is_complete(*current_);
  std::lock_guard<std::mutex> lock(current_->results_mutex);
  const std::size_t run = finished_run(current_->results);
  for (std::size_t t = 0; t < run; ++t) now.found += current_->results[t]->found.size();
  return now;
}

std::vector<std::uint32_t> search_session::match_numbers(std::size_t first,
                                                         std::size_t count) const {
  std::vector<std::uint32_t> numbers;
  if (!current_) return numbers;
  std::lock_guard<std::mutex> lock(current_->results_mutex);
  const std::size_t run = finished_run(current_->results);
  std::size_t skip = first;
  for (std::size_t t = 0; t < run && numbers.size() < count; ++t) {
    const std::vector<std::uint32_t>& found = current_->results[t]->found;
    if (skip >= found.size()) {
      skip -= found.size();
      continue;
    }
    const std::size_t take = std::min(found.size() - skip, count - numbers.size());
    numbers.insert(numbers.end(), found.begin() + skip, found.begin() + skip + take);
    skip = 0;
  }
  return numbers;
}

std::vector<entry> search_session::matches(std::size_t first, std::size_t count) const {
  std::vector<entry> shown;
  for (std::uint32_t number : match_numbers(first, count)) {
    shown.push_back(entry_at(*chunk_of(number), number));
  }
  return shown;
}

void search_session::wait() {
  while (!current_ || !is_complete(*current_)) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

void search_session::for_each_match(const std::function<void(const entry&)>& take) const {
  if (!current_) return;
  std::lock_guard<std::mutex> lock(current_->results_mutex);
  const chunk* holder = nullptr;
  for (const auto& result : current_->results) {
    for (std::uint32_t number : result->found) {
      if (holder == nullptr || number - holder->first_entry >= holder->starts.size()) {
        holder = chunk_of(number);
      }
      take(entry_at(*holder, number));
    }
  }
}

}  // namespace finder
