// The details file: written record by record with its header last, read
// whole and held against the arranged list it describes.
#include "engine/details_file.h"

#include <cstring>
#include <new>
#include <utility>

#include "engine/file_details.h"
#include "engine/file_replace.h"
#include "engine/list_pair.h"
#include "file_seek.h"

namespace engine {
namespace {

// Writes a header and one fixed-size record per line of a list, and loads them again if the header
// still fits both files. The writer gathers records in `held_`, writes them out in runs and keeps
// changes to records already written in `late_`. Its calls go open(), then append() and change(),
// then finish(), which puts the header over the zeros that held its place, so a file left before
// that fails the magic check. The reader compares count, list size and list time before it takes
// in the records.
constexpr char details_magic[8] = {'D', 'E', 'T', 'A', 'I', 'L', 'S', '1'};
// Records gathered before one write: 1 MiB.
constexpr std::size_t held_records = 65536;

// Clears the whole header first, so bytes that no field fills are zero. read_header() takes the
// fields from these same offsets, so both must change together.
void encode_header(std::uint64_t count, const entry_details& list, unsigned char* out) {
  std::memset(out, 0, details_header_size);
  std::memcpy(out, details_magic, sizeof details_magic);
  store_u64(count, out + 8);
  store_u64(list.size, out + 16);
  store_u64(static_cast<std::uint64_t>(list.write_time), out + 24);
}

// Reads `size` bytes from `file` into `bytes`, which must be all it holds
// from there. False when they could not be read or memory ran out.
bool read_rest(std::FILE* file, std::uint64_t size, std::vector<unsigned char>* bytes) {
  try {
    bytes->resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return false;
  }
  // A file longer than expected fails too: fgetc() must find the end, and ferror() tells that end
  // from a read error, which also gives EOF.
  return std::fread(bytes->data(), 1, bytes->size(), file) == bytes->size() &&
         std::fgetc(file) == EOF && !std::ferror(file);
}

}  // namespace

std::string details_path_for(const std::string& list_path) {
  return beside_arranged_list(list_path, ".details");
}

// Closes a file that finish() did not get to; finish() sets `file_` to null, so it is not closed
// twice.
details_writer::~details_writer() {
  if (file_ != nullptr) std::fclose(file_);
}

bool details_writer::open(const char* path) {
  file_ = open_partial_file(path);
  if (file_ == nullptr) return false;
  // The header's room, filled in by finish().
  held_.assign(details_header_size, 0);
  held_.reserve(details_header_size + held_records * details_record_size);
  return true;
}

// Counts the held bytes as written even after a failure, so that offsets worked out in change()
// still match `held_`. The failure stays in `failed_`, which stops further writes here and reaches
// the caller through finish().
bool details_writer::write_held() {
  if (!failed_ && !held_.empty()) {
    failed_ = file_ == nullptr || std::fwrite(held_.data(), 1, held_.size(), file_) != held_.size();
  }
  written_ += held_.size();
  held_.clear();
  return !failed_;
}

bool details_writer::append(const entry_details& details) {
  const std::size_t at = held_.size();
  held_.resize(at + details_record_size);
  encode_details(details, &held_[at]);
  ++count_;
  if (held_.size() >= held_records * details_record_size) return write_held();
  return !failed_;
}

// `line` must have been appended already, since its offset indexes `held_` directly. Runs are
// written in whole records, so a record lies either wholly in the file or wholly in `held_`.
void details_writer::change(std::uint64_t line, const entry_details& details) {
  const std::uint64_t at = details_header_size + line * details_record_size;
  if (at >= written_) {
    encode_details(details, &held_[static_cast<std::size_t>(at - written_)]);
    return;
  }
  // Kept in the order of the calls, so of two late changes to one line the second is written last
  // and stands.
  late_.emplace_back();
  late_.back().at = at;
  encode_details(details, late_.back().bytes);
}

// Moves the file position about, so it must run after write_held() has put the last records at the
// end.
bool details_writer::write_late() {
  for (const late_record& record : late_) {
    if (!seek_to(file_, record.at) ||
        std::fwrite(record.bytes, 1, sizeof record.bytes, file_) != sizeof record.bytes) {
      return false;
    }
  }
  late_.clear();
  return true;
}

bool details_writer::finish(const entry_details& list) {
  // A list whose size and time are unknown fails here, as read_header() could not match a file
  // against it.
  if (!write_held() || !list.known || !write_late()) {
    failed_ = true;
  } else {
    unsigned char header[details_header_size];
    encode_header(count_, list, header);
    failed_ = std::fseek(file_, 0, SEEK_SET) != 0 ||
              std::fwrite(header, 1, sizeof header, file_) != sizeof header ||
              !flush_to_disk(file_);
  }
  // Closing can write out buffered bytes and fail, so its result counts. It is done after a
  // failure as well, to let go of the file.
  if (file_ != nullptr && std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

// Gives up the records' memory as well as their contents, and returns false so that a caller can
// refuse and return in one statement.
bool details_file::refuse(std::string reason) {
  available_ = false;
  records_.clear();
  records_.shrink_to_fit();
  reason_ = std::move(reason);
  return false;
}

namespace {

// Reads the header at the start of `stream` (a details file of `file_size`
// bytes) and checks it against the arranged list as `list` tells: sets
// `*count`, or `*reason` when it does not describe that list.
bool read_header(std::FILE* stream, std::uint64_t file_size, const entry_details& list,
                 std::uint64_t* count, std::string* reason) {
  unsigned char header[details_header_size];
  if (file_size < details_header_size ||
      std::fread(header, 1, sizeof header, stream) != sizeof header) {
    *reason = "the details file is cut short";
    return false;
  }
  if (std::memcmp(header, details_magic, sizeof details_magic) != 0) {
    *reason = "the details file is not one";
    return false;
  }
  *count = load_u64(header + 8);
  const std::uint64_t records_size = file_size - details_header_size;
  // Divides the file's size rather than multiplying the count, which comes from the file and could
  // overflow the product. Once this holds, `count * details_record_size` is no more than the
  // file's size, which details_file::open() relies on.
  if (records_size / details_record_size != *count || records_size % details_record_size != 0) {
    *reason = "the details file is cut short or longer than its header tells";
    return false;
  }
  if (!list.known || load_u64(header + 16) != list.size ||
      static_cast<std::int64_t>(load_u64(header + 24)) != list.write_time) {
    *reason = "the list changed after its details were made";
    return false;
  }
  return true;
}

}  // namespace

// On success the caller owns the stream, which stands at the first record, just past the header.
// On failure the result is null and `*reason` is set; `*count` may have been changed as well.
std::FILE* open_details_for(const char* details_path, const char* list_path, std::uint64_t* count,
                            std::string* reason) {
  const entry_details list = file_details(list_path);
  const entry_details file = file_details(details_path);
  if (!file.known || file.is_folder) {
    *reason = "there is no details file";
    return nullptr;
  }
  std::FILE* stream = std::fopen(details_path, "rb");
  if (stream == nullptr) {
    *reason = "the details file couldn't be read";
    return nullptr;
  }
  // Records are read in large runs, each straight into the reader's memory.
  std::setvbuf(stream, nullptr, _IONBF, 0);
  if (!read_header(stream, file.size, list, count, reason)) {
    std::fclose(stream);
    return nullptr;
  }
  return stream;
}

bool details_file::open(const char* details_path, const char* list_path) {
  std::string reason;
  std::FILE* stream = open_details_for(details_path, list_path, &count_, &reason);
  if (stream == nullptr) return refuse(std::move(reason));
  const bool read = read_rest(stream, count_ * details_record_size, &records_);
  std::fclose(stream);
  if (!read) return refuse("the details file couldn't be read");
  available_ = true;
  reason_.clear();
  return true;
}

// Records are matched to lines by position alone, so a differing count makes them all useless and
// they are dropped.
bool details_file::check_line_count(std::uint64_t lines) {
  if (!available_) return false;
  if (lines != count_) return refuse("the details describe another number of lines");
  return true;
}

// A line past the end, or any line after a refusal, gives a default entry_details instead of an
// error.
entry_details details_file::at(std::uint64_t line) const {
  if (!available_ || line >= count_) return entry_details{};
  return decode_details(&records_[line * details_record_size]);
}

}  // namespace engine
