// Streaming a list file in large blocks of whole lines: the reading both
// programs share. A CR right before an LF belongs to the line break on every
// platform; a lone CR anywhere else is an ordinary byte. Files written as
// UTF-16 are handed out as UTF-8, so the line rules apply to the decoded text.
#ifndef TOOLKIT_LINES_H_
#define TOOLKIT_LINES_H_

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "toolkit/decode.h"

namespace toolkit {

// Opens `path` for reading in binary mode. Returns null when it cannot be
// opened or names a directory (as on Windows, where a directory never opens).
std::FILE* open_list_file(const char* path);

// Reads a file in blocks that each end just past a line feed, or at the end of
// the file, so that no line is split between two blocks. Holds one buffer of
// `block_size` bytes, grown only as far as the longest line needs.
//
// The file's first bytes tell how it is written (see recognise_encoding in
// decode.h). 8-bit bytes are handed out exactly as they stand, straight from
// the file into the buffer. After a UTF-8 mark, the rest is handed out as it
// stands. UTF-16, with a mark or without, is handed out as UTF-8; decoding
// it holds two more buffers, 160 KiB together at most. A mark is never part
// of the text.
class block_reader {
 public:
  static constexpr std::size_t default_block_size = std::size_t{1} << 18;

  // Reads the file's first bytes to recognise its encoding.
  explicit block_reader(std::FILE* file, std::size_t block_size = default_block_size);
  block_reader(const block_reader&) = delete;
  block_reader& operator=(const block_reader&) = delete;

  // How the file is written, known from construction on.
  text_encoding encoding() const { return encoding_; }

  // Sets [*begin, *end) to the next run of whole lines. The bytes may be
  // changed and *end may be written (one spare byte lies behind every block)
  // until the next call. Returns false when nothing is left. A read error ends
  // the file early, as its end would.
  bool next(char** begin, char** end);

 private:
  void fill();
  std::size_t read_file(char* to, std::size_t count);
  std::size_t read_decoded(char* to, std::size_t count);

  std::FILE* file_;
  std::vector<char> buffer_;  // capacity plus the spare byte
  std::size_t start_ = 0;     // first byte not yet handed out
  std::size_t filled_ = 0;    // bytes of buffer_ holding file data
  bool at_end_ = false;       // no text is left to fill in
  bool file_ended_ = false;   // a read from the file came back short

  // The first bytes, read to recognise the encoding; those after the mark
  // are handed on before the rest of the file.
  text_encoding encoding_ = text_encoding::bytes;
  char head_[encoding_head_size] = {};
  std::size_t head_size_ = 0;
  std::size_t head_at_ = 0;

  // UTF-16 only: the file's bytes in pieces, and each piece decoded.
  utf16_decoder decoder_;
  std::vector<char> raw_;
  std::vector<char> decoded_;
  std::size_t decoded_at_ = 0;
  std::size_t decoded_size_ = 0;
  bool decoding_done_ = false;
};

// One line of a block, without its line break.
struct line_view {
  const char* begin;
  const char* end;
  bool has_break;  // false only for the last piece of a file without a final LF
};

// Splits the line at *cursor off [*cursor, block_end) and moves *cursor past
// its line break. Returns false when the block has no bytes left.
inline bool next_line(const char** cursor, const char* block_end, line_view* line) {
  const char* start = *cursor;
  if (start >= block_end) return false;
  const auto left = static_cast<std::size_t>(block_end - start);
  const char* feed = static_cast<const char*>(std::memchr(start, '\n', left));
  if (feed == nullptr) {
    *line = {start, block_end, false};
    *cursor = block_end;
    return true;
  }
  const char* stop = (feed > start && feed[-1] == '\r') ? feed - 1 : feed;
  *line = {start, stop, true};
  *cursor = feed + 1;
  return true;
}

}  // namespace toolkit

#endif  // TOOLKIT_LINES_H_
