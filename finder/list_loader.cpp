#include "list_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "engine/file_details.h"
#include "hand_over.h"
#include "toolkit/detail/byte_scan.h"

namespace finder {
namespace {

// The text of the list is held in chunks of whole lines, each searched by one
// task: small at first so that the first screen comes at once, larger later.
constexpr std::size_t first_chunk_size = std::size_t{1} << 18;
constexpr std::size_t largest_chunk_size = std::size_t{1} << 24;

// A chunk's offsets are 32-bit: a chunk never holds more bytes than this. Only
// a single line longer than it could ask for more; the list is read up to it.
constexpr std::uint64_t chunk_size_limit = std::numeric_limits<std::uint32_t>::max();

// What the count line says when the list was read only in part.
constexpr char open_failed_note[] = "The list could not be opened.";
constexpr char long_line_note[] = "A line longer than 4 GiB: the list is read up to it.";
constexpr char read_failed_note[] = "The list could not be read whole.";
constexpr char list_memory_note[] = "The list is read up to where memory ran out.";

}  // namespace

list_loader::list_loader(engine::thread_pool& pool, list_read read,
                         std::function<void(bool grew)> progressed)
    : pool_(pool), read_bytes_(std::move(read)), progressed_(std::move(progressed)) {}

bool list_loader::start(const std::string& path) {
  path_ = path;
  stamp_ = stamp_of(path_);
  listed_ = engine::file_details(path_.c_str());
  std::FILE* file = toolkit::open_list_file(path_.c_str());
  details_ = std::make_unique<engine::details_file>();
  if (file == nullptr) {
    // An empty list, until the file is there again and read.
    note_stopped_reading(open_failed_note);
    details_read_ = true;
    loaded_ = true;
    progressed_(false);
    return false;
  }
  auto reader = std::make_shared<list_text_reader>(file, read_bytes_);
  encoding_ = reader->encoding();
  hand_over(pool_, [this, reader] { read_list(*reader); });
  hand_over(pool_, [this] { read_details(); });
  return true;
}

// The details file beside the list, read whole while the list is read.
void list_loader::read_details() {
  if (!closing_) {
    try {
      details_->open(engine::details_path_for(path_).c_str(), path_.c_str());
    } catch (const std::bad_alloc&) {
      // Not read: the details stay unavailable, as they began.
    }
  }
  {
    std::lock_guard<std::mutex> lock(loading_mutex_);
    details_read_ = true;
  }
  publish_indexed();
}

// The published chunks not yet handed to a task that copies their details
// to them, once the details file is read: from then on each chunk takes its
// details as it is published, while the list is still read. Under
// loading_mutex_ (under which alone the published chunks change).
std::pair<std::size_t, std::size_t> list_loader::chunks_to_copy() {
  if (!details_read_ || !details_->available() || closing_) return {0, 0};
  const std::size_t from = copies_handed_;
  copies_handed_ = published_chunks_.size();
  copies_running_ += copies_handed_ - from;
  return {from, copies_handed_};
}

void list_loader::copy_details(std::size_t number) {
  chunk* held;
  {
    std::lock_guard<std::mutex> lock(published_mutex_);
    held = published_chunks_[number].get();
  }
  if (!copy_failed_ && !closing_) {
    try {
      held->take_details(*details_);
    } catch (const std::bad_alloc&) {
      copy_failed_ = true;
    }
  }
  {
    std::lock_guard<std::mutex> lock(loading_mutex_);
    --copies_running_;
  }
  publish_indexed();  // the last copy may end the loading
}

// The list is read whole and every copy done: the details are the chunks'
// when they describe the list as read and memory held them all, else
// nobody's; the entries' lines are let go. Under loading_mutex_.
void list_loader::keep_details() {
  bool fits = false;
  try {
    fits = details_->check_line_count(lines_published_);
  } catch (const std::bad_alloc&) {
    // Refused, without room to say why.
  }
  const bool kept = fits && !copy_failed_ && !closing_;
  for (const std::unique_ptr<chunk>& held : published_chunks_) {
    std::vector<std::uint32_t>().swap(held->entry_lines);
    if (!kept) held->details.reset();
  }
  if (kept) details_.reset();
  details_kept_ = kept;
}

std::string list_loader::details_missing() const {
  if (details_kept_.load() || !loaded_.load()) return std::string();
  const std::string& reason = details_->reason();
  return reason.empty() ? "there was no memory to hold them" : reason;
}

void list_loader::clear() {
  loading_chunks_.clear();
  next_to_publish_ = 0;
  publish_limit_ = SIZE_MAX;
  reading_done_ = false;
  entries_published_ = 0;
  lines_published_ = 0;
  details_read_ = false;
  details_kept_ = false;
  copies_handed_ = 0;
  copies_running_ = 0;
  copy_failed_ = false;
  details_.reset();
  {
    std::lock_guard<std::mutex> lock(published_mutex_);
    published_chunks_.clear();
    stopped_reading_ = nullptr;
  }
  published_count_ = 0;
  entries_ = 0;
  bytes_read_ = 0;
  loaded_ = false;
  closing_ = false;
}

std::string list_loader::stopped_reading() const {
  std::lock_guard<std::mutex> lock(published_mutex_);
  return stopped_reading_ != nullptr ? stopped_reading_ : "";
}

// The list is read up to where memory ran out, as far as it was indexed.
void list_loader::read_list(list_text_reader& reader) {
  const char* why;
  try {
    why = read_chunks_of(reader);
  } catch (const std::bad_alloc&) {
    why = list_memory_note;
  }
  stop_reading(why);
}

// Reads the list into chunks, each handed to the pool to be indexed. Returns
// why it stopped before the list's end; null when it did not.
const char* list_loader::read_chunks_of(list_text_reader& reader) {
  std::size_t chunk_size = first_chunk_size;
  std::vector<char> carried;    // the start of a line the last chunk did not end
  std::uint64_t file_read = 0;  // bytes the reader gave, to tell what is left
  for (std::size_t number = 0; !closing_; ++number) {
    auto filling = std::make_unique<chunk>();
    std::size_t capacity = std::max(chunk_size, 2 * carried.size());
    const std::uint64_t left = stamp_.size > file_read ? stamp_.size - file_read : 0;
    filling->text = take_list_memory(
        capacity,
        carried.size() + static_cast<std::size_t>(std::min<std::uint64_t>(left, capacity)));
    if (!carried.empty()) std::memcpy(filling->text.get(), carried.data(), carried.size());
    std::size_t size = carried.size();
    bool at_end = false;
    const char* last_feed = nullptr;
    for (;;) {
      const std::size_t got = reader.read(filling->text.get() + size, capacity - size);
      file_read += got;
      at_end = got < capacity - size;
      last_feed = toolkit::find_last_byte(filling->text.get() + size,
                                          filling->text.get() + size + got, '\n');
      size += got;
      if (last_feed != nullptr || at_end) break;
      // One line fills the chunk: it grows until the line ends.
      if (capacity >= chunk_size_limit) return long_line_note;
      const std::size_t grown = static_cast<std::size_t>(
          std::min<std::uint64_t>(2 * std::uint64_t{capacity}, chunk_size_limit));
      list_memory larger = take_list_memory(grown, grown);
      std::memcpy(larger.get(), filling->text.get(), size);
      filling->text = std::move(larger);
      capacity = grown;
    }
    const std::size_t lines_size =
        last_feed != nullptr ? static_cast<std::size_t>(last_feed + 1 - filling->text.get()) : 0;
    // At the end, a last line without its line feed is the list's own only
    // while the file is as it was opened and read whole: a list cut shorter
    // as it was read (the arranger empties and refills it in place), or a
    // read that failed, may end inside a line.
    const bool cut_line =
        at_end && lines_size < size && (reader.failed() || !(stamp_of(path_) == stamp_));
    const std::size_t text_size = at_end && !cut_line ? size : lines_size;
    carried.assign(filling->text.get() + text_size, filling->text.get() + size);
    if (text_size == 0) break;
    filling->size = text_size;
    {
      std::lock_guard<std::mutex> lock(loading_mutex_);
      if (publish_limit_ != SIZE_MAX) return list_memory_note;  // an index ran out of it
      loading_chunks_.push_back({std::move(filling), false});
    }
    hand_over(pool_, [this, number] { index_chunk(number); });
    if (at_end) break;
    chunk_size = std::min(chunk_size * 2, largest_chunk_size);
  }
  return reader.failed() ? read_failed_note : nullptr;
}

void list_loader::index_chunk(std::size_t number) {
  chunk* filling;
  {
    std::lock_guard<std::mutex> lock(loading_mutex_);
    filling = number < publish_limit_ ? loading_chunks_[number].held.get() : nullptr;
  }
  bool memory_ran_out = false;
  if (filling != nullptr && !closing_) {
    try {
      index_lines(*filling);
    } catch (const std::bad_alloc&) {
      memory_ran_out = true;
    }
  }
  {
    std::lock_guard<std::mutex> lock(loading_mutex_);
    loading_chunks_[number].indexed = true;
    if (memory_ran_out) publish_limit_ = std::min(publish_limit_, number);
  }
  if (memory_ran_out) note_stopped_reading(list_memory_note);
  publish_indexed();
}

// Publishes, in list order, the chunks indexed so far; then the loading is
// over once the reader has read the last, or memory ran out for one.
void list_loader::publish_indexed() {
  bool grew = false;
  bool finished = false;
  bool memory_ran_out = false;
  std::pair<std::size_t, std::size_t> copies;  // chunks to take their details
  {
    std::lock_guard<std::mutex> loading(loading_mutex_);
    while (next_to_publish_ < std::min(loading_chunks_.size(), publish_limit_) &&
           loading_chunks_[next_to_publish_].indexed) {
      chunk& done = *loading_chunks_[next_to_publish_].held;
      done.first_entry = entries_published_;
      done.first_line = lines_published_;
      done.number = next_to_publish_;
      {
        std::lock_guard<std::mutex> lock(published_mutex_);
        try {
          published_chunks_.push_back(std::move(loading_chunks_[next_to_publish_].held));
        } catch (const std::bad_alloc&) {
          publish_limit_ = next_to_publish_;  // the chunk stays where it was, unpublished
          memory_ran_out = true;
          break;
        }
        published_count_ = published_chunks_.size();
        entries_ += done.count();
        bytes_read_ += done.size;
      }
      entries_published_ += done.count();
      lines_published_ += done.line_count;
      ++next_to_publish_;
      grew = true;
    }
    if (publish_limit_ != SIZE_MAX) give_back_unpublished();
    copies = chunks_to_copy();
    if (reading_done_ && details_read_ && copies_running_ == 0 &&
        next_to_publish_ == std::min(loading_chunks_.size(), publish_limit_) && !loaded_) {
      // The details count only for the list as read, line for line.
      keep_details();
      loaded_ = true;
      finished = true;
    }
  }
  if (memory_ran_out) note_stopped_reading(list_memory_note);
  for (std::size_t number = copies.first; number < copies.second; ++number) {
    hand_over(pool_, [this, number] { copy_details(number); });
  }
  if (grew || finished) progressed_(grew);
}

// The memory of the chunks past the publish limit that no index task holds:
// they are never published. Under loading_mutex_.
void list_loader::give_back_unpublished() {
  for (std::size_t number = publish_limit_; number < loading_chunks_.size(); ++number) {
    if (loading_chunks_[number].indexed) loading_chunks_[number].held.reset();
  }
}

// Keeps the first reason the list was read only in part.
void list_loader::note_stopped_reading(const char* why) {
  std::lock_guard<std::mutex> lock(published_mutex_);
  if (stopped_reading_ == nullptr) stopped_reading_ = why;
}

void list_loader::stop_reading(const char* why) {
  if (why != nullptr) note_stopped_reading(why);
  {
    std::lock_guard<std::mutex> lock(loading_mutex_);
    reading_done_ = true;
  }
  publish_indexed();
}

}  // namespace finder
