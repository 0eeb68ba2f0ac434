// The lister's readers: folders waiting to be read, taken by reader loops
// that run on an engine::thread_pool, while the writer waits for the folder
// it writes next. Private to the walk (tree_list.cpp).
#ifndef ENGINE_SRC_FOLDER_POOL_H_
#define ENGINE_SRC_FOLDER_POOL_H_

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/folder_reader.h"
#include "engine/thread_pool.h"

namespace engine {

// One folder of the walk: read by a reader, written and freed by the writer.
struct folder_node {
  folder_place place;
  std::string written;
  std::string native;  // its full native path, kept only for a walk with a cache
  volume_id parent_volume = 0;
  std::uint64_t line = 0;  // its own line in the lists, below a root
  // Set by the reader that read it, before `done`.
  folder_status status = folder_status::read;
  folder_listing listing;                                // sorted
  std::vector<std::unique_ptr<folder_node>> subfolders;  // to enter, in order
  bool taken = false;                                    // by a reader, to be read
  bool done = false;
};

// Reads one folder into its node, with `scratch` to read into first.
using node_reading = std::function<void(folder_node* node, folder_listing* scratch)>;

// The folders waiting to be read, and the reader loops reading them. The
// most recently found folder is read first, so reading keeps close to the
// order of writing and few read folders wait to be written. Far ahead of the
// writer, readers read only the folder the writer waits for.
class folder_pool {
 public:
  // Runs up to `readers` reader loops on a thread pool started through
  // `start`; as many as the system gives threads, none at worst, and the
  // writer then reads each folder itself.
  folder_pool(unsigned readers, const thread_starter& start, node_reading read);
  folder_pool(const folder_pool&) = delete;
  folder_pool& operator=(const folder_pool&) = delete;
  ~folder_pool();

  void add(folder_node* node);

  // Waits up to `timeout` for `node` to be read; true once it is. Without
  // readers, reads it on the calling thread.
  bool wait_read(folder_node* node, std::chrono::milliseconds timeout);

  // The writer is done with a read folder: one fewer waits to be written.
  void written();

  std::string current_folder();

 private:
  bool read_here(folder_node* node);
  void read_loop();
  bool may_resume() const;
  bool awaited_is_pending() const;
  folder_node* take_next();

  node_reading read_;
  std::mutex mutex_;
  std::condition_variable waiting_;   // for readers: folders to read, or the end
  std::condition_variable was_read_;  // for the writer: a folder was read
  std::vector<folder_node*> pending_;
  std::string current_;
  folder_node* awaited_ = nullptr;  // the folder the writer waits for
  int idle_readers_ = 0;            // readers waiting for folders
  int held_back_ = 0;               // readers waiting for the writer to catch up
  int unwritten_ = 0;               // folders taken to be read, not yet written
  bool stopping_ = false;
  folder_listing scratch_;  // the calling thread's, when it reads
  // Last, so that its threads end before the rest goes.
  thread_pool threads_;
};

}  // namespace engine

#endif  // ENGINE_SRC_FOLDER_POOL_H_
