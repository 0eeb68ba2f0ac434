// line_copier: copies a list file line by line and flushes the copy at every
// line break, so that each line leaves in one write, as the arranged list
// must. It does nothing else with a line, which makes it the floor for the
// arranger's run. With --no-flush the copy is written in large buffered
// pieces instead, for reference.
//
// Usage: line_copier [--no-flush] [INPUT [OUTPUT]]
//        (defaults: "file.txt" and "file_copied.txt")
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t block_size = std::size_t{1} << 20;

// Writes every line of the block [begin, end) with its line feed, flushing
// after each one when `flush_lines` is set. The block ends just past a line
// feed or at the end of the input.
bool copy_lines(const char* begin, const char* end, std::FILE* out, bool flush_lines) {
  while (begin < end) {
    const char* feed = static_cast<const char*>(std::memchr(begin, '\n', end - begin));
    const char* stop = feed != nullptr ? feed + 1 : end;
    const auto length = static_cast<std::size_t>(stop - begin);
    if (std::fwrite(begin, 1, length, out) != length) return false;
    if (flush_lines && feed != nullptr && std::fflush(out) != 0) return false;
    begin = stop;
  }
  return true;
}

// Reads `in` in blocks of whole lines (a line longer than the buffer grows it)
// and copies them.
bool copy_file(std::FILE* in, std::FILE* out, bool flush_lines) {
  std::vector<char> buffer(block_size);
  std::size_t kept = 0;  // bytes of an unfinished line at the buffer's front
  for (;;) {
    if (kept == buffer.size()) buffer.resize(2 * buffer.size());
    const std::size_t got = std::fread(buffer.data() + kept, 1, buffer.size() - kept, in);
    const std::size_t filled = kept + got;
    if (got == 0) return copy_lines(buffer.data(), buffer.data() + filled, out, flush_lines);
    const char* data = buffer.data();
    std::size_t whole = filled;
    while (whole > 0 && data[whole - 1] != '\n') --whole;
    if (!copy_lines(data, data + whole, out, flush_lines)) return false;
    kept = filled - whole;
    std::memmove(buffer.data(), buffer.data() + whole, kept);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool flush_lines = true;
  int arg = 1;
  if (arg < argc && std::strcmp(argv[arg], "--no-flush") == 0) {
    flush_lines = false;
    ++arg;
  }
  const char* input = arg < argc ? argv[arg++] : "file.txt";
  const char* output = arg < argc ? argv[arg++] : "file_copied.txt";
  if (arg < argc) {
    std::fprintf(stderr, "usage: line_copier [--no-flush] [INPUT [OUTPUT]]\n");
    return 2;
  }
  std::FILE* in = std::fopen(input, "rb");
  if (in == nullptr) {
    std::perror(input);
    return 1;
  }
  std::FILE* out = std::fopen(output, "wb");
  if (out == nullptr) {
    std::perror(output);
    std::fclose(in);
    return 1;
  }
  // The same stream set-up as the arranged list: a line leaves in one write.
  std::setvbuf(out, nullptr, _IOFBF, std::size_t{1} << 16);
  const bool copied = copy_file(in, out, flush_lines);
  const bool read_ok = std::ferror(in) == 0;
  std::fclose(in);
  if (std::fclose(out) != 0 || !copied || !read_ok) {
    std::fprintf(stderr, "line_copier: copying %s to %s failed\n", input, output);
    return 1;
  }
  return 0;
}
