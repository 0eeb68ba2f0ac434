// A fresh, empty working folder per test, removed again afterwards, with
// byte-exact file helpers.
#ifndef TESTS_SUPPORT_SCRATCH_DIR_H_
#define TESTS_SUPPORT_SCRATCH_DIR_H_

#include <filesystem>
#include <string>

namespace testing_support {

class scratch_dir {
 public:
  scratch_dir();
  ~scratch_dir();
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // Writes `bytes` to the file `name` exactly (binary).
  void write(const std::string& name, const std::string& bytes) const;
  // The exact bytes of the file `name` (binary); fails the test when it is missing.
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// The exact bytes of a file; empty when it cannot be read.
std::string read_file(const std::filesystem::path& file);
void write_file(const std::filesystem::path& file, const std::string& bytes);

}  // namespace testing_support

#endif  // TESTS_SUPPORT_SCRATCH_DIR_H_
