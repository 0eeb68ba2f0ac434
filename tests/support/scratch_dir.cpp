/*
 * Gives each scratch_dir its own folder under the system's temporary folder, removed with the
 * object, and moves file contents in and out as raw bytes.
 */
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>

namespace testing_support {
namespace fs = std::filesystem;

namespace {

std::string unique_name() {
  // Keeps names apart when one process makes two folders within the same clock tick.
  static std::atomic<unsigned> counter{0};
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::ostringstream name;
  name << "toolkit-" << (info ? info->name() : "test") << '-'
       << std::chrono::steady_clock::now().time_since_epoch().count() << '-' << counter++;
  std::string text = name.str();
  // A parameterized test's name holds a slash, which would nest folders: "Reads/0" becomes
  // "Reads_0".
  for (char& ch : text) {
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-') ch = '_';
  }
  return text;
}

}  // namespace

scratch_dir::scratch_dir() : path_(fs::temp_directory_path() / unique_name()) {
  fs::create_directories(path_);
}

scratch_dir::~scratch_dir() {
  // With an error_code, a failed removal is not thrown out of the destructor, which would end the
  // test program.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void scratch_dir::write(const std::string& name, const std::string& bytes) const {
  write_file(path_ / name, bytes);
}

std::string scratch_dir::read(const std::string& name) const {
  // Not fatal: a missing file fails the test, then reads as empty.
  EXPECT_TRUE(exists(name)) << name << " is missing";
  return read_file(path_ / name);
}

bool scratch_dir::exists(const std::string& name) const {
  std::error_code ignored;
  return fs::exists(path_ / name, ignored);
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // ASSERT_TRUE returns from this function only; the caller carries on.
  ASSERT_TRUE(out.good()) << "cannot write " << file;
}

}  // namespace testing_support
