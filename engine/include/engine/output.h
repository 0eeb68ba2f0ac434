// Writing the programs' outputs: whole lines in large pieces, with the line
// ends made by the program itself, so that a piece leaves in one write and
// the bytes on Windows are those of text mode without its many small writes.
#ifndef ENGINE_OUTPUT_H_
#define ENGINE_OUTPUT_H_

#include <cstddef>
#include <cstdio>

namespace engine {

// The line end the programs write: CR LF on Windows, LF elsewhere.
#ifdef _WIN32
inline constexpr char line_end[] = "\r\n";
#else
inline constexpr char line_end[] = "\n";
#endif
inline constexpr std::size_t line_end_size = sizeof line_end - 1;

// The size of the pieces the programs hand to the system: large enough that
// a write costs little per byte, small enough that an output on disk is never
// far behind its source.
inline constexpr std::size_t default_piece_size = std::size_t{1} << 20;

// Creates or empties `path` for writing in binary mode, unbuffered: every
// write_piece is one write to the system. Returns null when it cannot be
// opened.
std::FILE* open_output_file(const char* path);

// Writes [data, data + size) to `file`. Returns false when not all of it was
// written.
bool write_piece(std::FILE* file, const char* data, std::size_t size);

// The result list a name search leaves ("results.txt"): for a Unicode list,
// the UTF-8 mark, then the found paths as they are handed over. Remembers
// whether every write went through.
// Example: result_list(file, true).write("C:\\a\n", 5) => the file holds EF BB BF "C:\\a\n"
class result_list {
 public:
  // Takes `file`, opened by open_output_file, and writes the mark when
  // `unicode` is set.
  result_list(std::FILE* file, bool unicode);

  // Writes one piece of found paths; false when not all of it reached the file.
  bool write(const char* data, std::size_t size);

  // Closes the file; true when all that was handed over reached it.
  bool close();

 private:
  std::FILE* file_;
  bool written_ = true;
};

}  // namespace engine

#endif  // ENGINE_OUTPUT_H_
