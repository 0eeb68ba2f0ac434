#include "folder_pool.h"

#include <algorithm>
#include <utility>

namespace engine {
namespace {

// How many read folders may wait to be written before the readers hold back:
// enough to keep every reader busy, few enough that memory stays small when
// reading runs ahead of writing.
constexpr int read_ahead_limit = 1024;
// Readers held back read on freely once fewer than this wait.
constexpr int read_ahead_resume = read_ahead_limit / 2;

}  // namespace

folder_pool::folder_pool(unsigned readers, const thread_starter& start, node_reading read)
    : read_(std::move(read)), threads_(readers, start) {
  // Each thread the pool got runs one reader loop until the pool stops.
  for (unsigned i = 0; i < threads_.threads(); ++i) threads_.submit([this] { read_loop(); });
}

folder_pool::~folder_pool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  waiting_.notify_all();
}

void folder_pool::add(folder_node* node) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back(node);
  }
  waiting_.notify_one();
}

bool folder_pool::wait_read(folder_node* node, std::chrono::milliseconds timeout) {
  if (threads_.threads() == 0) return read_here(node);
  std::unique_lock<std::mutex> lock(mutex_);
  if (node->done) return true;
  awaited_ = node;
  // Readers held back go on to read it; no idle reader sleeps through work.
  if ((held_back_ > 0 && !node->taken) || (idle_readers_ > 0 && !pending_.empty())) {
    waiting_.notify_all();
  }
  const bool read = was_read_.wait_for(lock, timeout, [node] { return node->done; });
  awaited_ = nullptr;
  return read;
}

void folder_pool::written() {
  if (threads_.threads() == 0) return;
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    --unwritten_;
    wake = held_back_ > 0 && may_resume();
  }
  if (wake) waiting_.notify_all();
}

std::string folder_pool::current_folder() {
  std::lock_guard<std::mutex> lock(mutex_);
  return current_;
}

bool folder_pool::read_here(folder_node* node) {
  if (!node->done) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      current_ = node->written;
    }
    read_(node, &scratch_);
    node->done = true;
  }
  return true;
}

void folder_pool::read_loop() {
  folder_listing scratch;
  for (;;) {
    folder_node* node = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ++idle_readers_;
      waiting_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
      --idle_readers_;
      if (unwritten_ >= read_ahead_limit) {
        ++held_back_;
        waiting_.wait(lock, [this] { return stopping_ || may_resume() || awaited_is_pending(); });
        --held_back_;
      }
      if (stopping_) return;
      node = take_next();
      if (node == nullptr) continue;
      current_ = node->written;
    }
    read_(node, &scratch);
    // Waking a thread costs a system call: only those that wait are woken.
    bool wake_writer = false;
    int wake_readers = 0;
    bool wake_all = false;  // a held-back reader may take a wake-up meant for an idle one
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto it = node->subfolders.rbegin(); it != node->subfolders.rend(); ++it) {
        pending_.push_back(it->get());
      }
      node->done = true;
      wake_writer = awaited_ == node;
      wake_readers = std::min(idle_readers_, static_cast<int>(node->subfolders.size()));
      wake_all = wake_readers > 0 && held_back_ > 0;
    }
    if (wake_writer) was_read_.notify_one();
    if (wake_all) {
      waiting_.notify_all();
    } else {
      for (int i = 0; i < wake_readers; ++i) waiting_.notify_one();
    }
  }
}

// Whether readers held back may read on freely: their wait and the wake-up
// in written() go by this one rule.
bool folder_pool::may_resume() const { return unwritten_ < read_ahead_resume; }

bool folder_pool::awaited_is_pending() const { return awaited_ != nullptr && !awaited_->taken; }

// The next folder to read, taken from the pending ones: the last found, or
// the one the writer waits for when reading is far ahead. Null when none.
folder_node* folder_pool::take_next() {
  auto at = pending_.end();
  if (unwritten_ >= read_ahead_resume && awaited_is_pending()) {
    at = std::find(pending_.begin(), pending_.end(), awaited_);
  } else if (!pending_.empty()) {
    at = pending_.end() - 1;
  }
  if (at == pending_.end()) return nullptr;
  folder_node* node = *at;
  pending_.erase(at);
  node->taken = true;
  ++unwritten_;
  return node;
}

}  // namespace engine
