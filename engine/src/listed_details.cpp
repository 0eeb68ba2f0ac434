/*
 * Queues encoded records and appends them to the file strictly from the front, so a line's place
 * in the queue is its number minus `first_held_`. A total that comes late goes through
 * `passed_unsettled_` to a change in the file instead. A failed early write is kept in `failed_`
 * until `pass_before` reports it.
 */
#include "listed_details.h"

#include <atomic>

#include "engine/tree_list.h"

namespace engine {
namespace {

// Records held at most before the oldest half goes on: about a megabyte.
constexpr std::size_t default_held_limit = 65536;
std::atomic<std::size_t> held_limit{default_held_limit};

}  // namespace

void hold_details_for_tests(std::size_t records) {
  held_limit = records == 0 ? default_held_limit : records;
}

std::uint64_t listed_details::add(const entry_details& details) {
  const std::size_t limit = held_limit.load();
  if (held_.size() >= limit && !pass_front(limit / 2)) failed_ = true;
  held_.emplace_back();
  encode_details(details, held_.back().bytes);
  return first_held_ + held_.size() - 1;
}

void listed_details::set_size(std::uint64_t line, std::uint64_t size) {
  if (line < first_held_) {
    const auto passed = passed_unsettled_.find(line);
    if (passed == passed_unsettled_.end()) return;
    entry_details details = decode_details(passed->second.bytes);
    passed_unsettled_.erase(passed);
    if (!details.known) return;
    details.size = size;
    file_->change(line, details);
    return;
  }
  record& held = held_[static_cast<std::size_t>(line - first_held_)];
  held.settled = true;
  entry_details details = decode_details(held.bytes);
  if (!details.known) return;
  details.size = size;
  encode_details(details, held.bytes);
}

bool listed_details::pass_front(std::size_t count) {
  bool written = true;
  for (; count > 0 && !held_.empty(); --count, ++first_held_) {
    const record& front = held_.front();
    const entry_details details = decode_details(front.bytes);
    // Only a folder still without its total is remembered, since `set_size` ignores other lines
    // already passed on.
    if (details.is_folder && !front.settled) passed_unsettled_.emplace(first_held_, front);
    // The append stands first in the `&&`, so it runs even after an earlier one failed.
    written = file_->append(details) && written;
    held_.pop_front();
  }
  return written;
}

bool listed_details::pass_before(std::uint64_t line) {
  // A line already passed on gives 0 here; the unsigned subtraction would wrap.
  const bool written =
      pass_front(line > first_held_ ? static_cast<std::size_t>(line - first_held_) : 0);
  return written && !failed_;
}

}  // namespace engine
