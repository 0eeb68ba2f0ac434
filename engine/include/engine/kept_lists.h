// The lists a keeper (`lister --watch`) keeps in step with the disk: every
// folder below the roots held in memory, each watched, the folders that
// changed read again and compared, and the lists written anew from memory
// as a fresh walk would write them.
#ifndef ENGINE_KEPT_LISTS_H_
#define ENGINE_KEPT_LISTS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/change_log.h"
#include "engine/folder_cache.h"
#include "engine/folder_watch.h"
#include "engine/tree_list.h"

namespace engine {

class kept_lists {
 public:
  // Keeps the lists `request` describes (its roots, paths and walk), with
  // `watch` to learn of changes. `watch` outlives this.
  kept_lists(const list_request& request, folder_watch* watch);

  // The first listing, from the disk (as a plain run writes it), then a
  // watch on every folder listed (or on each root, where the watcher
  // watches subtrees).
  list_outcome start();

  // Reads again every folder written to since the first listing began (its
  // last write time asked of each, with some slack for the clock): what
  // changed in a folder after it was read and before it was watched.
  // Returns what changed, as apply() does.
  std::vector<logged_change> catch_up(std::vector<std::string>* notes);

  // Applies what a wait brought: reads each changed folder again (its own
  // entries; a new folder with all below it, watched first; a folder whose
  // events were lost with all below it) and returns what changed, in order,
  // as the change log takes it. Lines for the user (events lost, a root
  // gone) are added to *notes.
  std::vector<logged_change> apply(const folder_changes& changes, std::vector<std::string>* notes);

  // Reads again the folders that could not be watched; what changed.
  std::vector<logged_change> recheck_unwatched(std::vector<std::string>* notes);

  // Writes the lists anew from memory, of the roots that still exist, after
  // reading the lists' own folder again when it lies below a root. Calls
  // `meanwhile` (when given) about ten times a second as it goes, on the
  // calling thread: for taking the changes that come meanwhile, to apply
  // them afterwards.
  list_outcome rewrite(const std::function<void()>& meanwhile = nullptr);

  // Written paths of the folders that are read again at an interval instead
  // of watched.
  const std::vector<std::string>& unwatched() const { return unwatched_written_; }

  // The entries held: what the lists hold.
  std::uint64_t entries() const;

 private:
  struct folder_diff;

  void watch_all();
  void watch_folder(const std::string& native);
  void refresh(const std::string& native, bool with_subtree, std::vector<logged_change>* log,
               std::vector<std::string>* notes);
  void log_entry(const std::string& folder_written, const folder_entry& entry,
                 const folder_listing& listing, bool added, std::vector<logged_change>* log) const;
  void drop_subtree(const std::string& native, std::vector<logged_change>* log);
  void add_subtree(const std::string& native, const std::string& written, volume_id parent_volume,
                   std::vector<logged_change>* log);
  bool is_root(const std::string& native) const;
  void root_gone(const std::string& native, std::vector<logged_change>* log,
                 std::vector<std::string>* notes);
  void update_own_details(const std::string& native);
  bool own_file(const std::string& folder, const char* name, std::size_t size) const;

  list_request request_;
  std::int64_t started_ = 0;  // when the first listing began, in ticks
  folder_watch* watch_;
  folder_cache cache_;
  std::vector<bool> root_gone_;
  std::string lists_folder_;  // its native path when below a root, else empty
  std::unordered_set<std::string> own_names_;
  std::vector<std::string> unwatched_;  // native
  std::vector<std::string> unwatched_written_;
};

}  // namespace engine

#endif  // ENGINE_KEPT_LISTS_H_
