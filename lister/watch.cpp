// The keeper's loop: wait for the system to tell of changes, gather them a
// moment, apply them to the lists in memory and log them at once, and write
// the lists anew once the changes settle.
#include "watch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console/status_line.h"
#include "engine/change_log.h"
#include "engine/details_file.h"
#include "engine/file_details.h"
#include "engine/folder_reader.h"
#include "engine/folder_watch.h"
#include "engine/kept_lists.h"
#include "engine/list_lock.h"
#include "engine/list_pair.h"
#include "engine/local_time.h"
#include "interruption_wake.h"
#include "listing_report.h"

#ifdef _WIN32
#include <process.h>
#define process_id _getpid
#else
#include <unistd.h>
#define process_id getpid
#endif

namespace lister {
namespace {

using clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr milliseconds gather_time{100};  // changes gathered before they are applied
constexpr seconds settle_time{2};         // quiet before the lists are written
constexpr seconds longest_unwritten{30};  // at most, under constant change
constexpr seconds recheck_interval{60};   // folders that cannot be watched
constexpr seconds retry_interval{30};     // after the lists could not be written
constexpr seconds counted_window{60};     // "changes in the last minute"
constexpr clock::duration no_deadline = std::chrono::hours(24);

// Takes away what a keeper stopped short (kill -9) may have left beside the
// lists, which a fresh run would not find there.
void remove_leftovers(const engine::list_request& listing) {
  const engine::list_pair_paths paths{listing.list_path, listing.arranged_path,
                                      engine::details_path_for(listing.arranged_path)};
  const std::string changes = engine::change_log_path_for(listing.arranged_path) + ".partial";
  for (const std::string& path : {paths.new_list(), paths.new_arranged(), paths.new_details(),
                                  paths.old_arranged(), paths.old_details(), changes}) {
    std::remove(path.c_str());
  }
}

// The local time of day now, as HH:MM:SS.
std::string time_of_day() {
  const engine::local_clock now = engine::system_local_clock();
  const std::int64_t utc = engine::seconds_of_ticks(now.now);
  const std::int64_t local = utc + now.utc_offset(utc);
  const std::int64_t second = ((local % 86400) + 86400) % 86400;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(second / 3600),
                static_cast<int>(second / 60 % 60), static_cast<int>(second % 60));
  return text;
}

// The status line on a terminal: drawn again only when its text changes.
class keeper_status {
 public:
  keeper_status() : shown_(console::status_is_terminal()) {}

  bool shown() const { return shown_; }

  // Draws `text` (ASCII), cut to the terminal's width as it is now, so that
  // it never wraps onto a line of its own.
  void draw(const std::string& text) {
    const std::size_t width = line_width();
    if (!shown_ || (text == drawn_ && width == drawn_width_)) return;
    std::string line = text.substr(0, width);
    line.resize(std::max(width, drawn_width_), ' ');
    console::write_status("\r" + line + "\r");
    drawn_ = text;
    drawn_width_ = width;
  }

  // A line of its own, the status line drawn again after it.
  void say(const std::string& message) {
    if (shown_ && !drawn_.empty()) clear();
    console::write_status("lister: " + shown_message(message) + "\n");
    const std::string again = drawn_;
    drawn_.clear();
    if (!again.empty()) draw(again);
  }

  void leave() {
    if (shown_ && !drawn_.empty()) clear();
    drawn_.clear();
  }

 private:
  static std::size_t line_width() {
    const int columns = console::status_columns();
    return columns > 1 ? static_cast<std::size_t>(columns - 1) : 1;
  }

  void clear() {
    const std::size_t width = std::min(drawn_width_, line_width());
    console::write_status("\r" + std::string(width, ' ') + "\r");
    drawn_width_ = 0;
  }

  bool shown_;
  std::string drawn_;
  std::size_t drawn_width_ = 0;
};

class keeper {
 public:
  keeper(engine::list_request listing, engine::folder_watch* watch,
         const std::atomic<bool>* interrupted)
      : listing_(std::move(listing)), watch_(watch), interrupted_(interrupted) {}

  // For tests: the first changes told are dropped and reported lost, as an
  // overflow of the system's queue would.
  void lose_first_changes() { lose_first_changes_ = true; }

  // The first listing, reported as lister reports it; false when it failed.
  bool start() {
    const auto started = clock::now();
    show_progress(&listing_, started);
    kept_ = std::make_unique<engine::kept_lists>(listing_, watch_);
    if (!report_listing(kept_->start(), started)) return false;
    written_at_ = time_of_day();
    start_log();
    take(kept_->catch_up(&notes_));
    say_notes();
    const std::vector<std::string>& unwatched = kept_->unwatched();
    if (!unwatched.empty()) {
      std::string message = counted(unwatched.size(), "folder") +
                            " cannot be watched and will be read again every 60 seconds: ";
      for (std::size_t i = 0; i < unwatched.size() && i < 3; ++i) {
        message += (i == 0 ? "'" : ", '") + unwatched[i] + "'";
      }
      status_.say(message + (unwatched.size() > 3 ? ", ..." : "") + ".");
    }
    next_recheck_ = clock::now() + recheck_interval;
    return true;
  }

  // Keeps the lists until interrupted, then writes what is pending.
  void run() {
    status_.say("keeping the lists current; Ctrl+C stops it.");
    draw_status();
    while (!interrupted_->load()) {
      engine::folder_changes changes;
      wait_for_changes(&changes);
      if (interrupted_->load()) break;
      if (lose_first_changes_ && !changes.empty()) {
        lose_first_changes_ = false;
        engine::force_lost_events_for_tests();
        continue;
      }
      if (!changes.empty()) take(kept_->apply(changes, &notes_));
      if (!kept_->unwatched().empty() && clock::now() >= next_recheck_) {
        take(kept_->recheck_unwatched(&notes_));
        next_recheck_ = clock::now() + recheck_interval;
      }
      say_notes();
      if (settled()) write_lists();
      draw_status();
    }
    if (pending_) write_lists();
    status_.leave();
    console::write_status("lister: stopped; the lists are whole" +
                          std::string(pending_ ? "." : " and current.") + "\n");
  }

 private:
  void start_log() {
    const std::string& arranged = listing_.arranged_path;
    if (!log_.start(engine::change_log_path_for(arranged),
                    engine::file_details(arranged.c_str()))) {
      status_.say("the change log " + engine::change_log_path_for(arranged) +
                  " couldn't be written: running finders learn of changes when the lists are "
                  "written.");
    }
  }

  // Waits until changes come (gathered a moment) or the next deadline.
  void wait_for_changes(engine::folder_changes* changes) {
    const milliseconds timeout = time_to_next_deadline();
    const auto waited_from = clock::now();
    if (watch_->wait(timeout, changes)) {
      gather(changes);
    } else if (!interrupted_->load() && watch_->watched() == 0) {
      // With nothing watched (no inotify at all) a wait may return at once:
      // the loop must not spin.
      const auto left = timeout - (clock::now() - waited_from);
      if (left > milliseconds(50)) {
        std::this_thread::sleep_for(std::min<clock::duration>(left, seconds(1)));
      }
    }
  }

  void gather(engine::folder_changes* changes) {
    const auto until = clock::now() + gather_time;
    for (auto now = clock::now(); now < until && !interrupted_->load(); now = clock::now()) {
      watch_->wait(std::chrono::duration_cast<milliseconds>(until - now) + milliseconds(1),
                   changes);
    }
  }

  void take(const std::vector<engine::logged_change>& changes) {
    if (changes.empty()) return;
    log_.append(changes);
    const auto now = clock::now();
    if (!pending_) first_pending_ = now;
    pending_ = true;
    last_change_ = now;
    if (status_.shown()) recent_.push_back({now, changes.size()});
  }

  void say_notes() {
    for (const std::string& note : notes_) status_.say(note);
    notes_.clear();
  }

  clock::time_point settle_due() const {
    const clock::time_point due =
        std::min(last_change_ + settle_time, first_pending_ + longest_unwritten);
    return std::max(due, next_try_);
  }

  bool settled() const { return pending_ && clock::now() >= settle_due(); }

  milliseconds time_to_next_deadline() const {
    const auto now = clock::now();
    clock::time_point next = now + no_deadline;
    if (pending_) next = std::min(next, settle_due());
    if (!kept_->unwatched().empty()) next = std::min(next, next_recheck_);
    if (status_.shown() && !recent_.empty()) {
      // The count goes down as changes age: redrawn for it once a minute at most.
      next = std::min(next, std::max(recent_.front().when, counted_at_) + counted_window);
    }
    if (next <= now) return milliseconds(0);
    return std::chrono::duration_cast<milliseconds>(next - now) + milliseconds(1);
  }

  // Writes the lists anew. What changes meanwhile (a million entries take
  // seconds) is taken from the system as it comes, lest its queue overflow
  // in a burst, and applied once the new log has begun.
  void write_lists() {
    engine::folder_changes meanwhile;
    const engine::list_outcome outcome =
        kept_->rewrite([&] { watch_->wait(milliseconds(0), &meanwhile); });
    if (!outcome.written) {
      status_.say(outcome.error + " They are written again in 30 seconds.");
      next_try_ = clock::now() + retry_interval;
    } else {
      if (!write_skipped(outcome.unreadable)) {
        status_.say(std::string(skipped_path) + " couldn't be written.");
      }
      pending_ = false;
      written_at_ = time_of_day();
      start_log();
    }
    if (!meanwhile.empty()) take(kept_->apply(meanwhile, &notes_));
  }

  void draw_status() {
    if (!status_.shown()) return;
    const auto now = clock::now();
    if (!recent_.empty() && now - recent_.front().when >= counted_window) counted_at_ = now;
    while (!recent_.empty() && now - recent_.front().when >= counted_window) recent_.pop_front();
    std::uint64_t count = 0;
    for (const applied& batch : recent_) count += batch.count;
    const std::uint64_t entries = kept_->entries();
    status_.draw(std::to_string(entries) + (entries == 1 ? " entry" : " entries") + " listed, " +
                 counted(count, "change") + " in the last minute, lists written at " + written_at_);
  }

  struct applied {
    clock::time_point when;
    std::size_t count;
  };

  engine::list_request listing_;
  engine::folder_watch* watch_;
  std::unique_ptr<engine::kept_lists> kept_;
  const std::atomic<bool>* interrupted_;
  engine::change_log_writer log_;
  keeper_status status_;
  std::vector<std::string> notes_;
  std::deque<applied> recent_;
  bool lose_first_changes_ = false;
  bool pending_ = false;
  clock::time_point first_pending_;
  clock::time_point last_change_;
  clock::time_point next_try_;
  clock::time_point next_recheck_;
  clock::time_point counted_at_;  // when changes last aged out of the count
  std::string written_at_;
};

}  // namespace

int keep_lists(engine::list_request listing) {
  engine::list_lock lock;
  std::string holder;
  std::string error;
  const std::string me = "lister --watch, process " + std::to_string(process_id());
  if (!lock.take(engine::lock_path_for(listing.arranged_path), me, &holder, &error)) {
    if (!error.empty()) {
      console::write_status("lister: " + shown_message(error) + "\n");
    } else {
      console::write_status("lister: the lists here are kept by " +
                            shown_message(holder.empty() ? "another lister --watch" : holder) +
                            "; stop it first.\n");
    }
    return 1;
  }
  remove_leftovers(listing);
  std::atomic<bool> interrupted{false};
  const std::unique_ptr<engine::folder_watch> watch = engine::folder_watch::create();
  wake_on_interruption(watch.get());
  struct forget_watch {  // gone before the watch is: no wake after that
    ~forget_watch() { wake_on_interruption(nullptr); }
  } forget;
  engine::catch_interruptions(
      &interrupted, std::string("\nlister: interrupted.") + lists_kept + "\n", wake_watch);
  listing.cancel = &interrupted;
  keeper keeper(listing, watch.get(), &interrupted);
  if (!keeper.start()) return 1;
  if (std::getenv("LISTER_TEST_LOSE_EVENTS") != nullptr) keeper.lose_first_changes();
  keeper.run();
  return 0;
}

}  // namespace lister
