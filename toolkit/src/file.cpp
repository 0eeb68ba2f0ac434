// Whole-file helpers: each call opens its own stream, does its one job and
// closes the stream again.
#include <filesystem>
#include <fstream>
#include <system_error>

#include "toolkit/text.h"

namespace toolkit {

namespace {

// A directory counts as a file that cannot be opened, as on Windows; some
// platforms would let an input stream open it and only fail the first read.
bool names_directory(const char* path) {
  std::error_code ignored;
  return std::filesystem::is_directory(path, ignored);
}

}  // namespace

void write_text_file(const char* path, const char* text) {
  std::ofstream out(path, std::ios::out | std::ios::trunc);
  out << text;
}

int count_file_chars(const char* path) {
  if (names_directory(path)) return -1;
  std::ifstream in(path, std::ios::in);
  if (in.fail()) return -1;
  int count = 0;
  char ch;
  while (in.get(ch)) ++count;
  return count;
}

int read_text_file(const char* path, char* buffer) {
  if (names_directory(path)) return 0;
  std::ifstream in(path, std::ios::in);
  if (in.fail()) return 0;
  int i = 0;
  char ch;
  while (in.get(ch)) buffer[i++] = ch;
  buffer[i] = '\0';
  return 1;
}

int write_value_file(const char* path, int value) {
  std::ofstream out(path, std::ios::binary);
  if (out.fail()) return 0;
  out.write(reinterpret_cast<const char*>(&value), sizeof value);
  // The bytes may sit in the stream's buffer until the close; a full disk
  // shows only there.
  out.close();
  return out.fail() ? 0 : 1;
}

int read_value_file(const char* path, int& value) {
  if (names_directory(path)) return 0;
  std::ifstream in(path, std::ios::binary);
  if (!in.fail()) in.read(reinterpret_cast<char*>(&value), sizeof value);
  return 0;
}

}  // namespace toolkit
