// The folders a keeper holds, compactly: numbered folders, each with its
// parent's number and its own name, its entries in 24 bytes and their names
// in one block. Paths are made again when asked for.
#include "engine/folder_cache.h"

#include <functional>

namespace engine {
namespace {

#ifdef _WIN32
constexpr char native_separator = '\\';
#else
constexpr char native_separator = '/';
#endif

// The largest size an entry can hold: encode() stores this value for a larger one, so a kept size
// never needs more than 60 bits.
constexpr std::uint64_t largest_size = (std::uint64_t{1} << 60) - 1;

// The hash only narrows the search in by_path_: different paths may share one, so find_number()
// still compares each candidate's path.
std::size_t path_hash(const std::string& native) { return std::hash<std::string>{}(native); }

}  // namespace

// Compares from the path's end upwards, without building a string: for "/home/a/b" the folder's
// own name must be the tail "b", then its parent is asked about "/home/a", and so on up to a
// folder without a parent, which must account for all that is left.
bool folder_cache::is_at(number held, const char* path, std::size_t size) const {
  const folder& kept = folders_[held];
  // `names` starts with the own written name, followed by the own native name only where the two
  // differ. An own_native_size of 0 means that one name serves as both.
  const std::size_t own_at = kept.own_native_size == 0 ? 0 : kept.own_size;
  const std::size_t own_size = kept.own_native_size == 0 ? kept.own_size : kept.own_native_size;
  // The length is tested first, so that the tail never begins before the path does.
  if (size < own_size ||
      kept.names.compare(own_at, own_size, path + size - own_size, own_size) != 0) {
    return false;
  }
  if (kept.parent == none) return size == own_size;
  // Below its parent's path, after a separator unless that path ends with one.
  const std::size_t head = size - own_size;
  if (head == 0 || path[head - 1] != native_separator) return false;
  // The parent's path may itself end with the separator. For "/a" below "/", asking about the
  // empty head fails and asking about "/" succeeds.
  return is_at(kept.parent, path, head - 1) || is_at(kept.parent, path, head);
}

// The same walk from the tail up, over the names as the lists write them. These are joined by a
// backslash on every platform, just as written_of() joins them.
bool folder_cache::is_written_at(number held, const char* path, std::size_t size) const {
  const folder& kept = folders_[held];
  const std::size_t own_size = kept.own_size;
  if (size < own_size || kept.names.compare(0, own_size, path + size - own_size, own_size) != 0) {
    return false;
  }
  if (kept.parent == none) return size == own_size;
  const std::size_t head = size - own_size;
  return head > 0 && path[head - 1] == '\\' && is_written_at(kept.parent, path, head - 1);
}

// Takes no lock itself: find(), keep() and number_of() call it with mutex_ already held, and that
// mutex cannot be locked twice by one thread.
folder_cache::number folder_cache::find_number(const std::string& native) const {
  const auto candidates = by_path_.equal_range(path_hash(native));
  for (auto at = candidates.first; at != candidates.second; ++at) {
    if (is_at(at->second, native.data(), native.size())) return at->second;
  }
  return none;
}

// A number is an index into folders_, so folders never move to another number; erased ones are
// handed out again, the last freed first. Growing folders_ may move its elements, so no reference
// to a folder may be held across this call.
folder_cache::number folder_cache::new_number() {
  if (!free_.empty()) {
    const number reused = free_.back();
    free_.pop_back();
    return reused;
  }
  folders_.emplace_back();
  return static_cast<number>(folders_.size() - 1);
}

std::string folder_cache::own_native(const folder& held) const {
  const std::size_t at = held.own_native_size == 0 ? 0 : held.own_size;
  const std::size_t size = held.own_native_size == 0 ? held.own_size : held.own_native_size;
  return held.names.substr(at, size);
}

// Climbs to the folder without a parent and joins the names on the way back, so every parent must
// still be held under its number.
std::string folder_cache::native_of(number held) const {
  const folder& kept = folders_[held];
  const std::string own = own_native(kept);
  if (kept.parent == none) return own;
  return native_child(native_of(kept.parent), own.data(), own.size());
}

std::string folder_cache::written_of(number held) const {
  const folder& kept = folders_[held];
  if (kept.parent == none) return kept.names.substr(0, kept.own_size);
  std::string written = written_of(kept.parent);
  return written.append(1, '\\').append(kept.names, 0, kept.own_size);
}

// Touches no member of the cache, which lets keep() call it before taking the lock. Name offsets
// count from the start of the block's own names; copy_out() relies on that.
folder_cache::block folder_cache::encode(const folder_listing& listing) {
  block encoded;
  encoded.entries.reserve(listing.entries.size());
  for (const folder_entry& given : listing.entries) {
    entry compact;
    compact.write_time = given.details.write_time;
    compact.size = given.details.size > largest_size ? largest_size : given.details.size;
    compact.known = given.details.known;
    compact.details_folder = given.details.is_folder;
    compact.is_folder = given.is_folder;
    compact.enter = given.enter;
    compact.name_at = static_cast<std::uint32_t>(encoded.names.size());
    compact.name_size = static_cast<std::uint16_t>(given.name_size);
    encoded.names.append(listing.names, given.name_at, given.name_size);
    compact.native_size = 0;
    // A differing native name goes right behind the written one, so its size is enough to find it
    // again. Size 0 says that both are the same.
    if (given.renamed()) {
      compact.native_size = static_cast<std::uint16_t>(given.native_size);
      encoded.names.append(listing.names, given.native_at, given.native_size);
    }
    encoded.entries.push_back(compact);
  }
  encoded.entries.shrink_to_fit();
  return encoded;
}

void folder_cache::hold(number at, const std::string& native, const cached_folder& kept,
                        block encoded) {
  folder& held = folders_[at];
  // Parent and own names are settled only the first time; keeping the folder again replaces just
  // its contents.
  if (!held.held) {
    // A subfolder of a folder held is held by its own name below it.
    held.parent = none;
    std::string own_written = kept.written;
    std::string own = native;
    const std::size_t separator = native.find_last_of(native_separator);
    if (separator != std::string::npos && separator + 1 < native.size()) {
      const std::string name = native.substr(separator + 1);
      // Looks for the parent without and then with its trailing separator: for "/a/b" first "/a",
      // then "/a/".
      for (const std::size_t end : {separator, separator + 1}) {
        const number parent = find_number(native.substr(0, end));
        const std::size_t last = kept.written.find_last_of('\\');
        // The parent must also match in the written path, or written_of() would later put together
        // a different path from the one given here.
        if (parent == none || last == std::string::npos ||
            !is_written_at(parent, kept.written.data(), last)) {
          continue;
        }
        held.parent = parent;
        own_written = kept.written.substr(last + 1);
        own = name;
        break;
      }
    }
    held.names = own_written;
    held.own_size = static_cast<std::uint16_t>(own_written.size());
    held.own_native_size = own == own_written ? 0 : static_cast<std::uint16_t>(own.size());
    if (own != own_written) held.names += own;
    if (own_written.size() > 0xFFFF || own.size() > 0xFFFF) {
      held.parent = none;  // too long to be a name: held by its paths
      held.names = kept.written + native;
      held.own_size = static_cast<std::uint16_t>(kept.written.size());
      held.own_native_size = static_cast<std::uint16_t>(native.size());
    }
    held.held = true;
    // Entered once per folder: erase() removes a single entry, so a second one would go on
    // pointing at a freed number.
    by_path_.emplace(path_hash(native), at);
  }
  // Cuts off the names of the former entries and keeps the folder's own, which stand in front of
  // them.
  held.names.resize(held.own_size + held.own_native_size);
  held.names += encoded.names;
  held.names.shrink_to_fit();
  held.status = kept.status;
  held.volume = kept.volume;
  held.parent_volume = kept.parent_volume;
  held.entries = std::move(encoded.entries);
}

void folder_cache::copy_out(const folder& held, cached_folder* out) const {
  out->status = held.status;
  out->volume = held.volume;
  out->parent_volume = held.parent_volume;
  // Past the folder's own names, so that the entries' offsets hold in the copied block as they did
  // in encode().
  const std::size_t base = held.own_size + held.own_native_size;
  folder_listing& listing = out->listing;
  listing.names.assign(held.names, base, std::string::npos);
  listing.entries.clear();
  listing.entries.reserve(held.entries.size());
  for (const entry& compact : held.entries) {
    folder_entry given;
    given.name_at = compact.name_at;
    given.name_size = compact.name_size;
    given.native_at = given.name_at;
    given.native_size = compact.name_size;
    if (compact.native_size != 0) {
      given.native_at = given.name_at + compact.name_size;
      given.native_size = compact.native_size;
    }
    given.enter = compact.enter;
    given.is_folder = compact.is_folder;
    given.details.size = compact.size;
    given.details.write_time = compact.write_time;
    given.details.is_folder = compact.details_folder;
    given.details.known = compact.known;
    listing.entries.push_back(given);
  }
}

bool folder_cache::find(const std::string& native, cached_folder* folder) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const number held = find_number(native);
  if (held == none) return false;
  copy_out(folders_[held], folder);
  folder->written = written_of(held);
  return true;
}

// A folder already held keeps its number, so numbers given out before stay valid for it.
void folder_cache::keep(const std::string& native, const cached_folder& folder) {
  block encoded = encode(folder.listing);
  std::lock_guard<std::mutex> lock(mutex_);
  number held = find_number(native);
  if (held == none) held = new_number();
  hold(held, native, folder, std::move(encoded));
}

folder_cache::number folder_cache::number_of(const std::string& native) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return find_number(native);
}

void folder_cache::get(number held, cached_folder* folder) const {
  copy_out(folders_[held], folder);
  folder->written = written_of(held);
}

// Folders below this one name it as their parent by number, so they must be erased first: the
// number goes to the next new folder.
void folder_cache::erase(const std::string& native) {
  const number held = find_number(native);
  if (held == none) return;
  const auto candidates = by_path_.equal_range(path_hash(native));
  for (auto at = candidates.first; at != candidates.second; ++at) {
    // Other folders may share the hash, so only the entry with this number is removed, not the
    // whole key.
    if (at->second == held) {
      by_path_.erase(at);
      break;
    }
  }
  folders_[held] = folder();
  free_.push_back(held);
}

std::vector<folder_cache::number> folder_cache::numbers() const {
  std::vector<number> all;
  for (std::size_t at = 0; at < folders_.size(); ++at) {
    if (folders_[at].held) all.push_back(static_cast<number>(at));
  }
  return all;
}

std::uint64_t folder_cache::entries() const {
  std::uint64_t count = 0;
  for (const folder& held : folders_) count += held.entries.size();
  return count;
}

}  // namespace engine
