// What the fuzz targets share: the engines' files in memory, and reporting a
// difference from a model as a crash with both sides shown.
#ifndef FUZZ_FUZZ_SUPPORT_H_
#define FUZZ_FUZZ_SUPPORT_H_

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz_support {

// A read-only FILE* over a copy of `bytes`.
class memory_input {
 public:
  explicit memory_input(const std::string& bytes) : bytes_(bytes) {
    file_ = fmemopen(bytes_.empty() ? nullptr : &bytes_[0], bytes_.size(), "rb");
    if (file_ == nullptr) std::abort();
  }
  ~memory_input() { std::fclose(file_); }
  memory_input(const memory_input&) = delete;
  memory_input& operator=(const memory_input&) = delete;

  std::FILE* file() const { return file_; }

 private:
  std::string bytes_;
  std::FILE* file_;
};

// A FILE* that collects what is written to it.
class memory_output {
 public:
  memory_output() {
    file_ = open_memstream(&data_, &size_);
    if (file_ == nullptr) std::abort();
  }
  ~memory_output() {
    if (file_ != nullptr) std::fclose(file_);
    std::free(data_);
  }
  memory_output(const memory_output&) = delete;
  memory_output& operator=(const memory_output&) = delete;

  std::FILE* file() const { return file_; }

  // Everything written; the file is closed.
  std::string contents() {
    std::fclose(file_);
    file_ = nullptr;
    return std::string(data_, size_);
  }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* file_;
};

// `bytes` with every byte outside printable ASCII written as \xNN.
inline std::string escaped(const std::string& bytes) {
  std::string out;
  for (unsigned char ch : bytes) {
    if (ch >= 32 && ch < 127 && ch != '\\') {
      out += static_cast<char>(ch);
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02x", ch);
      out += code;
    }
  }
  return out;
}

// Crashes, so that the fuzzer keeps the input, when `actual` differs from
// `expected`.
inline void expect_same(const char* what, const std::string& actual, const std::string& expected,
                        const std::string& input) {
  if (actual == expected) return;
  std::fprintf(stderr, "%s differs from the model\n input:    %s\n actual:   %s\n expected: %s\n",
               what, escaped(input).c_str(), escaped(actual).c_str(), escaped(expected).c_str());
  std::abort();
}

inline void expect_equal(const char* what, long long actual, long long expected,
                         const std::string& input) {
  if (actual == expected) return;
  std::fprintf(stderr,
               "%s differs from the model\n input:    %s\n actual:   %lld\n expected: %lld\n", what,
               escaped(input).c_str(), actual, expected);
  std::abort();
}

}  // namespace fuzz_support

#endif  // FUZZ_FUZZ_SUPPORT_H_
