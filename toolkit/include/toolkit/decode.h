// Recognising how a list or query file is written from its first bytes, and
// turning UTF-16 into UTF-8 while the file streams past. The block reader
// (lines.h) does both for every file the programs read.
#ifndef TOOLKIT_DECODE_H_
#define TOOLKIT_DECODE_H_

#include <cstddef>

namespace toolkit {

// How a file is written, as its first bytes tell.
enum class text_encoding {
  bytes,    // 8-bit bytes in the system code page, taken as they stand
  utf8,     // UTF-8 after the mark EF BB BF
  utf16le,  // UTF-16, low byte first: after the mark FF FE, or unmarked
  utf16be,  // UTF-16, high byte first, after the mark FE FF
};

// True for every encoding that is recognised by a mark or as UTF-16.
inline bool is_unicode(text_encoding e) { return e != text_encoding::bytes; }

// The mark that begins a UTF-8 file the programs write from a Unicode list.
constexpr char utf8_mark[] = "\xEF\xBB\xBF";

// How many first bytes of a file recognition looks at.
constexpr std::size_t encoding_head_size = 4;

struct recognised_encoding {
  text_encoding encoding;
  std::size_t mark_size;  // bytes at the start that are the mark, not text
};

// Recognises the encoding from `head`, the first `size` bytes of a file
// (encoding_head_size of them, or the whole file when it is shorter):
// EF BB BF is UTF-8, FF FE is UTF-16LE, FE FF is UTF-16BE; without a mark,
// four bytes that are twice a non-zero byte below 0x80 followed by a zero are
// UTF-16LE (what `cmd /u` writes); anything else is 8-bit bytes.
// Examples: recognise_encoding("\xEF\xBB\xBF" "C", 4) => {utf8, 3}
//           recognise_encoding("C\0:\0", 4) => {utf16le, 0}
//           recognise_encoding("C:\\d", 4) => {bytes, 0}
recognised_encoding recognise_encoding(const char* head, std::size_t size);

// Turns a stream of UTF-16 bytes, handed over in pieces of any size, into
// UTF-8. A code unit or a surrogate pair split between two pieces decodes as
// if it had come in one. A surrogate without its other half becomes U+FFFD
// (EF BF BD), and so does a last byte that makes no code unit. Memory stays
// the same whatever the length of the stream.
// Example: decode("\x3D\xD8", 2) then decode("\x00\xDE", 2) => "\xF0\x9F\x98\x80"
class utf16_decoder {
 public:
  explicit utf16_decoder(bool big_endian) : big_endian_(big_endian) {}

  // The most bytes that decode() of `size` bytes followed by finish() can write.
  static constexpr std::size_t max_output(std::size_t size) { return size / 2 * 3 + 12; }

  // Decodes the next `size` bytes of the stream into `out`, which has room
  // for max_output(size) bytes, and returns how many it wrote. A code unit's
  // first byte or a high surrogate at the end waits for the next piece.
  std::size_t decode(const char* in, std::size_t size, char* out);

  // Ends the stream: writes U+FFFD for a high surrogate and for a lone byte
  // still waiting, and returns how many bytes it wrote (at most 6).
  std::size_t finish(char* out);

 private:
  char* put_unit(unsigned unit, char* out);

  bool big_endian_;
  bool has_odd_byte_ = false;
  unsigned char odd_byte_ = 0;
  unsigned high_surrogate_ = 0;  // waiting for its low half; 0 when none
};

}  // namespace toolkit

#endif  // TOOLKIT_DECODE_H_
