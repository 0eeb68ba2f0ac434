// A finder's side of the change log: the records a keeper appended since
// the last look, read up to the last whole line.
#include <charconv>
#include <cstring>
#include <string_view>
#include <utility>

#include "engine/arranged_line.h"
#include "engine/change_log.h"

namespace engine {
namespace {

// A header is a short line; anything longer is not one.
constexpr std::size_t header_limit = 256;
// A record longer than this is no arranged line (a path has at most some
// 32 thousand characters): it is passed over, never held whole.
constexpr std::size_t record_limit = std::size_t{1} << 20;
constexpr std::size_t read_block = std::size_t{1} << 16;
// A log that grew by more than this since the last call is read this much
// at a time (up to a line end), so that one look never holds it all.
constexpr std::uint64_t read_at_once = std::uint64_t{4} << 20;

constexpr std::string_view header_start = "lister changes 1 ";

std::string_view without_cr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Takes a decimal number and the one space after it off the front of `text`.
template <typename Number>
bool take_number(std::string_view* text, Number* value) {
  const char* end = text->data() + text->size();
  const std::from_chars_result read = std::from_chars(text->data(), end, *value);
  if (read.ec != std::errc() || read.ptr == end || *read.ptr != ' ') return false;
  text->remove_prefix(static_cast<std::size_t>(read.ptr + 1 - text->data()));
  return true;
}

// True when the header (without its line end) ties the log to `list`.
bool follows(std::string_view header, const entry_details& list) {
  if (header.substr(0, header_start.size()) != header_start) return false;
  header.remove_prefix(header_start.size());
  std::uint64_t size = 0;
  std::int64_t written = 0;
  return take_number(&header, &size) && take_number(&header, &written) && !header.empty() &&
         size == list.size && written == list.write_time;
}

// The record of one line (without its line end); false for a line that is
// none.
bool read_record(std::string_view line, logged_change* change) {
  if (line.empty() || std::memchr(line.data(), '\0', line.size()) != nullptr) return false;
  const char kind = line.front();
  line.remove_prefix(1);
  if (kind == '+') {
    std::uint64_t size_and_kind = 0;
    std::int64_t written = 0;
    if (!take_number(&line, &size_and_kind) || !take_number(&line, &written)) return false;
    unsigned char record[details_record_size];
    store_u64(size_and_kind, record);
    store_u64(static_cast<std::uint64_t>(written), record + 8);
    change->details = decode_details(record);
  } else if (kind != '-') {
    return false;
  }
  // Only a line with an entry is one of the arranged list's.
  if (!split_arranged_line(line.data(), line.data() + line.size(), false).has_path()) return false;
  change->added = kind == '+';
  change->line.assign(line.data(), line.size());
  return true;
}

// The log's first line, without its line end; false when it has none whole.
bool read_header(std::FILE* file, std::string* header) {
  char head[header_limit];
  const std::size_t got = std::fread(head, 1, sizeof head, file);
  const void* end = std::memchr(head, '\n', got);
  if (end == nullptr) return false;
  header->assign(head, static_cast<std::size_t>(static_cast<const char*>(end) - head));
  return true;
}

// Splits the bytes read into records, keeping in *pending the start of a
// line not yet ended; *passing_over is set while a line too long is skipped.
void take_lines(std::string_view bytes, std::string* pending, bool* passing_over,
                std::vector<logged_change>* changes) {
  for (;;) {
    const void* found = std::memchr(bytes.data(), '\n', bytes.size());
    if (found == nullptr) break;
    const auto length = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
    if (!*passing_over) {
      pending->append(bytes.data(), length);
      logged_change change;
      if (read_record(without_cr(*pending), &change)) changes->push_back(std::move(change));
    }
    pending->clear();
    *passing_over = false;
    bytes.remove_prefix(length + 1);
  }
  if (*passing_over) return;
  if (pending->size() + bytes.size() > record_limit) {
    pending->clear();
    *passing_over = true;
  } else {
    pending->append(bytes.data(), bytes.size());
  }
}

}  // namespace

bool change_log_reader::read_new(const std::string& path, const entry_details& list,
                                 std::vector<logged_change>* changes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::string header;
  if (!read_header(file, &header) || !follows(without_cr(header), list)) {
    std::fclose(file);
    return false;
  }
  const std::uint64_t records_start = header.size() + 1;
  std::uint64_t log_size = 0;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long end = std::ftell(file);
    log_size = end > 0 ? static_cast<std::uint64_t>(end) : 0;
  }
  if (header != header_ || log_size < offset_ || offset_ < records_start) {
    header_ = header;
    offset_ = records_start;
  }
  if (std::fseek(file, static_cast<long>(offset_), SEEK_SET) != 0) {
    std::fclose(file);
    return false;
  }
  std::string pending;
  bool passing_over = false;
  const std::uint64_t start = offset_;
  std::uint64_t at = offset_;
  std::vector<char> block(read_block);
  while (at - start < read_at_once || offset_ == start) {
    const std::size_t got = std::fread(block.data(), 1, block.size(), file);
    if (got == 0) break;
    const std::string_view bytes(block.data(), got);
    // Whole lines end at the last line feed of what was read.
    const std::size_t last_end = bytes.rfind('\n');
    take_lines(bytes, &pending, &passing_over, changes);
    if (last_end != std::string_view::npos) offset_ = at + last_end + 1;
    at += got;
  }
  std::fclose(file);
  return true;
}

}  // namespace engine
