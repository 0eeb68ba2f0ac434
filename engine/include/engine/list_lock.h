// The lock of the lists a keeper (`lister --watch`) keeps: a file beside
// them (file_arranged.txt -> file_arranged.lock) that the keeper holds open
// and locked for as long as it runs, with a line saying who it is. The
// system lets go of it when the keeper ends in any way, kill -9 included.
// One implementation per platform (src/platform/): flock on Linux; on
// Windows the file held open for writing, shared only for reading.
#ifndef ENGINE_LIST_LOCK_H_
#define ENGINE_LIST_LOCK_H_

#include <string>

namespace engine {

// The lock file of the arranged list at `arranged_path`: its name with a
// last ".txt" taken off, then ".lock".
std::string lock_path_for(const std::string& arranged_path);

// A held lock. Taken by a keeper for its whole run.
class list_lock {
 public:
  list_lock() = default;
  list_lock(const list_lock&) = delete;
  list_lock& operator=(const list_lock&) = delete;
  ~list_lock();  // lets go of it and takes the file away

  // Takes the lock at `lock_path`, creating the file, and writes `holder`
  // (one line, e.g. "lister --watch, process 1234") into it. False when
  // another holds it: *other_holder is then its line ("" when unreadable);
  // or when the file cannot be made: *other_holder empty, *error says why.
  bool take(const std::string& lock_path, const std::string& holder, std::string* other_holder,
            std::string* error);

  bool held() const;

 private:
  std::string path_;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int descriptor_ = -1;
#endif
};

// Who holds the lock at `lock_path` now: its holder's line, or "" when no
// one does (no file, or a file no running keeper holds). Never takes it.
// For a plain lister run, which refuses to write lists a keeper keeps, and
// for the finder's count line.
std::string lock_holder(const std::string& lock_path);

}  // namespace engine

#endif  // ENGINE_LIST_LOCK_H_
