// Folders kept in memory between walks: what `lister --watch` knows of the
// disk. A walk given a cache (list_request::cache) takes each folder it
// holds from it instead of reading it, and tells it each folder it did read,
// so that a walk over a full cache writes the very lists a walk of the disk
// would, without reading a folder.
#ifndef ENGINE_FOLDER_CACHE_H_
#define ENGINE_FOLDER_CACHE_H_

#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/folder_reader.h"

namespace engine {

// One folder as a walk found it.
struct cached_folder {
  folder_status status = folder_status::read;
  volume_id volume = 0;         // its own
  volume_id parent_volume = 0;  // its parent's (0 for a root)
  std::string written;          // the written path of the folder
  folder_listing listing;       // in listing order, the lists' own files left out
};

// The native path of the entry `name` (the system's name) of the folder at
// `folder` (native): joined by '/' on Linux, '\' on Windows.
std::string native_child(const std::string& folder, const char* name, std::size_t size);

// Reads the folder at the native path `native` as the walk does (its
// entries in listing order; a mount point below `parent_volume` read
// empty), following no link below it. For reading one folder again.
folder_status read_listing(const std::string& native, volume_id parent_volume,
                           folder_listing* listing, volume_id* volume);

// Folders by native path. Walks call find and keep from their reader
// threads; the rest is for one thread while no walk runs.
class folder_cache {
 public:
  // Copies the folder at `native` into *folder; false when not held.
  bool find(const std::string& native, cached_folder* folder) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = folders_.find(native);
    if (found == folders_.end()) return false;
    *folder = found->second;
    return true;
  }

  void keep(const std::string& native, cached_folder folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    folders_[native] = std::move(folder);
  }

  std::unordered_map<std::string, cached_folder>& folders() { return folders_; }
  const std::unordered_map<std::string, cached_folder>& folders() const { return folders_; }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, cached_folder> folders_;
};

}  // namespace engine

#endif  // ENGINE_FOLDER_CACHE_H_
