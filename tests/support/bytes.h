// Byte helpers the toolkit's tests share: exactly sized heap copies, so that
// the address sanitizer catches a read past the terminator, and a readable
// form of any bytes for failure messages, and the platform's line ends.
#ifndef TESTS_SUPPORT_BYTES_H_
#define TESTS_SUPPORT_BYTES_H_

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace testing_support {

// A string literal with its embedded NUL bytes kept.
// Example: bytes("a\0b") => a string of 3 bytes
template <std::size_t N>
std::string bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

// A heap copy of exactly bytes.size()+1 bytes (the bytes and a terminator).
inline std::unique_ptr<char[]> exact_text(const std::string& bytes) {
  std::unique_ptr<char[]> text(new char[bytes.size() + 1]);
  std::memcpy(text.get(), bytes.c_str(), bytes.size() + 1);
  return text;
}

// Bytes as a readable literal: non-printable ones as \xNN.
// Example: shown("a\tb") => "'a\x09b'"
inline std::string shown(const std::string& bytes) {
  std::string out = "'";
  for (unsigned char ch : bytes) {
    if (ch >= 32 && ch < 127) {
      out += static_cast<char>(ch);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", ch);
      out += escaped;
    }
  }
  return out + "'";
}

// Text as the programs write it, with each "\n" as the platform's line end:
// CR LF on Windows, LF elsewhere.
inline std::string native(const std::string& text) {
#ifdef _WIN32
  std::string converted;
  for (char ch : text) {
    if (ch == '\n') converted += '\r';
    converted += ch;
  }
  return converted;
#else
  return text;
#endif
}

}  // namespace testing_support

#endif  // TESTS_SUPPORT_BYTES_H_
