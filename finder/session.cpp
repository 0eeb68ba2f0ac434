#include "session.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>

#include "toolkit/ascii.h"
#include "toolkit/detail/arranged_line.h"
#include "toolkit/detail/byte_mask.h"
#include "toolkit/detail/byte_scan.h"
#include "toolkit/detail/folded_name_query.h"
#include "toolkit/detail/line_index.h"
#include "toolkit/detail/mapped_file.h"
#include "toolkit/detail/name_query.h"
#include "toolkit/detail/name_search.h"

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

// Which kinds of bytes a name holds, one bit each: each ASCII letter in
// either case, any digit, any other ASCII byte. A byte above 0x7F stands for
// every kind, since under some case rule it may match an ASCII letter.
constexpr std::uint32_t every_kind = ~std::uint32_t{0};

std::uint32_t kind_of(unsigned char byte) {
  if (byte >= 0x80) return every_kind;
  const char lower = toolkit::ascii_lower(static_cast<char>(byte));
  if (toolkit::is_ascii_lower(lower)) return std::uint32_t{1} << (lower - 'a');
  if (byte >= '0' && byte <= '9') return std::uint32_t{1} << 26;
  return std::uint32_t{1} << 27;
}

std::uint32_t kinds_in_name(const char* name, const char* name_end) {
  std::uint32_t kinds = 0;
  for (; name < name_end; ++name) kinds |= kind_of(static_cast<unsigned char>(*name));
  return kinds;
}

// The kinds every name that holds `query` holds: those of its ASCII bytes.
// A byte above 0x7F asks for nothing: under some case rule it may match an
// ASCII letter.
std::uint32_t kinds_of_query(const std::string& query) {
  std::uint32_t kinds = 0;
  for (const char ch : query) {
    if (ch == '\0') break;  // the query ends at a NUL
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x80) kinds |= kind_of(byte);
  }
  return kinds;
}

// After this many candidates in consecutive names, the next `dense_run`
// names are checked one by one without a scan.
constexpr int dense_hits = 4;
constexpr int dense_run = 256;

// The room a names buffer keeps past the text's size: a name is copied
// sixteen bytes at a time.
constexpr std::size_t name_copy_slack = 32;

}  // namespace

struct search_session::chunk {
  const char* text = nullptr;  // whole lines: of the mapped list, or `decoded`
  std::size_t size = 0;
  std::vector<char> decoded;               // the text of a list read through the block reader
  std::vector<std::uint32_t> starts;       // where each entry's line starts in text
  std::vector<std::uint32_t> kinds;        // each entry's kinds_in_name
  std::vector<std::uint32_t> name_starts;  // where each entry's name starts in names
  // Each entry's name part, then an LF, in a buffer as large as the text and
  // a copy's slack: names never take more room than their lines. Its pages
  // past the names are never touched.
  std::unique_ptr<char[]> names;
  std::size_t names_size = 0;
  std::uint32_t first_entry = 0;  // the number of its first entry in the list

  // The name part of the entry numbered `index` in the chunk, without its LF.
  const char* name_of(std::size_t index, const char** name_end) const {
    const std::size_t next = index + 1 < name_starts.size() ? name_starts[index + 1] : names_size;
    *name_end = names.get() + next - 1;
    return names.get() + name_starts[index];
  }

  void make_room_for_names(std::size_t text_capacity) {
    names.reset(new char[text_capacity + name_copy_slack]);
  }

  void add_entry(const char* line, const char* name, const char* name_end) {
    starts.push_back(static_cast<std::uint32_t>(line - text));
    kinds.push_back(kinds_in_name(name, name_end));
    name_starts.push_back(static_cast<std::uint32_t>(names_size));
    char* out = names.get() + names_size;
    const auto length = static_cast<std::size_t>(name_end - name);
    if (length + 15 <= static_cast<std::size_t>(text + size - name)) {
      // Sixteen bytes at a time, past the name's end (inside the text) into
      // the slack: most names take one or two such copies.
      for (const char* at = name; at < name_end; at += 16, out += 16) std::memcpy(out, at, 16);
    } else {
      std::memcpy(out, name, length);
    }
    names_size += length;
    names[names_size++] = '\n';
  }
};

struct search_session::task_result {
  std::vector<std::uint32_t> found;  // entry numbers, in list order
  // Every entry of a chunk, for the empty query: a range, not a list.
  std::uint32_t every_from = 0, every_count = 0;
  std::atomic<bool> done{false};  // final; set only for a task run to its end

  std::size_t size() const { return found.size() + every_count; }
  std::uint32_t at(std::size_t i) const {
    return every_count != 0 ? every_from + static_cast<std::uint32_t>(i) : found[i];
  }
};

// One query's search. Tasks are numbered in list order: first those that
// check the matches of a previous search (`slices`), then one per chunk from
// `first_chunk` on, as the chunks are read.
struct search_session::job {
  job(const std::string& text, toolkit::text_encoding encoding)
      : query(text), kinds(kinds_of_query(text)) {
    // The searcher's choice of rule for this list and query.
    if (toolkit::uses_folding(encoding, text)) {
      folded = std::make_unique<toolkit::folded_name_query>(text);
    } else {
      ascii = std::make_unique<toolkit::name_query>(text);
    }
    one_letter = ascii && ascii->text().size() == 1 && kinds != 0 && (kinds & 0x3ffffffu) == kinds;
  }

  struct slice {
    std::size_t task;  // of the base
    std::size_t begin, end;
  };

  std::size_t narrowing() const { return slices.size(); }
  bool empty() const { return ascii && ascii->empty(); }

  // True when the name [name, name_end) holds the query.
  bool found_in(const char* name, const char* name_end) const {
    return ascii ? ascii->found_in(name, name_end) : folded->found_in(name, name_end);
  }

  // The places in names [names, names_end) (each ending with an LF) where
  // the query may be, in order: the names before a candidate do not hold it.
  class candidates {
   public:
    candidates(const job& searched, const char* names_end) : searched_(searched), end_(names_end) {
      if (searched.folded) folded_.emplace(*searched.folded, names_end);
    }
    // The first candidate from the name that starts at `from` on; null when
    // no name from there on holds the query. `from` never goes back.
    const char* next(const char* from) {
      return folded_ ? folded_->next(from) : searched_.ascii->next_candidate(from, end_);
    }

   private:
    const job& searched_;
    const char* end_;
    std::optional<toolkit::folded_name_query::block_candidates> folded_;
  };

  std::string query;
  std::unique_ptr<toolkit::name_query> ascii;          // the ASCII rule, or
  std::unique_ptr<toolkit::folded_name_query> folded;  // Unicode folding
  std::uint32_t kinds;                                 // what every name that holds the query holds
  bool one_letter = false;    // the query is one ASCII letter: the kinds decide alone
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
template <typename Results>
std::size_t finished_run(const Results& results) {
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

bool search_session::load(const char* path) {
  auto mapped = std::make_unique<toolkit::mapped_file>(path);
  if (mapped->mapped()) {
    const std::size_t head = std::min(mapped->size(), toolkit::encoding_head_size);
    const toolkit::recognised_encoding found = toolkit::recognise_encoding(mapped->data(), head);
    if (found.encoding == toolkit::text_encoding::bytes ||
        found.encoding == toolkit::text_encoding::utf8) {
      encoding_ = found.encoding;
      unicode_ = toolkit::is_unicode(found.encoding);
      const char* text = mapped->data() + found.mark_size;
      const std::size_t size = mapped->size() - found.mark_size;
      mapped_ = std::move(mapped);
      loader_ = std::thread([this, text, size] { read_mapped(text, size); });
      search(std::string());
      return true;
    }
  }
  // UTF-16, decoded while it is read, and what cannot be mapped.
  std::FILE* list = toolkit::open_list_file(path);
  if (list == nullptr) return false;
  auto reader = std::make_unique<toolkit::block_reader>(list);
  encoding_ = reader->encoding();
  unicode_ = toolkit::is_unicode(reader->encoding());
  loader_ =
      std::thread([this, list, r = std::move(reader)]() mutable { read_list(std::move(r), list); });
  search(std::string());
  return true;
}

namespace {

// Adds the line at `line` to the chunk when it has a path part, and returns
// where the next line starts: one line taken apart on its own.
template <typename Chunk>
const char* index_one_line(Chunk& filling, const char* line, const char* text_end) {
  const toolkit::block_line found = toolkit::take_line_apart(line, text_end);
  const toolkit::arranged_line& parts = found.parts;
  if (parts.has_path()) filling.add_entry(line, parts.name, parts.name_end);
  return found.next;
}

}  // namespace

void search_session::index_lines(chunk& filling, std::size_t from) {
  const char* text = filling.text;
  const char* text_end = text + filling.size;
  // Window by window, the line feeds and separators found 64 bytes at a
  // time, as the searcher walks its blocks.
  toolkit::line_index index;
  const auto next_separator = [&index](const char* at, const char* limit) {
    return index.next_separator(at, limit);
  };
  const char* line = text + from;
  while (line < text_end) {
    if (!index.build(line, text_end, toolkit::line_index::first_byte{false, 0, 0})) {
      // A window that holds a NUL: its lines one at a time.
      const std::size_t left = static_cast<std::size_t>(text_end - line);
      const char* window_end = line + std::min(left, toolkit::line_index::window_size);
      while (line < window_end) line = index_one_line(filling, line, text_end);
      continue;
    }
    const char* window_start = line;
    const char* window_end = index.end();
    while (line < window_end) {
      const char* feed = index.next_feed(line, window_end);
      if (feed == nullptr) {
        // A line past the window: at the text's end, or longer than a
        // window, it is taken apart on its own; else the next window
        // starts with it.
        if (window_end == text_end || line == window_start) {
          line = index_one_line(filling, line, text_end);
        }
        break;
      }
      const toolkit::arranged_line parts =
          toolkit::split_arranged_line(line, feed, /*at_line_feed=*/true, next_separator);
      if (parts.has_path()) filling.add_entry(line, parts.name, parts.name_end);
      line = feed + 1;
    }
  }
}

void search_session::read_mapped(const char* text, std::size_t size) {
  // The chunks, each ending after a line feed, planned at once; then indexed
  // on every core and published in list order.
  struct range {
    std::size_t begin, end;
  };
  std::vector<range> ranges;
  std::size_t chunk_size = first_chunk_size;
  for (std::size_t at = 0; at < size;) {
    std::size_t end = std::min(size, at + chunk_size);
    if (end < size) {
      const auto* feed =
          static_cast<const char*>(std::memchr(text + end - 1, '\n', size - end + 1));
      end = feed != nullptr ? static_cast<std::size_t>(feed - text) + 1 : size;
    }
    ranges.push_back({at, end});
    at = end;
    chunk_size = std::min(chunk_size * 2, largest_chunk_size);
  }

  std::vector<std::unique_ptr<chunk>> indexed(ranges.size());
  std::atomic<std::size_t> next_range{0};
  std::mutex indexed_mutex;
  std::size_t next_to_publish = 0;
  std::uint32_t entries = 0;
  const auto index_ranges = [&] {
    for (std::size_t k = next_range++; k < ranges.size() && !closing_; k = next_range++) {
      auto filling = std::make_unique<chunk>();
      filling->text = text + ranges[k].begin;
      filling->size = ranges[k].end - ranges[k].begin;
      mapped_->read_ahead(filling->text, filling->size);
      filling->starts.reserve(filling->size / 48);
      filling->kinds.reserve(filling->size / 48);
      filling->make_room_for_names(filling->size);
      index_lines(*filling, 0);
      std::lock_guard<std::mutex> lock(indexed_mutex);
      indexed[k] = std::move(filling);
      while (next_to_publish < indexed.size() && indexed[next_to_publish]) {
        chunk& done = *indexed[next_to_publish];
        done.first_entry = entries;
        entries += static_cast<std::uint32_t>(done.starts.size());
        bytes_read_ = ranges[next_to_publish].end;
        publish(std::move(indexed[next_to_publish]));
        ++next_to_publish;
      }
    }
  };
  std::vector<std::thread> helpers;
  for (unsigned i = 1; i < workers_; ++i) helpers.emplace_back(index_ranges);
  index_ranges();
  for (std::thread& helper : helpers) helper.join();
  finish_loading();
}

void search_session::read_list(std::unique_ptr<toolkit::block_reader> reader, std::FILE* list) {
  std::size_t chunk_size = first_chunk_size;
  std::uint32_t entries = 0;
  auto filling = std::make_unique<chunk>();
  char* begin = nullptr;
  char* end = nullptr;
  while (!closing_ && reader->next(&begin, &end)) {
    const auto size = static_cast<std::size_t>(end - begin);
    if (!filling->decoded.empty() && filling->decoded.size() + size > chunk_size) {
      entries += static_cast<std::uint32_t>(filling->starts.size());
      publish(std::move(filling));
      chunk_size = std::min(chunk_size * 2, largest_chunk_size);
      filling = std::make_unique<chunk>();
      filling->first_entry = entries;
    }
    if (filling->decoded.empty()) {
      filling->decoded.reserve(std::max(chunk_size, size));
      filling->make_room_for_names(filling->decoded.capacity());
    }
    const std::size_t offset = filling->decoded.size();
    filling->decoded.insert(filling->decoded.end(), begin, end);
    filling->text = filling->decoded.data();
    filling->size = filling->decoded.size();
    index_lines(*filling, offset);
    bytes_read_ += size;
  }
  std::fclose(list);
  if (!filling->decoded.empty()) publish(std::move(filling));
  finish_loading();
}

void search_session::finish_loading() {
  {
    std::lock_guard<std::mutex> lock(chunks_mutex_);
    loaded_ = true;
  }
  chunks_grew_.notify_all();
}

void search_session::publish(std::unique_ptr<chunk> done) {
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
  auto next = std::make_shared<job>(query, encoding_);
  if (previous_ && query.find(previous_->query) != std::string::npos) {
    // Every match of the query is a match of the previous one: check only
    // those, in the chunks the previous search finished.
    const job& base = *previous_;
    const std::size_t run = finished_run(base.results);
    const std::size_t covered = base.first_chunk + (run - base.narrowing());
    std::uint64_t base_found = 0;
    for (std::size_t t = 0; t < run; ++t) base_found += base.results[t]->size();
    const chunk* last = covered > 0 ? chunk_at(covered - 1) : nullptr;
    const std::uint64_t covered_entries =
        last != nullptr ? last->first_entry + last->starts.size() : 0;
    if (covered > 0 && base_found * narrowing_share <= covered_entries) {
      for (std::size_t t = 0; t < run; ++t) {
        const std::size_t found = base.results[t]->size();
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
    run_task(*current, task, *result);
    if (current->cancelled) return;  // a cut-short answer is never taken as one
    result->done.store(true);
  }
}

void search_session::run_task(job& current, std::size_t task, task_result& result) {
  std::vector<std::uint32_t>& found = result.found;
  if (task < current.narrowing()) {
    const job::slice& slice = current.slices[task];
    const task_result& previous = *current.base->results[slice.task];
    const chunk* holder = nullptr;
    for (std::size_t i = slice.begin; i < slice.end; ++i) {
      if ((i & 0xfff) == 0 && current.cancelled.load(std::memory_order_relaxed)) return;
      const std::uint32_t number = previous.at(i);
      if (holder == nullptr || number - holder->first_entry >= holder->starts.size()) {
        holder = chunk_of(number);
      }
      const std::uint32_t index = number - holder->first_entry;
      if ((holder->kinds[index] & current.kinds) != current.kinds) continue;
      const char* name_end;
      const char* name = holder->name_of(index, &name_end);
      if (current.found_in(name, name_end)) found.push_back(number);
    }
    return;
  }
  const chunk& scanned = *chunk_at(current.first_chunk + (task - current.narrowing()));
  const std::uint32_t count = static_cast<std::uint32_t>(scanned.starts.size());
  if (current.empty()) {
    result.every_from = scanned.first_entry;
    result.every_count = count;
    return;
  }
  if (current.one_letter) {
    // The kinds of each name answer alone, but for names with bytes above
    // 0x7F, which hold every kind: those are taken apart and compared.
    found.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t kinds = scanned.kinds[i];
      if ((kinds & current.kinds) == 0) continue;
      if (kinds == every_kind) {
        const char* name_end;
        const char* name = scanned.name_of(i, &name_end);
        if (!current.found_in(name, name_end)) continue;
      }
      found.push_back(scanned.first_entry + i);
    }
    return;
  }
  const char* names = scanned.names.get();
  const char* names_end = names + scanned.names_size;
  const std::vector<std::uint32_t>& name_starts = scanned.name_starts;
  // Room for every entry: pages that are not written never take memory,
  // and a dense answer is never copied as it grows.
  found.reserve(count);
  std::uint32_t index = 0;  // the next name to look at
  int consecutive_hits = 0;
  job::candidates candidates(current, names_end);
  const auto check_name = [&] {
    const char* name_end;
    const char* name = scanned.name_of(index, &name_end);
    if ((scanned.kinds[index] & current.kinds) == current.kinds &&
        current.found_in(name, name_end)) {
      found.push_back(scanned.first_entry + index);
    }
    ++index;
  };
  while (index < count && !current.cancelled.load(std::memory_order_relaxed)) {
    if (consecutive_hits == dense_hits) {
      // Where nearly every name holds a candidate, the scan for one only
      // adds work: the next names are checked one by one, then the scan
      // is tried again.
      for (int i = 0; i < dense_run && index < count; ++i) check_name();
      consecutive_hits = 0;
      continue;
    }
    const char* candidate = candidates.next(names + name_starts[index]);
    if (candidate == nullptr) break;
    // The name that holds the candidate: the last that starts at or before it.
    const auto offset = static_cast<std::uint32_t>(candidate - names);
    const auto holder = static_cast<std::uint32_t>(
        std::upper_bound(name_starts.begin() + index, name_starts.end(), offset) -
        name_starts.begin() - 1);
    consecutive_hits = holder == index ? consecutive_hits + 1 : 0;
    index = holder;
    check_name();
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
  const char* text = holder.text;
  const char* text_end = text + holder.size;
  const char* line = text + holder.starts[entry_number - holder.first_entry];
  const toolkit::arranged_line parts = toolkit::take_line_apart(line, text_end).parts;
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
  for (std::size_t t = 0; t < run; ++t) now.found += current_->results[t]->size();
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
    const task_result& found = *current_->results[t];
    if (skip >= found.size()) {
      skip -= found.size();
      continue;
    }
    const std::size_t take = std::min(found.size() - skip, count - numbers.size());
    for (std::size_t i = skip; i < skip + take; ++i) numbers.push_back(found.at(i));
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
    for (std::size_t i = 0; i < result->size(); ++i) {
      const std::uint32_t number = result->at(i);
      if (holder == nullptr || number - holder->first_entry >= holder->starts.size()) {
        holder = chunk_of(number);
      }
      take(entry_at(*holder, number));
    }
  }
}

}  // namespace finder
