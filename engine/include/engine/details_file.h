// The details file: the size and last write time of every line of the
// arranged list, kept beside it (file_arranged.txt -> file_arranged.details).
//
// A 64-byte header (magic "DETAILS1"; u64 entry count; u64 byte size and i64
// last write time of the arranged list it describes; 32 reserved bytes,
// written as zero and ignored on reading), then one record per line of the
// arranged list, in its order (entry_details.h). All integers little-endian.
// The details count only while the arranged list is the one they were made
// for: its size and write time as the header holds them, and as many lines
// as records; anything else means no details, never an error.
#ifndef ENGINE_DETAILS_FILE_H_
#define ENGINE_DETAILS_FILE_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/entry_details.h"

namespace engine {

constexpr std::size_t details_header_size = 64;

// The details file of the arranged list at `list_path`: its name with a last
// ".txt" taken off, then ".details".
std::string details_path_for(const std::string& list_path);

// Writes a details file record by record, as the entries come, to a partial
// file that is put in place afterwards (file_replace.h); its header is
// written last, once the arranged list it describes is complete.
class details_writer {
 public:
  details_writer() = default;
  details_writer(const details_writer&) = delete;
  details_writer& operator=(const details_writer&) = delete;
  ~details_writer();  // closes a file not finished, as it stands

  // Opens `path` for writing from its start. False when it cannot.
  bool open(const char* path);

  // Adds the record of the next line of the arranged list. False once a
  // write has failed (disk full); the file is then of no use.
  bool append(const entry_details& details);

  // Writes the records still held and the header for the arranged list as
  // `list` (file_details of it, after it was written and flushed) tells,
  // takes the file through to the disk and closes it. False on failure.
  bool finish(const entry_details& list);

  // Changes the record of line `line`, appended already: where it is held
  // at once, else in the file when it is finished.
  void change(std::uint64_t line, const entry_details& details);

  std::uint64_t count() const { return count_; }

 private:
  // A record changed after it was written: its place in the file.
  struct late_record {
    std::uint64_t at;
    unsigned char bytes[details_record_size];
  };

  bool write_held();
  bool write_late();

  std::FILE* file_ = nullptr;
  std::vector<unsigned char> held_;
  std::uint64_t written_ = 0;  // bytes handed to the file, before held_
  std::vector<late_record> late_;
  std::uint64_t count_ = 0;
  bool failed_ = false;
};

// Opens the details file at `details_path` for reading, placed at its first
// record, when it describes the arranged list at `list_path` as that list is
// now (its header, size, and the list's size and write time), and sets
// `*count` to its records. Null, with `*reason` telling why, when it does
// not. The caller checks the line count once the list is read.
std::FILE* open_details_for(const char* details_path, const char* list_path, std::uint64_t* count,
                            std::string* reason);

// The details of an arranged list, read whole into memory.
class details_file {
 public:
  // Reads `details_path` when it describes the arranged list at `list_path`
  // as that list is now. False (and reason() says why) when it does not.
  bool open(const char* details_path, const char* list_path);

  // Keeps the details only if the arranged list, as read, has as many lines
  // as they describe. Called once its lines are counted.
  bool check_line_count(std::uint64_t lines);

  bool available() const { return available_; }
  // Why there are no details, for a message; empty while there are.
  const std::string& reason() const { return reason_; }
  std::uint64_t count() const { return available_ ? count_ : 0; }

  // The details of line `line` (from 0); unknown without details or past
  // the last line.
  entry_details at(std::uint64_t line) const;

 private:
  bool refuse(std::string reason);

  std::vector<unsigned char> records_;
  std::uint64_t count_ = 0;
  bool available_ = false;
  std::string reason_ = "no details were read";
};

}  // namespace engine

#endif  // ENGINE_DETAILS_FILE_H_
