// The keeper's memory of the disk: folders read again when they change,
// compared with what was held, the differences logged; the lists written
// from memory by the walk itself.
#include "engine/kept_lists.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/arrange.h"
#include "engine/block_copy.h"
#include "engine/details_file.h"
#include "engine/file_details.h"
#include "engine/list_lock.h"
#include "engine/list_pair.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr char native_separator = '\\';
// Native paths are UTF-8 here, while a plain fs::path would read the bytes in the system's code
// page.
fs::path path_of(const std::string& native) { return fs::u8path(native); }
#else
constexpr char native_separator = '/';
fs::path path_of(const std::string& native) { return fs::path(native); }
#endif

// As the walk leaves them out: a line break would split the name's line.
bool unwritable_name(const char* name, std::size_t size) {
  // A carriage return matters only as the last character, where it would join the line's end:
  // "a\rb" can be written, "a\r" cannot.
  return std::memchr(name, '\n', size) != nullptr || (size > 0 && name[size - 1] == '\r');
}

// Not ended by a zero: the names stand one behind the other, so the pointer is only of use
// together with entry.name_size.
const char* written_name(const folder_listing& listing, const folder_entry& entry) {
  return listing.names.data() + entry.name_at;
}

std::string native_name(const folder_listing& listing, const folder_entry& entry) {
  return std::string(listing.names.data() + entry.native_at, entry.native_size);
}

// Whether the walk goes into the entry: a folder it enters, with a name the
// lists can hold.
bool entered(const folder_listing& listing, const folder_entry& entry) {
  return entry.enter && !unwritable_name(written_name(listing, entry), entry.name_size);
}

// How far before the listing began a folder's write time may lie and still
// be read again.
constexpr std::int64_t clock_slack_ticks = 3 * ticks_per_second;

std::int64_t now_in_ticks() {
  // Counted from 1970 in the unit of the write times, since catch_up() compares the two directly.
  const auto since_1970 = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<
             std::chrono::duration<std::int64_t, std::ratio<1, ticks_per_second>>>(since_1970)
      .count();
}

// What a walk used and let go of goes back to the system, rather than stay
// with a keeper that runs for days.
void give_back_free_memory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

bool same_details(const entry_details& a, const entry_details& b) {
  return a.known == b.known && a.size == b.size && a.write_time == b.write_time &&
         a.is_folder == b.is_folder;
}

std::string file_name_of(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The native path of the folder holding the lists, when it lies below (or
// is) one of `roots`: that root's path and the names below it.
std::string lists_folder_below(const std::vector<list_root>& roots,
                               const std::string& arranged_path) {
  std::error_code error;
  // Made absolute and normal as text only; symbolic links are not followed. For
  // "/data/x/../lists/all.txt" the folder is "/data/lists".
  const fs::path folder =
      fs::absolute(path_of(arranged_path), error).parent_path().lexically_normal();
  if (error) return std::string();
  for (const list_root& root : roots) {
    const std::string given = root.native.empty() ? std::string(1, native_separator) : root.native;
    const fs::path base = fs::absolute(path_of(given), error).lexically_normal();
    if (error) continue;
    const fs::path below = folder.lexically_relative(base);
    // The relative path is empty where the two have no common base, such as another drive, and
    // starts with ".." where the folder lies outside this root.
    if (below.empty() || *below.begin() == "..") continue;
    // Built from the root as it was given, not from its absolute form: own_file() and the cache
    // compare paths as plain strings, so the spelling must be the one the walk uses.
    std::string native = root.native;
    for (const fs::path& part : below) {
      if (part == ".") continue;
#ifdef _WIN32
      const std::string name = part.u8string();
#else
      const std::string name = part.string();
#endif
      if (name.empty()) continue;
      native = native_child(native, name.data(), name.size());
    }
    return native;
  }
  return std::string();
}

}  // namespace

// request_ is a copy that points at this object's own cache_, which every walk through it then
// fills or reads. A copied or moved kept_lists would still point at the old object's cache.
kept_lists::kept_lists(const list_request& request, folder_watch* watch)
    : request_(request), watch_(watch), root_gone_(request.roots.size(), false) {
  request_.cache = &cache_;
  lists_folder_ = lists_folder_below(request_.roots, request_.arranged_path);
  const std::string& list = request_.list_path;
  const std::string& arranged = request_.arranged_path;
  const std::string details = details_path_for(request_.arranged_path);
  const std::string changes = change_log_path_for(request_.arranged_path);
  // Writing the lists changes these files in the folder that holds them. Their names are
  // collected, with those of the partial and old versions, so that refresh() doesn't log the
  // keeper's own work as changes.
  for (const std::string* path : {&list, &arranged, &details, &changes}) {
    const std::string name = file_name_of(*path);
    own_names_.insert(name);
    own_names_.insert(name + ".partial");
    own_names_.insert(name + ".old");
  }
  own_names_.insert(file_name_of(lock_path_for(request_.arranged_path)));
}

// The time is taken before the walk and the watches are set after it, so changes made in between
// are reported by nobody. catch_up() finds them by write time and has to be called after this.
list_outcome kept_lists::start() {
  started_ = now_in_ticks();
  const list_outcome outcome = list_trees(request_);
  if (outcome.written) watch_all();
  give_back_free_memory();
  return outcome;
}

std::vector<logged_change> kept_lists::catch_up(std::vector<std::string>* notes) {
  // File systems keep write times coarsely (FAT: two seconds), and a clock
  // may step a little: a folder written just before the listing began is read too.
  const std::int64_t since = started_ - clock_slack_ticks;
  // Paths are gathered before anything is refreshed, because refresh() drops and adds folders, and
  // a freed number may soon stand for another one.
  std::vector<std::string> written_since;
  for (const folder_cache::number folder : cache_.numbers()) {
    if (cache_.status_of(folder) != folder_status::read) continue;
    std::string native = cache_.native_of(folder);
    const entry_details now = file_details(native.c_str());
    // With a listing begun at second 100, folders written at second 97 or later are read again.
    // One whose time can't be told is read too, rather than taken as unchanged.
    if (!now.known || now.write_time >= since) written_since.push_back(std::move(native));
  }
  std::vector<logged_change> log;
  for (const std::string& folder : written_since) refresh(folder, false, &log, notes);
  return log;
}

void kept_lists::watch_all() {
  // A watch that covers subtrees is needed only at the roots; otherwise each folder that could be
  // read gets its own.
  if (watch_->watches_subtrees()) {
    for (const list_root& root : request_.roots) watch_folder(root.native);
    return;
  }
  // Where the lists hold most of a file system, one mark watches it all.
  for (const list_root& root : request_.roots) watch_->watch_file_system(root.native, entries());
  for (const folder_cache::number folder : cache_.numbers()) {
    if (cache_.status_of(folder) == folder_status::read) watch_folder(cache_.native_of(folder));
  }
}

// The folder must already be in the cache, since its number is the key under which changes come
// back to apply(); one not held is passed over silently.
void kept_lists::watch_folder(const std::string& native) {
  if (watch_->watches_subtrees() && !is_root(native)) return;
  // Reported by its number in the cache.
  const folder_cache::number held = cache_.number_of(native);
  if (held == folder_cache::none) return;
  const watch_result result = watch_->watch(native, held, watch_->watches_subtrees());
  // Only these two results put the folder on the list that recheck_unwatched() reads again.
  if (result != watch_result::limit_reached && result != watch_result::not_reported) return;
  // A folder may be tried many times, as refresh() watches again on its way down, but is listed
  // once. unwatched_ and unwatched_written_ grow together and share their indexes.
  for (const std::string& known : unwatched_) {
    if (known == native) return;
  }
  unwatched_.push_back(native);
  unwatched_written_.push_back(cache_.written_of(held));
}

bool kept_lists::is_root(const std::string& native) const {
  for (const list_root& root : request_.roots) {
    if (root.native == native) return true;
  }
  return false;
}

// The folder has to match as well as the name: a file with the same name elsewhere is logged like
// any other.
bool kept_lists::own_file(const std::string& folder, const char* name, std::size_t size) const {
  return folder == lists_folder_ && !lists_folder_.empty() &&
         own_names_.count(std::string(name, size)) != 0;
}

void kept_lists::log_entry(const std::string& folder_written, const folder_entry& entry,
                           const folder_listing& listing, bool added,
                           std::vector<logged_change>* log) const {
  const char* name = written_name(listing, entry);
  // The walk gives such a name no line, so the log must not add or remove one.
  if (unwritable_name(name, entry.name_size)) return;
  std::string source = folder_written;
  source.append(1, '\\').append(name, entry.name_size);
  // arrange_block() returns where the line ends; the room behind that, copy_slack included, is
  // scratch and stays out of the change.
  std::vector<char> arranged(arrange_engine::output_room(source.size()) + copy_slack);
  const char* begin = arranged.data();
  const char* end = arrange_block(source.data(), source.data() + source.size(), arranged.data());
  logged_change change;
  change.added = added;
  change.details = entry.details;
  change.line.assign(begin, end);
  log->push_back(std::move(change));
}

// Logs the entries in the folder, not the folder's own line, which belongs to its parent's listing
// and is logged by the caller.
void kept_lists::drop_subtree(const std::string& native, std::vector<logged_change>* log) {
  const folder_cache::number held = cache_.number_of(native);
  if (held == folder_cache::none) return;
  cached_folder folder;
  // Works on a copy, since the calls below change the cache while the entries are gone through.
  cache_.get(held, &folder);
  for (const folder_entry& entry : folder.listing.entries) {
    log_entry(folder.written, entry, folder.listing, false, log);
    if (entered(folder.listing, entry)) {
      const std::string name = native_name(folder.listing, entry);
      drop_subtree(native_child(native, name.data(), name.size()), log);
    }
  }
  // Done after the folders below, whose paths are made through this one's number, and before
  // erase(), which frees that number for another folder.
  watch_->unwatch(native, held);
  cache_.erase(native);
}

// Like drop_subtree(), leaves the folder's own line to the caller. Each folder is kept before
// those below it, so the cache finds the parent and holds only the child's own name.
void kept_lists::add_subtree(const std::string& native, const std::string& written,
                             volume_id parent_volume, std::vector<logged_change>* log) {
  // Held empty and watched before it is read, so that nothing made in it
  // meanwhile is missed.
  cached_folder folder;
  folder.parent_volume = parent_volume;
  folder.written = written;
  cache_.keep(native, folder);
  watch_folder(native);
  folder.status = read_listing(native, parent_volume, &folder.listing, &folder.volume);
  // Replaces the empty listing under the same number, so the watch set just before still reports
  // the right folder.
  cache_.keep(native, folder);
  const cached_folder& kept = folder;
  for (const folder_entry& entry : kept.listing.entries) {
    log_entry(kept.written, entry, kept.listing, true, log);
    if (!entered(kept.listing, entry)) continue;
    const std::string name = native_name(kept.listing, entry);
    std::string below = kept.written;
    below.append(1, '\\').append(written_name(kept.listing, entry), entry.name_size);
    // The native path is for reading the disk and the written one for the lists; they part where
    // an entry was renamed for the lists. This folder's volume becomes the parent volume of the
    // next.
    add_subtree(native_child(native, name.data(), name.size()), below, kept.volume, log);
  }
}

void kept_lists::root_gone(const std::string& native, std::vector<logged_change>* log,
                           std::vector<std::string>* notes) {
  for (std::size_t i = 0; i < request_.roots.size(); ++i) {
    if (request_.roots[i].native != native || root_gone_[i]) continue;
    // Once set, the mark stays: apply() and rewrite() leave the root out from then on, even if its
    // path appears again.
    root_gone_[i] = true;
    drop_subtree(native, log);
    notes->push_back("'" + native + "' (" + request_.roots[i].written +
                     ") is gone: its entries leave the lists.");
  }
}

// Reads the folder from disk and matches its entries with the held ones by native name. Removals
// are logged first, then the new listing is kept, then additions are logged and entered. With
// `with_subtree` it goes on into the folders that stayed; new ones were already read whole by
// add_subtree().
void kept_lists::refresh(const std::string& native, bool with_subtree,
                         std::vector<logged_change>* log, std::vector<std::string>* notes) {
  cached_folder held;
  // Not held any more, for example because an earlier refresh in the same round dropped it with
  // its parent: nothing is left to compare.
  if (!cache_.find(native, &held)) return;
  folder_listing fresh;
  volume_id volume = 0;
  const folder_status status = read_listing(native, held.parent_volume, &fresh, &volume);
  if (status == folder_status::gone) {
    // A folder below a root leaves with its parent's change.
    if (is_root(native)) root_gone(native, log, notes);
    return;
  }
  std::unordered_map<std::string, std::size_t> old_by_name;
  for (std::size_t i = 0; i < held.listing.entries.size(); ++i) {
    old_by_name.emplace(native_name(held.listing, held.listing.entries[i]), i);
  }
  std::vector<bool> old_kept(held.listing.entries.size(), false);
  std::vector<std::size_t> added;
  std::vector<std::string> kept_folders;
  for (std::size_t i = 0; i < fresh.entries.size(); ++i) {
    const folder_entry& entry = fresh.entries[i];
    const std::string name = native_name(fresh, entry);
    const auto old = old_by_name.find(name);
    const folder_entry* before =
        old == old_by_name.end() ? nullptr : &held.listing.entries[old->second];
    // An entry that changed its kind counts as two: when the file "x" becomes a folder "x", the
    // old one stays unmarked and is logged as removed, and the new one is logged as added and
    // entered.
    if (before == nullptr || before->is_folder != entry.is_folder ||
        entered(held.listing, *before) != entered(fresh, entry)) {
      added.push_back(i);
      continue;
    }
    old_kept[old->second] = true;
    const bool own = own_file(native, name.data(), name.size());
    // New details of a file are logged as an addition alone, with no removal before it. A folder's
    // changed details are not logged.
    if (!own && !entry.is_folder && !same_details(before->details, entry.details)) {
      log_entry(held.written, entry, fresh, true, log);
    }
    if (entered(fresh, entry)) kept_folders.push_back(name);
  }
  for (std::size_t i = 0; i < held.listing.entries.size(); ++i) {
    if (old_kept[i]) continue;
    const folder_entry& entry = held.listing.entries[i];
    const std::string name = native_name(held.listing, entry);
    if (!own_file(native, name.data(), name.size())) {
      log_entry(held.written, entry, held.listing, false, log);
    }
    if (entered(held.listing, entry)) {
      // Has to come before the additions: an entry of the same name may be entered again below,
      // and dropping its path later would remove the new subtree.
      drop_subtree(native_child(native, name.data(), name.size()), log);
    }
  }
  // The written path and the parent's volume stay as they were held; only what was just read is
  // replaced.
  held.status = status;
  held.volume = volume;
  held.listing = std::move(fresh);
  cache_.keep(native, held);
  const std::string& written = held.written;
  const folder_listing& listing = held.listing;
  // The indexes were taken from `fresh`, which now lives in held.listing with its order unchanged.
  for (const std::size_t i : added) {
    const folder_entry& entry = listing.entries[i];
    const std::string name = native_name(listing, entry);
    if (!own_file(native, name.data(), name.size())) log_entry(written, entry, listing, true, log);
    if (!entered(listing, entry)) continue;
    std::string below = written;
    below.append(1, '\\').append(written_name(listing, entry), entry.name_size);
    add_subtree(native_child(native, name.data(), name.size()), below, volume, log);
  }
  update_own_details(native);
  if (!with_subtree) return;
  for (const std::string& name : kept_folders) {
    const std::string child = native_child(native, name.data(), name.size());
    // Watched again because a watch may have gone with the lost changes.
    watch_folder(child);
    refresh(child, true, log, notes);
  }
}

// A folder's write time is held in its parent's listing and moves when its own entries do. It is
// corrected there without a log entry, so the lists show it from the next rewrite on.
void kept_lists::update_own_details(const std::string& native) {
  if (is_root(native)) return;
  const std::size_t separator = native.find_last_of(native_separator);
  if (separator == std::string::npos) return;
  const std::string parent_native = native.substr(0, separator);
  cached_folder parent;
  if (!cache_.find(parent_native, &parent)) return;
  const std::string name = native.substr(separator + 1);
  folder_listing& listing = parent.listing;
  for (folder_entry& entry : listing.entries) {
    // Sizes are compared first, so memcmp() reads no further than the entry's own name.
    if (entry.native_size != name.size() ||
        std::memcmp(listing.names.data() + entry.native_at, name.data(), name.size()) != 0) {
      continue;
    }
    const entry_details now = file_details(native.c_str());
    if (!now.known || !now.is_folder || now.write_time == entry.details.write_time) return;
    entry.details.write_time = now.write_time;
    cache_.keep(parent_native, parent);
    return;
  }
}

// Handles the widest loss first: if everything was lost, all remaining roots are read in full and
// the single reports add nothing. Otherwise come the lost subtrees, then the single changed
// folders.
std::vector<logged_change> kept_lists::apply(const folder_changes& changes,
                                             std::vector<std::string>* notes) {
  std::vector<logged_change> log;
  if (changes.all_lost) {
    notes->push_back("changes were lost: every folder is read again.");
    for (std::size_t i = 0; i < request_.roots.size(); ++i) {
      if (root_gone_[i]) continue;
      watch_folder(request_.roots[i].native);
      refresh(request_.roots[i].native, true, &log, notes);
    }
    return log;
  }
  for (const std::string& folder : changes.lost) {
    const folder_cache::number held = cache_.number_of(folder);
    notes->push_back("changes were lost in '" +
                     (held == folder_cache::none ? folder : cache_.written_of(held)) +
                     "': it is read again with all below it.");
    refresh(folder, true, &log, notes);
  }
  // Their paths first: reading folders again lets go of some and holds others.
  std::vector<std::string> changed = changes.changed;
  for (const std::uint64_t key : changes.changed_keys) {
    const auto held = static_cast<folder_cache::number>(key);
    // The comparison rejects a key too large for a folder number, which the cast would turn into
    // some other folder's. holds() passes over folders dropped since the report, such as by the
    // loop above.
    if (key == held && cache_.holds(held)) changed.push_back(cache_.native_of(held));
  }
  for (const std::string& folder : changed) refresh(folder, false, &log, notes);
  return log;
}

std::vector<logged_change> kept_lists::recheck_unwatched(std::vector<std::string>* notes) {
  std::vector<logged_change> log;
  // Copied, because refresh() may find new folders that can't be watched and append them to
  // unwatched_ during the loop. Those wait for the next call.
  const std::vector<std::string> folders = unwatched_;
  for (const std::string& folder : folders) refresh(folder, false, &log, notes);
  return log;
}

list_outcome kept_lists::rewrite(const std::function<void()>& meanwhile) {
  if (!lists_folder_.empty()) {
    // Silently: the lists' own entries carry what a fresh walk would see.
    std::vector<logged_change> ignored;
    std::vector<std::string> no_notes;
    refresh(lists_folder_, false, &ignored, &no_notes);
  }
  // Changed only in this copy: request_ keeps all its roots, so that their indexes go on matching
  // root_gone_.
  list_request request = request_;
  // From memory it is quick: never cut short, and no progress to show; but
  // a million entries take seconds, while changes keep coming.
  request.cancel = nullptr;
  request.on_progress = nullptr;
  if (meanwhile) {
    // Progress serves as a timer here: about every 100 ms the walk calls `meanwhile`, so the
    // caller can take in changes while the lists are written.
    request.on_progress = [&meanwhile](const list_progress&) { meanwhile(); };
    request.progress_interval_ms = 100;
  }
  request.roots.clear();
  for (std::size_t i = 0; i < request_.roots.size(); ++i) {
    if (!root_gone_[i]) request.roots.push_back(request_.roots[i]);
  }
  const list_outcome outcome = list_trees(request);
  give_back_free_memory();
  return outcome;
}

std::uint64_t kept_lists::entries() const { return cache_.entries(); }

}  // namespace engine
