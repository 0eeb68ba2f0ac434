// Folders kept in memory between walks: what `lister --watch` knows of the
// disk. A walk given a cache (list_request::cache) takes each folder it
// holds from it instead of reading it, and tells it each folder it did read,
// so that a walk over a full cache writes the very lists a walk of the disk
// would, without reading a folder.
//
// Held compactly, as a million entries must fit in little memory: each
// folder by a small number, with its parent's number and its own name
// rather than its paths, its entries' names in one block.
#ifndef ENGINE_FOLDER_CACHE_H_
#define ENGINE_FOLDER_CACHE_H_

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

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

// Folders by native path, each with a number it keeps while it is held.
// Walks call find and keep from their reader threads; the rest is for one
// thread while no walk runs.
class folder_cache {
 public:
  using number = std::uint32_t;
  static constexpr number none = 0xFFFFFFFFu;

  // Copies the folder at `native` into *folder; false when not held.
  bool find(const std::string& native, cached_folder* folder) const;

  // Holds `folder` as the folder at `native`, under the number it has when
  // held already.
  void keep(const std::string& native, const cached_folder& folder);

  // The number of the folder at `native`; none when not held.
  number number_of(const std::string& native) const;

  // Whether a folder is held under `held`.
  bool holds(number held) const { return held < folders_.size() && folders_[held].held; }

  // The folder held under `held` (holds(held) true): copied into *folder,
  // its paths.
  void get(number held, cached_folder* folder) const;
  std::string native_of(number held) const;
  std::string written_of(number held) const;
  folder_status status_of(number held) const { return folders_[held].status; }

  // Lets go of the folder at `native`; its subfolders are let go of before it.
  void erase(const std::string& native);

  // Every number held, in no order.
  std::vector<number> numbers() const;

  // The entries of every folder held.
  std::uint64_t entries() const;

 private:
  // One entry, in 24 bytes; its names in its folder's block.
  struct entry {
    std::int64_t write_time;
    std::uint64_t size : 60;
    std::uint64_t known : 1;
    std::uint64_t details_folder : 1;
    std::uint64_t is_folder : 1;
    std::uint64_t enter : 1;
    std::uint32_t name_at;  // after the folder's own names
    std::uint16_t name_size;
    std::uint16_t native_size;  // 0: the system's name is the written one, else it follows it
  };

  struct folder {
    number parent = none;  // none: a folder held by its whole paths
    bool held = false;
    folder_status status = folder_status::read;
    // At the start of `names`: its written name and its system's name (its
    // whole paths when it has no parent); the latter left out when the same.
    std::uint16_t own_size = 0;
    std::uint16_t own_native_size = 0;
    volume_id volume = 0;
    volume_id parent_volume = 0;
    std::string names;
    std::vector<entry> entries;
  };

  // A listing's entries and their names, as held.
  struct block {
    std::string names;
    std::vector<entry> entries;
  };

  // Whether the folder held under `held` has the native (written) path `path`.
  bool is_at(number held, const char* path, std::size_t size) const;
  bool is_written_at(number held, const char* path, std::size_t size) const;
  number find_number(const std::string& native) const;
  number new_number();
  static block encode(const folder_listing& listing);
  void hold(number at, const std::string& native, const cached_folder& kept, block encoded);
  void copy_out(const folder& held, cached_folder* out) const;
  std::string own_native(const folder& held) const;

  mutable std::mutex mutex_;
  std::deque<folder> folders_;  // grows without moving, by a little at a time
  std::vector<number> free_;
  std::unordered_multimap<std::size_t, number> by_path_;  // the hash of its native path
};

}  // namespace engine

#endif  // ENGINE_FOLDER_CACHE_H_
