// Output files written in large binary pieces.
#include "engine/output.h"

#include "toolkit/decode.h"

namespace engine {

std::FILE* open_output_file(const char* path) {
  std::FILE* file = std::fopen(path, "wb");
  // With no stdio buffer, a failed write shows in write_piece's own result, not later at a flush
  // or close.
  if (file != nullptr) std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

bool write_piece(std::FILE* file, const char* data, std::size_t size) {
  return size == 0 || std::fwrite(data, 1, size, file) == size;
}

result_list::result_list(std::FILE* file, bool unicode) : file_(file) {
  if (unicode) write(toolkit::utf8_mark, sizeof toolkit::utf8_mark - 1);
}

bool result_list::write(const char* data, std::size_t size) {
  const bool piece_written = write_piece(file_, data, size);
  // One failed piece keeps this false whatever succeeds later, so callers may ignore single
  // results and ask close().
  written_ = written_ && piece_written;
  return piece_written;
}

bool result_list::close() {
  // Closed before written_ is looked at, so the file is released even after a failed write.
  const bool closed = std::fclose(file_) == 0;
  return written_ && closed;
}

}  // namespace engine
