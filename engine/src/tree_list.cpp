// Listing folder trees: reader threads read folders, the calling thread
// writes their entries in listing order as soon as the folders before them
// are written, and arranges what it writes on the way.
#include "engine/tree_list.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "engine/arrange.h"
#include "engine/block_copy.h"
#include "engine/details_file.h"
#include "engine/file_details.h"
#include "engine/file_replace.h"
#include "engine/folder_cache.h"
#include "engine/list_pair.h"
#include "engine/output.h"
#include "engine/thread_pool.h"
#include "folder_pool.h"
#include "listed_details.h"
#include "toolkit/case_fold.h"
#include "toolkit/decode.h"

namespace engine {
namespace {

// The character a name sorts by at `at`, and its size in *size.
char32_t sort_key(const char* at, const char* end, std::size_t* size) {
  const auto byte = static_cast<unsigned char>(*at);
  char32_t key = byte;
  *size = 1;
  if (byte >= 0x80) {
    const toolkit::utf8_char character = toolkit::decode_utf8(at, end);
    *size = character.size;
    key = toolkit::fold_case(character.code_point);
  }
  return (key >= U'a' && key <= U'z') ? key - (U'a' - U'A') : key;
}

}  // namespace

bool name_before(const char* a, std::size_t a_size, const char* b, std::size_t b_size) {
  const char* a_end = a + a_size;
  const char* b_end = b + b_size;
  const char* x = a;
  const char* y = b;
  while (x < a_end && y < b_end) {
    std::size_t x_size = 0;
    std::size_t y_size = 0;
    const char32_t x_key = sort_key(x, a_end, &x_size);
    const char32_t y_key = sort_key(y, b_end, &y_size);
    if (x_key != y_key) return x_key < y_key;
    x += x_size;
    y += y_size;
  }
  // Equal as far as the shorter goes: it comes first; else the bytes decide.
  if ((x == a_end) != (y == b_end)) return x == a_end;
  const int order = std::memcmp(a, b, std::min(a_size, b_size));
  return order != 0 ? order < 0 : a_size < b_size;
}

namespace {

// A name the lists cannot hold: a line break would split its line.
bool unwritable_name(const char* name, std::size_t size) {
  return std::memchr(name, '\n', size) != nullptr || (size > 0 && name[size - 1] == '\r');
}

// The lists being written, which a tree holding the current folder would
// otherwise list: known by name first (cheap), then by identity.
class own_files {
 public:
  void add(const std::string& path) {
    file_identity identity;
    if (!identify_path(path, &identity)) return;
    const std::size_t slash = path.find_last_of("/\\");
    names_.push_back(slash == std::string::npos ? path : path.substr(slash + 1));
    identities_.push_back(identity);
  }

  // Whether the entry `name` of the folder whose subfolders are found from
  // `below` is one of the files.
  bool holds(const folder_place& below, const char* name, std::size_t size) const {
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (!same_name(names_[i], name, size)) continue;
      file_identity identity;
      if (identify_file(subfolder_place(below, name, size), &identity) &&
          identity == identities_[i]) {
        return true;
      }
    }
    return false;
  }

 private:
  // Equal names; on Windows without regard to the case of A-Z, as its file
  // systems compare them.
  static bool same_name(const std::string& own, const char* name, std::size_t size) {
    if (own.size() != size) return false;
    for (std::size_t i = 0; i < size; ++i) {
      char a = own[i];
      char b = name[i];
#ifdef _WIN32
      if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
      if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
#endif
      if (a != b) return false;
    }
    return true;
  }

  std::vector<std::string> names_;
  std::vector<file_identity> identities_;
};

// Sorts the entries read into `scratch` into `kept` in listing order, the
// lists' own files left out, their names kept compactly.
void sort_listing(folder_listing* scratch, const folder_place& below, const own_files& own,
                  folder_listing* kept) {
  const char* names = scratch->names.data();
  std::vector<folder_entry>& entries = scratch->entries;
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [&](const folder_entry& entry) {
                                 return !entry.is_folder &&
                                        own.holds(below, names + entry.native_at,
                                                  entry.native_size);
                               }),
                entries.end());
  std::sort(entries.begin(), entries.end(), [names](const folder_entry& a, const folder_entry& b) {
    if (name_before(names + a.name_at, a.name_size, names + b.name_at, b.name_size)) return true;
    // Two names written alike (one with a stand-in, one with the character
    // itself) take the order of the system's names, so every run agrees.
    if (!(a.renamed() || b.renamed()) ||
        name_before(names + b.name_at, b.name_size, names + a.name_at, a.name_size)) {
      return false;
    }
    return name_before(names + a.native_at, a.native_size, names + b.native_at, b.native_size);
  });
  kept->clear();
  kept->names.reserve(scratch->names.size());
  kept->entries.reserve(entries.size());
  for (const folder_entry& entry : entries) {
    folder_entry copy = entry;
    copy.name_at = static_cast<std::uint32_t>(kept->names.size());
    kept->names.append(names + entry.name_at, entry.name_size);
    copy.native_at = copy.name_at;
    if (entry.renamed()) {
      copy.native_at = static_cast<std::uint32_t>(kept->names.size());
      kept->names.append(names + entry.native_at, entry.native_size);
    }
    kept->entries.push_back(copy);
  }
}

// Gives `node` a node for each subfolder of its listing the walk enters,
// found from `below`.
void add_subfolders(folder_node* node, const folder_place& below, volume_id volume,
                    bool with_native) {
  const folder_listing& kept = node->listing;
  for (const folder_entry& entry : kept.entries) {
    const char* name = kept.names.data() + entry.name_at;
    const char* native_name = kept.names.data() + entry.native_at;
    if (!entry.enter || unwritable_name(name, entry.name_size)) continue;
    auto subfolder = std::make_unique<folder_node>();
    subfolder->place = subfolder_place(below, native_name, entry.native_size);
    subfolder->written.reserve(node->written.size() + 1 + entry.name_size);
    subfolder->written.append(node->written).append(1, '\\').append(name, entry.name_size);
    if (with_native) subfolder->native = native_child(node->native, native_name, entry.native_size);
    subfolder->parent_volume = volume;
    node->subfolders.push_back(std::move(subfolder));
  }
}

// Takes `node` from the cache when it holds it; true then. Its subfolders
// are found by their full paths.
bool take_cached(folder_node* node, const folder_cache& cache) {
  cached_folder folder;
  if (!cache.find(node->native, &folder)) return false;
  node->status = folder.status;
  node->listing = std::move(folder.listing);
  node->place.from.reset();
  if (node->status == folder_status::read) {
    add_subfolders(node, folder_place{nullptr, node->native}, folder.volume, true);
  }
  return true;
}

// Reads one folder into `node`: its entries sorted (the lists' own files
// left out), a node for each subfolder the walk enters. With a cache, from
// it when it holds the folder, else read and kept there.
void read_node(folder_node* node, folder_listing* scratch, const own_files& own,
               folder_cache* cache) {
  if (cache != nullptr && take_cached(node, *cache)) return;
  volume_id volume = 0;
  folder_place below;
  node->status = read_folder(node->place, node->parent_volume, scratch, &volume, &below);
  node->place.from.reset();  // lets go of the folder it was opened from
  if (node->status == folder_status::read) {
    sort_listing(scratch, below, own, &node->listing);
    add_subfolders(node, below, volume, cache != nullptr);
  }
  if (cache != nullptr) {
    cache->keep(node->native,
                {node->status, volume, node->parent_volume, node->written, node->listing});
  }
}

// The two lists being written: the source lines gathered into pieces, each
// piece arranged as it leaves.
class list_writer {
 public:
  list_writer(std::FILE* list, std::FILE* arranged) : list_(list), arranged_(arranged) {
    ok_ = write_piece(list_, toolkit::utf8_mark, sizeof toolkit::utf8_mark - 1) &&
          write_piece(arranged_, toolkit::utf8_mark, sizeof toolkit::utf8_mark - 1);
  }

  // Adds one path; false once any write failed.
  bool add_line(const std::string& folder, const char* name, std::size_t size) {
    lines_.append(folder).append(1, '\\').append(name, size).append(line_end, line_end_size);
    return lines_.size() < default_piece_size ? ok_ : flush();
  }

  // Writes what is gathered; false once any write failed.
  bool flush() {
    if (!ok_ || lines_.empty()) return ok_;
    const char* begin = lines_.data();
    const char* end = begin + lines_.size();
    char* out = arranged_lines_.room_for(arrange_engine::output_room(lines_.size()));
    arranged_lines_.keep_until(arrange_block(begin, end, out));
    ok_ = write_piece(list_, lines_.data(), lines_.size()) &&
          write_piece(arranged_, arranged_lines_.data(), arranged_lines_.size());
    lines_.clear();
    arranged_lines_.clear();
    return ok_;
  }

 private:
  std::FILE* list_;
  std::FILE* arranged_;
  std::string lines_;
  output_buffer arranged_lines_;
  bool ok_ = true;
};

// The calling thread's part: walks the tree of nodes in listing order,
// waiting for each folder to be read, writing its entries and freeing it.
class tree_writer {
 public:
  tree_writer(const list_request& request, folder_pool* pool, list_writer* lines,
              listed_details* details, list_outcome* outcome)
      : request_(request), pool_(pool), lines_(lines), details_(details), outcome_(outcome) {}

  // Writes the listing below `root`; false when the run must stop.
  bool write_tree(folder_node* root) {
    struct frame {
      folder_node* node;
      std::size_t next_subfolder;
      std::uint64_t total;  // of the files written below it so far
    };
    std::vector<frame> path;
    if (!wait_read(root)) return false;
    if (root->status == folder_status::gone) {
      const std::string& native = root->place.path;
      const bool renamed = native != root->written;
      outcome_->error = "'" + native + (renamed ? "' (" + root->written + ")" : "'") +
                        " is not a folder that can be read.";
      return false;
    }
    std::uint64_t files_size = 0;
    if (!write_entries(root, &files_size)) return false;
    pool_->written();
    path.push_back({root, 0, files_size});
    while (!path.empty()) {
      frame& top = path.back();
      if (top.next_subfolder == top.node->subfolders.size()) {
        // Its tree is written: its total is known, and adds to its parent's.
        const frame done = top;
        done.node->subfolders.clear();
        path.pop_back();
        if (path.empty()) {
          outcome_->root_totals.push_back(done.total);
          break;
        }
        details_->set_size(done.node->line, done.total);
        path.back().total += done.total;
        path.back().node->subfolders[path.back().next_subfolder++].reset();
        continue;
      }
      if (path.size() == 1 && !pass_settled_details(top.node, top.next_subfolder)) return false;
      folder_node* next = top.node->subfolders[top.next_subfolder].get();
      files_size = 0;
      if (!wait_read(next) || !write_entries(next, &files_size)) return false;
      pool_->written();
      path.push_back({next, 0, files_size});
    }
    return pass_settled_details(root, root->subfolders.size());
  }

 private:
  bool wait_read(folder_node* node) {
    while (!pool_->wait_read(node, std::chrono::milliseconds(request_.progress_interval_ms))) {
      if (!keep_going()) return false;
    }
    return keep_going();
  }

  // Writes the lines of a read folder's entries and their details, notes
  // each subfolder's line and adds the sizes of its files to *files_size.
  bool write_entries(folder_node* node, std::uint64_t* files_size) {
    if (node->status == folder_status::unreadable) outcome_->unreadable.push_back(node->written);
    const folder_listing& listing = node->listing;
    std::size_t subfolder = 0;  // the node of the next entry entered
    for (const folder_entry& entry : listing.entries) {
      const char* name = listing.names.data() + entry.name_at;
      if (unwritable_name(name, entry.name_size)) {
        ++outcome_->left_out;
        continue;
      }
      if (!lines_->add_line(node->written, name, entry.name_size)) return write_failed();
      const std::uint64_t line = details_->add(entry.details);
      if (entry.enter) node->subfolders[subfolder++]->line = line;
      if (!entry.is_folder) *files_size += entry.details.size;
      if (entry.renamed()) ++outcome_->renamed;
      ++(entry.is_folder ? outcome_->folders : outcome_->files);
    }
    node->listing = folder_listing();
    return keep_going();
  }

  // Passes on the details of the lines before the first folder whose total
  // is not yet known: the `next`-th subfolder of the root `root`, or none
  // once they are all written.
  bool pass_settled_details(const folder_node* root, std::size_t next) {
    const bool passed = next < root->subfolders.size()
                            ? details_->pass_before(root->subfolders[next]->line)
                            : details_->pass_all();
    return passed || write_failed();
  }

  bool write_failed() {
    outcome_->error = "the lists couldn't be written (is the disk full?).";
    return false;
  }

  // Reports progress when it is due; false when the run is cancelled.
  bool keep_going() {
    if (request_.cancel != nullptr && request_.cancel->load()) {
      outcome_->interrupted = true;
      return false;
    }
    if (request_.on_progress) {
      const auto now = std::chrono::steady_clock::now();
      if (now - last_report_ >= std::chrono::milliseconds(request_.progress_interval_ms)) {
        last_report_ = now;
        list_progress progress;
        progress.folders = outcome_->folders;
        progress.files = outcome_->files;
        progress.current_folder = pool_->current_folder();
        request_.on_progress(progress);
      }
    }
    return true;
  }

  const list_request& request_;
  folder_pool* pool_;
  list_writer* lines_;
  listed_details* details_;
  list_outcome* outcome_;
  std::chrono::steady_clock::time_point last_report_ = std::chrono::steady_clock::now();
};

unsigned thread_count(unsigned asked) {
  if (asked != 0) return asked;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 2 : cores;
}

// Walks every root into the open files; false when the walk stopped.
bool walk_roots(const list_request& request, const own_files& own, list_writer* lines,
                listed_details* details, list_outcome* outcome) {
  std::vector<std::unique_ptr<folder_node>> roots;
  for (const list_root& root : request.roots) {
    auto node = std::make_unique<folder_node>();
    node->place.path = root.native;
    node->written = root.written;
    if (request.cache != nullptr) node->native = root.native;
    roots.push_back(std::move(node));
  }
  const thread_starter start = request.start_thread ? request.start_thread : start_thread;
  folder_pool pool(thread_count(request.threads), start,
                   [&own, &request](folder_node* node, folder_listing* scratch) {
                     read_node(node, scratch, own, request.cache);
                   });
  tree_writer writer(request, &pool, lines, details, outcome);
  for (auto& root : roots) {
    pool.add(root.get());
    if (!writer.write_tree(root.get())) return false;
    root.reset();
  }
  return true;
}

// Closes `file` after writing it through to the disk; false when either failed.
bool close_on_disk(std::FILE* file) {
  const bool on_disk = flush_to_disk(file);
  return std::fclose(file) == 0 && on_disk;
}

}  // namespace

list_outcome list_trees(const list_request& request) {
  list_outcome outcome;
  const list_pair_paths paths{request.list_path, request.arranged_path,
                              details_path_for(request.arranged_path)};
  const std::string list_partial = paths.new_list();
  const std::string arranged_partial = paths.new_arranged();
  const std::string details_partial = paths.new_details();
  std::FILE* list = open_partial_file(list_partial.c_str());
  std::FILE* arranged = open_partial_file(arranged_partial.c_str());
  auto details_file = std::make_unique<details_writer>();
  const bool details_open = details_file->open(details_partial.c_str());
  // A second interruption may end the program at once from here on: it
  // takes these away.
  on_second_interruption(true, {list_partial, arranged_partial, details_partial});
  bool complete = list != nullptr && arranged != nullptr && details_open;
  if (!complete) {
    const std::string& failed = list == nullptr       ? list_partial
                                : arranged == nullptr ? arranged_partial
                                                      : details_partial;
    outcome.error = "'" + failed + "' couldn't be opened for output.";
  } else {
    own_files own;
    for (const std::string* partial : {&list_partial, &arranged_partial, &details_partial}) {
      own.add(*partial);
    }
    list_writer lines(list, arranged);
    listed_details details(details_file.get());
    complete = walk_roots(request, own, &lines, &details, &outcome);
    if (complete && !lines.flush()) {
      complete = false;
      outcome.error = "the lists couldn't be written (is the disk full?).";
    }
  }
  // The lists are closed, whatever became of the others; complete ones on
  // disk, then the details of the arranged list as it is there.
  const auto close = [complete](std::FILE* file) {
    if (file == nullptr) return true;
    return complete ? close_on_disk(file) : std::fclose(file) == 0;
  };
  const bool list_closed = close(list);
  const bool arranged_closed = close(arranged);
  const bool details_closed =
      complete && details_file->finish(file_details(arranged_partial.c_str()));
  if (complete && !(list_closed && arranged_closed && details_closed)) {
    complete = false;
    outcome.error = "the lists couldn't be written (is the disk full?).";
  }
  if (complete) {
    // Putting the lists in place is never cut short.
    on_second_interruption(false, {});
    std::string message;
    const pair_outcome placed = replace_list_pair(paths, system_file_moves(), &message);
    complete = placed == pair_outcome::replaced;
    outcome.old_lists_kept = placed != pair_outcome::mixed;
    if (!complete) outcome.error = message;
  } else {
    std::remove(list_partial.c_str());
    std::remove(arranged_partial.c_str());
    details_file.reset();  // closes it
    if (details_open) std::remove(details_partial.c_str());
  }
  on_second_interruption(true, {});
  outcome.written = complete;
  // An interruption often shows first as a write cut short.
  if (!complete && outcome.old_lists_kept && request.cancel != nullptr && request.cancel->load()) {
    outcome.interrupted = true;
  }
  return outcome;
}

std::string native_child(const std::string& folder, const char* name, std::size_t size) {
#ifdef _WIN32
  const char separator = '\\';
#else
  const char separator = '/';
#endif
  std::string path;
  path.reserve(folder.size() + 1 + size);
  path.append(folder);
  if (path.empty() || path.back() != separator) path.append(1, separator);
  return path.append(name, size);
}

folder_status read_listing(const std::string& native, volume_id parent_volume,
                           folder_listing* listing, volume_id* volume) {
  folder_listing scratch;
  folder_place below;
  const folder_status status =
      read_folder(folder_place{nullptr, native}, parent_volume, &scratch, volume, &below);
  listing->clear();
  if (status == folder_status::read) sort_listing(&scratch, below, own_files(), listing);
  return status;
}

}  // namespace engine
