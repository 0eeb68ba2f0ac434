#include "listed_details.h"

namespace engine {

std::uint64_t listed_details::add(const entry_details& details) {
  held_.emplace_back();
  encode_details(details, held_.back().bytes);
  return first_held_ + held_.size() - 1;
}

void listed_details::set_size(std::uint64_t line, std::uint64_t size) {
  unsigned char* bytes = held_[static_cast<std::size_t>(line - first_held_)].bytes;
  entry_details details = decode_details(bytes);
  if (!details.known) return;
  details.size = size;
  encode_details(details, bytes);
}

bool listed_details::pass_before(std::uint64_t line) {
  bool written = true;
  for (; first_held_ < line && !held_.empty(); ++first_held_) {
    written = file_->append(decode_details(held_.front().bytes)) && written;
    held_.pop_front();
  }
  return written;
}

}  // namespace engine
