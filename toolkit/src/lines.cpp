// Block reading of list files.
#include "toolkit/lines.h"

#include <sys/stat.h>

#include <algorithm>

#include "toolkit/detail/byte_scan.h"
#include "toolkit/detail/handle_file.h"

namespace toolkit {
namespace {

// The largest piece of a UTF-16 file read and decoded at once.
constexpr std::size_t utf16_piece_size = std::size_t{1} << 16;

}  // namespace

std::FILE* open_list_file(const char* path) {
#ifdef _WIN32
  // Shared for deletion too: a list being read can be replaced all the same
  // (the lister, the arranger), and this reader goes on with the old one.
  const HANDLE handle =
      CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  std::FILE* file = detail::stream_of_handle(handle, false);
  if (file == nullptr) return nullptr;
#else
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return nullptr;
#endif
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

block_reader::block_reader(std::FILE* file, std::size_t block_size)
    : file_(file), buffer_((block_size == 0 ? 1 : block_size) + 1), decoder_(false) {
  head_size_ = std::fread(head_, 1, sizeof head_, file_);
  file_ended_ = head_size_ < sizeof head_;
  const recognised_encoding found = recognise_encoding(head_, head_size_);
  encoding_ = found.encoding;
  head_at_ = found.mark_size;
  if (encoding_ == text_encoding::utf16le || encoding_ == text_encoding::utf16be) {
    decoder_ = utf16_decoder(encoding_ == text_encoding::utf16be);
    raw_.resize(std::min(buffer_.size() - 1, utf16_piece_size));
    decoded_.resize(utf16_decoder::max_output(raw_.size()));
  }
}

bool block_reader::next(char** begin, char** end) {
  // Keep the unfinished line, if any, at the front of the buffer.
  std::memmove(buffer_.data(), buffer_.data() + start_, filled_ - start_);
  filled_ -= start_;
  start_ = 0;
  for (;;) {
    char* data = buffer_.data();
    const char* last_feed = find_last_byte(data, data + filled_, '\n');
    if (last_feed != nullptr || (at_end_ && filled_ > 0)) {
      start_ = last_feed != nullptr ? static_cast<std::size_t>(last_feed + 1 - data) : filled_;
      *begin = data;
      *end = data + start_;
      return true;
    }
    if (at_end_) return false;
    if (filled_ == buffer_.size() - 1) buffer_.resize(2 * buffer_.size() - 1);  // a longer line
    fill();
  }
}

void block_reader::fill() {
  char* to = buffer_.data() + filled_;
  const std::size_t room = buffer_.size() - 1 - filled_;
  const std::size_t got = raw_.empty() ? read_file(to, room) : read_decoded(to, room);
  filled_ += got;
  if (got < room) at_end_ = true;  // end of file, or a read error that ends it early
}

// The file's bytes after the mark: what is left of the first bytes, then the
// file itself. Fewer than `count` only when the file has ended.
std::size_t block_reader::read_file(char* to, std::size_t count) {
  std::size_t got = 0;
  if (head_at_ < head_size_) {
    got = std::min(count, head_size_ - head_at_);
    std::memcpy(to, head_ + head_at_, got);
    head_at_ += got;
  }
  if (got < count && !file_ended_) {
    const std::size_t read = std::fread(to + got, 1, count - got, file_);
    file_ended_ = read < count - got;
    got += read;
  }
  return got;
}

// The UTF-8 text of a UTF-16 file, decoded a piece at a time. Fewer than
// `count` bytes only when the text has ended.
std::size_t block_reader::read_decoded(char* to, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    if (decoded_at_ == decoded_size_) {
      if (decoding_done_) break;
      const std::size_t raw = read_file(raw_.data(), raw_.size());
      decoded_size_ = decoder_.decode(raw_.data(), raw, decoded_.data());
      if (raw < raw_.size()) {
        decoded_size_ += decoder_.finish(decoded_.data() + decoded_size_);
        decoding_done_ = true;
      }
      decoded_at_ = 0;
      continue;
    }
    const std::size_t part = std::min(count - got, decoded_size_ - decoded_at_);
    std::memcpy(to + got, decoded_.data() + decoded_at_, part);
    decoded_at_ += part;
    got += part;
  }
  return got;
}

}  // namespace toolkit
