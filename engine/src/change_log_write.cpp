// The keeper's side of the change log: a new log put in place whole, then
// whole records appended as changes are seen.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "engine/change_log.h"
#include "engine/file_replace.h"
#include "engine/list_pair.h"

namespace engine {
namespace {

// A number that differs for every log started: the clock and the system's
// randomness mixed.
std::uint64_t new_serial() {
  std::random_device device;
  const auto now = std::chrono::system_clock::now().time_since_epoch().count();
  return (static_cast<std::uint64_t>(now) * 0x9E3779B97F4A7C15ull) ^
         (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

// The first number of a record: the size and kind bits of the details file.
std::uint64_t size_and_kind(const entry_details& details) {
  unsigned char record[details_record_size];
  encode_details(details, record);
  return load_u64(record);
}

bool write_all(std::FILE* file, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
}

}  // namespace

std::string change_log_path_for(const std::string& arranged_path) {
  return beside_arranged_list(arranged_path, ".changes");
}

change_log_writer::~change_log_writer() {
  if (file_ != nullptr) std::fclose(file_);
}

bool change_log_writer::start(const std::string& path, const entry_details& list) {
  if (file_ != nullptr) std::fclose(file_);
  const std::string partial = path + ".partial";
  file_ = open_partial_file(partial.c_str());
  if (file_ == nullptr) return false;
  const std::string header = "lister changes 1 " + std::to_string(list.size) + " " +
                             std::to_string(list.write_time) + " " + std::to_string(new_serial()) +
                             "\n";
  if (!write_all(file_, header) || !replace_file(partial.c_str(), path.c_str())) {
    std::fclose(file_);
    file_ = nullptr;
    std::remove(partial.c_str());
    return false;
  }
  return true;
}

bool change_log_writer::append(const std::vector<logged_change>& changes) {
  if (file_ == nullptr) return false;
  if (changes.empty()) return true;
  std::string text;
  for (const logged_change& change : changes) {
    if (change.added) {
      const std::int64_t time = change.details.known ? change.details.write_time : 0;
      text.append(1, '+')
          .append(std::to_string(size_and_kind(change.details)))
          .append(1, ' ')
          .append(std::to_string(time))
          .append(1, ' ');
    } else {
      text.append(1, '-');
    }
    text.append(change.line).append(1, '\n');
  }
  return write_all(file_, text);
}

}  // namespace engine
