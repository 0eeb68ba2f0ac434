#include "arrange.h"

#include <cstring>

#include "toolkit/byte_mask.h"

namespace arranger {
namespace {

// Appends the arranged form of one line: [line, text_end) is its usable text
// and `backslash` the last backslash in it (null when there is none). A line
// whose last backslash is missing or at position 0 has no entry.
void append_entry(const char* line, const char* text_end, const char* backslash, std::string& out) {
  if (backslash == nullptr || backslash == line) return;
  out.append(backslash + 1, static_cast<std::size_t>(text_end - backslash - 1));
  out.push_back('|');
  out.append(line, static_cast<std::size_t>(text_end - line));
}

void append_line_end(std::string& out) { out.append(toolkit::line_end, toolkit::line_end_size); }

const char* last_backslash(const char* begin, const char* end) {
  while (end > begin) {
    if (*--end == '\\') return end;
  }
  return nullptr;
}

// The plain way, line by line, for any bytes at all: a NUL ends a line's text.
void arrange_lines(char* begin, char* end, std::string& out) {
  toolkit::line_view line;
  while (toolkit::next_line(&begin, end, &line)) {
    const void* nul =
        std::memchr(line.begin, '\0', static_cast<std::size_t>(line.end - line.begin));
    const char* text_end = nul != nullptr ? static_cast<const char*>(nul) : line.end;
    append_entry(line.begin, text_end, last_backslash(line.begin, text_end), out);
    if (line.has_break) append_line_end(out);
  }
}

}  // namespace

// Sixty-four bytes at a time, the line feeds and backslashes are found
// together, so each line costs a few bit operations and two copies. A chunk
// holding a NUL hands the rest of the block to the plain way.
void arrange_block(char* begin, char* end, std::string& out) {
  char* line = begin;               // start of the current line
  const char* backslash = nullptr;  // its last backslash so far
  char* at = begin;
  for (; end - at >= 64; at += 64) {
    const toolkit::chunk64 chunk(at);
    if (chunk.where('\0') != 0) break;
    std::uint64_t feeds = chunk.where('\n');
    std::uint64_t backslashes = chunk.where('\\');
    for (; feeds != 0; feeds &= feeds - 1) {
      const int feed_bit = toolkit::lowest_bit(feeds);
      const std::uint64_t before_feed = backslashes & ((std::uint64_t{1} << feed_bit) - 1);
      if (before_feed != 0) backslash = at + toolkit::highest_bit(before_feed);
      backslashes &= ~before_feed;
      char* feed = at + feed_bit;
      const char* text_end = (feed > line && feed[-1] == '\r') ? feed - 1 : feed;
      append_entry(line, text_end, backslash, out);
      append_line_end(out);
      line = feed + 1;
      backslash = nullptr;
    }
    if (backslashes != 0) backslash = at + toolkit::highest_bit(backslashes);
  }
  arrange_lines(line, end, out);
}

bool arrange_list(toolkit::block_reader& source,
                  const std::function<bool(const std::string&)>& write, std::size_t piece_size) {
  std::string pending;
  pending.reserve(piece_size + piece_size / 2);
  char* block = nullptr;
  char* block_end = nullptr;
  while (source.next(&block, &block_end)) {
    arrange_block(block, block_end, pending);
    if (pending.size() >= piece_size) {
      if (!write(pending)) return false;
      pending.clear();
    }
  }
  return pending.empty() || write(pending);
}

}  // namespace arranger
