// The arranged list read into the finder's own memory in the background:
// the file read in chunks of whole lines on one thread of the pool, each
// chunk indexed on another, and the indexed chunks published in list order
// for the searches to read. The list is read only in part where memory runs
// out, a line is too long or a read fails; the loader tells why. The details
// file beside the list is read meanwhile, and kept once the list is loaded
// when it describes the list as read.
#ifndef FINDER_LIST_LOADER_H_
#define FINDER_LIST_LOADER_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/details_file.h"
#include "engine/entry_details.h"
#include "engine/thread_pool.h"
#include "list_chunk.h"
#include "list_file.h"
#include "list_read.h"
#include "toolkit/lines.h"

namespace finder {

class list_loader {
 public:
  // Reads through `read`, on the threads of `pool`, and calls `progressed`
  // on a thread of the pool (or the caller of start()) each time chunks are
  // published (`grew`) or the loading ends.
  list_loader(engine::thread_pool& pool, list_read read, std::function<void(bool grew)> progressed);
  list_loader(const list_loader&) = delete;
  list_loader& operator=(const list_loader&) = delete;

  // Starts reading the list file `path`; its encoding is known when this
  // returns. False when the file cannot be opened: the list is then empty,
  // and loaded. From the session's thread, on a loader that holds no list.
  bool start(const std::string& path);

  // Stops reading and indexing soon, for the list to be dropped: any thread.
  void begin_closing() { closing_ = true; }

  // Drops the list, once the pool has run every task it was handed: the
  // loader holds no list again. From the session's thread.
  void clear();

  // True when the file on disk no longer is the one read (see file_stamp).
  bool changed_on_disk() const { return !(stamp_of(path_) == stamp_); }
  // The file as it was when start() opened it.
  const file_stamp& stamp() const { return stamp_; }
  // Its size and write time then, as the system tells them (file_details.h).
  const engine::entry_details& listed() const { return listed_; }

  toolkit::text_encoding encoding() const { return encoding_; }

  // The list as published so far; any thread.
  std::size_t published() const { return published_count_.load(); }
  const chunk* chunk_at(std::size_t index) const {
    std::lock_guard<std::mutex> lock(published_mutex_);
    return published_chunks_[index].get();
  }
  std::uint64_t entries() const { return entries_.load(); }
  std::uint64_t bytes_read() const { return bytes_read_.load(); }

  // True once the whole list is published, or as much of it as could be,
  // and its details are kept or refused.
  bool loaded() const { return loaded_.load(); }

  // True once loaded() when the details file describes the list as read:
  // each chunk then holds its entries' details. Any thread.
  bool has_details() const { return details_kept_.load(); }
  // Why the list has no details, once loaded(); empty while it has.
  std::string details_missing() const;

  // Why the list was read only in part; empty when it was not.
  std::string stopped_reading() const;

 private:
  // A chunk read, waiting for its index to be published.
  struct loading_chunk {
    std::unique_ptr<chunk> held;  // null once published or given up
    bool indexed = false;         // or given up for want of memory
  };

  void read_list(list_text_reader& reader);
  void read_details();
  std::pair<std::size_t, std::size_t> chunks_to_copy();
  void copy_details(std::size_t number);
  void keep_details();
  const char* read_chunks_of(list_text_reader& reader);
  void index_chunk(std::size_t number);
  void publish_indexed();
  void give_back_unpublished();
  void note_stopped_reading(const char* why);
  void stop_reading(const char* why);

  engine::thread_pool& pool_;
  list_read read_bytes_;
  std::function<void(bool grew)> progressed_;
  std::string path_;
  file_stamp stamp_;  // of the file when it was opened
  engine::entry_details listed_;
  toolkit::text_encoding encoding_ = toolkit::text_encoding::bytes;

  // The chunks read, in list order, as the reader reads and the pool
  // indexes them; those indexed are published in order, up to the first
  // that memory ran out for.
  std::mutex loading_mutex_;
  std::vector<loading_chunk> loading_chunks_;
  std::size_t next_to_publish_ = 0;
  std::size_t publish_limit_ = SIZE_MAX;  // the first chunk memory ran out for
  bool reading_done_ = false;
  std::uint64_t entries_published_ = 0;
  std::uint64_t lines_published_ = 0;
  bool details_read_ = false;                      // the details file read, or found of no use
  std::unique_ptr<engine::details_file> details_;  // as read, until the chunks have them
  // The details copied to the chunks, each by a task of the pool, as they
  // are published once the file is read: the list is loaded once the last
  // is done. Under loading_mutex_ but copy_failed_.
  std::size_t copies_handed_ = 0;   // the chunks before it are handed to one
  std::size_t copies_running_ = 0;  // handed and not done
  std::atomic<bool> copy_failed_{false};
  std::atomic<bool> details_kept_{false};

  mutable std::mutex published_mutex_;
  std::vector<std::unique_ptr<chunk>> published_chunks_;
  const char* stopped_reading_ = nullptr;  // one of the notes, under published_mutex_
  std::atomic<std::size_t> published_count_{0};
  std::atomic<std::uint64_t> entries_{0};
  std::atomic<std::uint64_t> bytes_read_{0};
  std::atomic<bool> loaded_{false};
  std::atomic<bool> closing_{false};
};

}  // namespace finder

#endif  // FINDER_LIST_LOADER_H_
