// A whole file mapped into memory for reading, so that a program that holds
// a large list in memory shares the system's cached copy instead of making
// its own.
#ifndef TOOLKIT_DETAIL_MAPPED_FILE_H_
#define TOOLKIT_DETAIL_MAPPED_FILE_H_

#include <cstddef>

namespace toolkit {

class mapped_file {
 public:
  // Maps all of `path`, without reading it yet. mapped() is false when it cannot be mapped (it
  // cannot be opened, is empty, or the system refuses); read it another way then.
  explicit mapped_file(const char* path);
  ~mapped_file();
  mapped_file(const mapped_file&) = delete;
  mapped_file& operator=(const mapped_file&) = delete;

  bool mapped() const { return data_ != nullptr; }

  // Asks the system to bring [from, from + size) of the mapping into memory
  // now, in one go, rather than a page at a time as it is first read. Only
  // a hint: does nothing where the system has no such request.
  void read_ahead(const char* from, std::size_t size) const;
  const char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  [[maybe_unused]] void* handle_ = nullptr;  // the mapping object, where the platform has one
};

}  // namespace toolkit

#endif  // TOOLKIT_DETAIL_MAPPED_FILE_H_
