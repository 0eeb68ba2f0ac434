// The details file: its records, a file written and read back, and every
// file it refuses (another list, a changed list, a cut or foreign file).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/details_file.h"
#include "engine/details_stream.h"
#include "engine/entry_details.h"
#include "engine/file_details.h"
#include "support/scratch_dir.h"

namespace {

using engine::entry_details;
using testing_support::scratch_dir;

// The order in these braces is size, write_time, is_folder, known. Both helpers build known
// entries, so a test that needs an unknown one writes it out or uses entry_details{}, whose four
// fields are zero and false.
entry_details file_of(std::uint64_t size, std::int64_t time) {
  return entry_details{size, time, false, true};
}
entry_details folder_of(std::uint64_t size, std::int64_t time) {
  return entry_details{size, time, true, true};
}

// Compares the four fields one by one, so a record that loses just its folder or known flag counts
// as different.
bool same(const entry_details& a, const entry_details& b) {
  return a.size == b.size && a.write_time == b.write_time && a.is_folder == b.is_folder &&
         a.known == b.known;
}

// Turns one encoded record into a string, so a failed comparison shows its bytes. The length is
// passed because a record holds zero bytes, at which a plain C string would end.
std::string record_bytes(const entry_details& details) {
  unsigned char record[engine::details_record_size];
  engine::encode_details(details, record);
  return std::string(reinterpret_cast<const char*>(record), sizeof record);
}

// Fixes the layout on disk: eight bytes of size with two flags in its top bits, then eight bytes
// of signed time, both lowest byte first. Size 0x0102 therefore starts 02 01.
TEST(DetailsRecord, KeepsSizeKindAndTimeInLittleEndian) {
  EXPECT_EQ(record_bytes(file_of(0x0102, 0x0A0B)),
            std::string("\x02\x01\0\0\0\0\0\0\x0B\x0A\0\0\0\0\0\0", 16));
  // Byte 7 carries the flags: 0x80 marks a folder and 0x40 an unknown entry. A time of -1 is eight
  // FF bytes, so times before 1970 keep their sign.
  EXPECT_EQ(record_bytes(folder_of(1, -1)),
            std::string("\x01\0\0\0\0\0\0\x80\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 16));
  EXPECT_EQ(record_bytes(entry_details{}), std::string("\0\0\0\0\0\0\0\x40\0\0\0\0\0\0\0\0", 16));
}

TEST(DetailsRecord, ReadsBackWhatItWrote) {
  // The two flags leave 62 bits for the size, so this is the largest one that comes back
  // unchanged.
  const std::uint64_t largest = (std::uint64_t{1} << 62) - 1;
  const entry_details cases[] = {
      file_of(0, 0),
      file_of(812, 17660000000000000),
      file_of(largest, INT64_MAX),
      folder_of(5 * 1024 * 1024, -116444736000000000),
      entry_details{0, 0, true, false},
      entry_details{},
  };
  // The cases include an unknown folder, which must keep its folder flag although it has no size
  // or time.
  for (const entry_details& details : cases) {
    unsigned char record[engine::details_record_size];
    engine::encode_details(details, record);
    EXPECT_TRUE(same(engine::decode_details(record), details)) << details.size;
  }
}

// UINT64_MAX has the two flag bits set as well. Stored without the cap, it would read back as an
// unknown folder instead of a very large file.
TEST(DetailsRecord, CapsASizeBeyondItsBitsAndDropsWhatAnUnknownEntryHolds) {
  unsigned char record[engine::details_record_size];
  engine::encode_details(file_of(UINT64_MAX, 5), record);
  const entry_details capped = engine::decode_details(record);
  EXPECT_EQ(capped.size, (std::uint64_t{1} << 62) - 1);
  EXPECT_FALSE(capped.is_folder);
  EXPECT_TRUE(capped.known);

  // For an unknown entry the size 77 and the time 99 are not stored: the record equals that of
  // entry_details{}, so equal meaning gives equal bytes.
  engine::encode_details(entry_details{77, 99, false, false}, record);
  EXPECT_TRUE(same(engine::decode_details(record), entry_details{}));
}

// One ".txt" at the very end is replaced, so "list.txt.txt" keeps its first one. A name without it
// simply gets ".details" added.
TEST(DetailsPath, TakesTheListsNameWithoutTxt) {
  EXPECT_EQ(engine::details_path_for("file_arranged.txt"), "file_arranged.details");
  EXPECT_EQ(engine::details_path_for("d/list.txt.txt"), "d/list.txt.details");
  EXPECT_EQ(engine::details_path_for("list"), "list.details");
}

TEST(FileDetails, TellsSizeKindAndTimeOfAPath) {
  scratch_dir dir;
  dir.write("a.bin", std::string(1234, 'x'));
  const std::string file = (dir / "a.bin").string();
  const entry_details details = engine::file_details(file.c_str());
  EXPECT_TRUE(details.known);
  EXPECT_FALSE(details.is_folder);
  EXPECT_EQ(details.size, 1234u);
  // Written just now: within a day of the system clock.
  const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count() *
                           engine::ticks_per_second;
  // Ties write_time to the clock's 1970 epoch. Counted from 1601, for instance, it would be off by
  // centuries, far outside one day.
  EXPECT_LT(std::llabs(details.write_time - now), 86400 * engine::ticks_per_second);

  // A write time set an hour on reads as that much later (in whole seconds,
  // which every system's calls to set it keep).
  const auto set =
      std::chrono::floor<std::chrono::seconds>(std::filesystem::file_time_type::clock::now());
  // Two readings are subtracted, so a fixed offset between the file clock and the system clock
  // cancels out and the unit of a tick is tested by itself.
  std::filesystem::last_write_time(dir / "a.bin", set);
  const std::int64_t before = engine::file_details(file.c_str()).write_time;
  std::filesystem::last_write_time(dir / "a.bin", set + std::chrono::hours(1));
  EXPECT_EQ(engine::file_details(file.c_str()).write_time - before,
            3600 * engine::ticks_per_second);

  const entry_details folder = engine::file_details(dir.path().string().c_str());
  EXPECT_TRUE(folder.known);
  EXPECT_TRUE(folder.is_folder);
  EXPECT_EQ(folder.size, 0u);

  // A path that can't be looked up gives an entry with known false; there is no separate error to
  // check.
  EXPECT_FALSE(engine::file_details((dir / "missing").string().c_str()).known);
}

// A list of `lines` lines and its details file, as the lister leaves them.
class DetailsFile : public ::testing::Test {
 protected:
  // Records of `changed` lines are changed once all are appended.
  void make(std::size_t lines, const std::vector<std::size_t>& changed = {}) {
    // Each line is seven bytes long: n, |, C, :, a backslash, n and the line feed. Tests that
    // rewrite the list at the same size count on this 7.
    std::string list;
    for (std::size_t line = 0; line < lines; ++line) list += "n|C:\\n\n";
    dir.write("file_arranged.txt", list);
    // The time must be set before finish() below, which stores the list's size and time in the
    // details file for open() to compare.
    std::filesystem::last_write_time(dir / "file_arranged.txt", list_time);
    written.clear();
    for (std::size_t line = 0; line < lines; ++line) {
      written.push_back(line % 7 == 3   ? entry_details{}
                        : line % 5 == 0 ? folder_of(line * 1000, 42 + line)
                                        : file_of(line, -static_cast<std::int64_t>(line)));
    }
    engine::details_writer writer;
    ASSERT_TRUE(writer.open(details_path().c_str()));
    for (const entry_details& details : written) ASSERT_TRUE(writer.append(details));
    // The expected record is changed along with the file's, so written stays what a reader must
    // return. Changing a record does not add one, hence the unchanged count after the loop.
    for (const std::size_t line : changed) {
      written[line] = folder_of(line + 12345, 7);
      writer.change(line, written[line]);
    }
    EXPECT_EQ(writer.count(), lines);
    ASSERT_TRUE(writer.finish(engine::file_details(list_path().c_str())));
  }

  std::string list_path() const { return (dir / "file_arranged.txt").string(); }
  std::string details_path() const { return (dir / "file_arranged.details").string(); }

  bool read(engine::details_file* file) const {
    return file->open(details_path().c_str(), list_path().c_str());
  }

  // Opens the details and expects them refused with a reason and no records.
  void expect_refused(const char* what) const {
    // A refusal must leave the object usable: at(0) answers with an unknown entry instead of
    // reading a record that isn't there.
    engine::details_file file;
    EXPECT_FALSE(read(&file)) << what;
    EXPECT_FALSE(file.available()) << what;
    EXPECT_FALSE(file.reason().empty()) << what;
    EXPECT_EQ(file.count(), 0u) << what;
    EXPECT_FALSE(file.at(0).known) << what;
    // The stream refuses the same files.
    engine::details_stream stream;
    EXPECT_FALSE(stream.open(details_path().c_str(), list_path().c_str())) << what;
    // Both readers must give the same reason, so a check added to one needs its match in the
    // other.
    EXPECT_EQ(stream.reason(), file.reason()) << what;
    EXPECT_FALSE(stream.at(0).known) << what;
  }

  // GoogleTest builds a new fixture for each test, so the folder and list_time are fresh per test,
  // while several make() calls within one test share them.
  scratch_dir dir;
  std::vector<entry_details> written;
  // The list's write time, in whole seconds, which every system's calls to
  // set it keep.
  const std::filesystem::file_time_type list_time =
      std::chrono::floor<std::chrono::seconds>(std::filesystem::file_time_type::clock::now()) -
      std::chrono::hours(1);
};

TEST_F(DetailsFile, ReadsBackEveryRecordInLineOrderAcrossWrites) {
  // More records than one write holds.
  make(70000);
  const std::string bytes = dir.read("file_arranged.details");
  // The size follows from the header and 16 bytes a record, here 1,120,000 bytes of records for
  // 70000 lines.
  ASSERT_EQ(bytes.size(), engine::details_header_size + 16 * written.size());
  EXPECT_EQ(bytes.substr(0, 8), "DETAILS1");
  EXPECT_EQ(bytes.substr(32, 32), std::string(32, '\0'));

  engine::details_file file;
  ASSERT_TRUE(read(&file)) << file.reason();
  EXPECT_TRUE(file.reason().empty());
  ASSERT_TRUE(file.check_line_count(written.size()));
  ASSERT_EQ(file.count(), written.size());
  // ASSERT stops at the first wrong record; EXPECT could print 70000 failures.
  for (std::size_t line = 0; line < written.size(); ++line) {
    ASSERT_TRUE(same(file.at(line), written[line])) << line;
  }
  // One past the last line is a valid question, answered with an unknown entry.
  EXPECT_FALSE(file.at(written.size()).known);
}

// A record changed after it was appended: one gone to the file already,
// one still held.
TEST_F(DetailsFile, ReadsBackRecordsChangedAfterTheyWereAppended) {
  make(70000, {0, 1, 40000, 69999});
  engine::details_file file;
  ASSERT_TRUE(read(&file)) << file.reason();
  ASSERT_EQ(file.count(), written.size());
  // Compares all lines, not just the four changed ones, because a change written at a wrong offset
  // would damage a neighbour.
  for (std::size_t line = 0; line < written.size(); ++line) {
    ASSERT_TRUE(same(file.at(line), written[line])) << line;
  }
}

TEST_F(DetailsFile, ServesAnEmptyList) {
  // No lines still make a valid details file, a header without records, which must not be taken
  // for a cut one.
  make(0);
  engine::details_file file;
  ASSERT_TRUE(read(&file)) << file.reason();
  EXPECT_TRUE(file.check_line_count(0));
  EXPECT_FALSE(file.at(0).known);
}

TEST_F(DetailsFile, IgnoresItsReservedBytes) {
  make(3);
  std::string bytes = dir.read("file_arranged.details");
  // Bytes 32 to 63 are written as zeros, but a reader must accept other values there.
  bytes.replace(32, 32, std::string(32, '\x5A'));
  dir.write("file_arranged.details", bytes);
  engine::details_file file;
  EXPECT_TRUE(read(&file)) << file.reason();
}

// Each case spoils one thing in a good file. In the header the magic ends at byte 7, the count at
// byte 15, the list's size starts at byte 16 and its time at byte 24. The length must match the
// count exactly, so a byte or a record too many is refused like one too few.
TEST_F(DetailsFile, RefusesAFileThatIsNotTheListsDetails) {
  struct damage {
    const char* what;
    void (*apply)(std::string* bytes);
  };
  const damage cases[] = {
      {"wrong magic", [](std::string* bytes) { (*bytes)[7] = '2'; }},
      {"cut inside a record", [](std::string* bytes) { bytes->pop_back(); }},
      {"a record short", [](std::string* bytes) { bytes->resize(bytes->size() - 16); }},
      {"a byte more", [](std::string* bytes) { bytes->push_back('\0'); }},
      {"a record more", [](std::string* bytes) { bytes->append(16, '\0'); }},
      {"cut inside the header", [](std::string* bytes) { bytes->resize(40); }},
      {"empty", [](std::string* bytes) { bytes->clear(); }},
      {"count too large", [](std::string* bytes) { (*bytes)[15] = '\x7F'; }},
      {"another list's size", [](std::string* bytes) { (*bytes)[16] ^= 1; }},
      {"another list's time", [](std::string* bytes) { (*bytes)[24] ^= 1; }},
  };
  for (const damage& each : cases) {
    // Made anew for each case, since the case before left its damage in the file.
    make(10);
    std::string bytes = dir.read("file_arranged.details");
    each.apply(&bytes);
    dir.write("file_arranged.details", bytes);
    expect_refused(each.what);
  }
}

TEST_F(DetailsFile, RefusesDetailsOfAListChangedSinceOrMissing) {
  make(4);
  const auto time = list_time;

  // Rewritten with other lines of the same size.
  dir.write("file_arranged.txt", std::string(4 * 7, 'x'));
  // Writing the list gave it a new time. It is put back so that the size and time stored in the
  // header match again.
  std::filesystem::last_write_time(dir / "file_arranged.txt", time);
  {
    engine::details_file file;
    // The lines themselves are not compared, so a rewrite that keeps both size and time goes
    // unnoticed.
    EXPECT_TRUE(read(&file)) << "size and time agree: the details are taken";
  }

  // Now 29 bytes instead of 28 with the time restored, so the size alone causes the refusal; the
  // next case keeps 28 bytes and moves just the time.
  dir.write("file_arranged.txt", std::string(4 * 7 + 1, 'x'));
  std::filesystem::last_write_time(dir / "file_arranged.txt", time);
  expect_refused("list grown");

  dir.write("file_arranged.txt", std::string(4 * 7, 'x'));
  std::filesystem::last_write_time(dir / "file_arranged.txt", time + std::chrono::seconds(2));
  expect_refused("list touched");

  std::filesystem::remove(dir / "file_arranged.txt");
  expect_refused("list gone");

  // Puts both files back, so the refusals below come from the details file and not from the list
  // removed above.
  make(4);
  std::filesystem::remove(dir / "file_arranged.details");
  expect_refused("no details file");
  std::filesystem::create_directory(dir / "file_arranged.details");
  expect_refused("a folder of that name");
}

TEST_F(DetailsFile, DropsTheDetailsWhenTheListHasAnotherLineCount) {
  make(6);
  // Opening succeeds, since size and time agree; the line count is known only to the caller, who
  // must pass it in. A mismatch drops the records for good, as too few or too many lines would
  // pair lines with wrong entries.
  for (const std::uint64_t lines : {0, 5, 7}) {
    engine::details_file file;
    ASSERT_TRUE(read(&file)) << file.reason();
    EXPECT_FALSE(file.check_line_count(lines)) << lines;
    EXPECT_FALSE(file.available());
    EXPECT_FALSE(file.reason().empty());
    EXPECT_FALSE(file.at(0).known);
  }
}

// The stream reads the same records forward, line after line or far apart,
// across the windows it reads at once.
TEST_F(DetailsFile, StreamReadsRecordsForwardAcrossWindows) {
  make(70000);
  for (const std::uint64_t step : {1, 3, 200, 257, 4095, 4097, 30000}) {
    engine::details_stream stream;
    ASSERT_TRUE(stream.open(details_path().c_str(), list_path().c_str())) << stream.reason();
    EXPECT_TRUE(stream.reason().empty());
    for (std::uint64_t line = step / 2; line < written.size(); line += step) {
      ASSERT_TRUE(same(stream.at(line), written[line])) << step << " " << line;
      ASSERT_TRUE(same(stream.at(line), written[line])) << step << " " << line << " again";
    }
    // Reading past the end does not make the stream unavailable, as the matching count after it
    // shows; the wrong count does.
    EXPECT_FALSE(stream.at(written.size()).known);
    EXPECT_TRUE(stream.check_line_count(written.size()));
    EXPECT_FALSE(stream.check_line_count(written.size() + 1));
    EXPECT_FALSE(stream.available());
    EXPECT_FALSE(stream.reason().empty());
  }
}

TEST_F(DetailsFile, WriterFailsWithoutTheListsDetailsOrAPlaceToWrite) {
  dir.write("file_arranged.txt", "");
  {
    engine::details_writer writer;
    ASSERT_TRUE(writer.open(details_path().c_str()));
    // Without the list's size and time the header could not say which list the records belong to,
    // so finish() fails on an unknown entry.
    EXPECT_FALSE(writer.finish(entry_details{}));
  }
  engine::details_writer writer;
  // The writer does not create missing folders; open() reports the failure.
  EXPECT_FALSE(writer.open((dir / "no folder" / "x.details").string().c_str()));
}

}  // namespace
