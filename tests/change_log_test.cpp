// The change log as a finder reads it while a keeper appends to it: the tie
// to the list, lines read only once whole, logs started anew, and lines
// that are not records.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "engine/change_log.h"
#include "engine/entry_details.h"
#include "support/scratch_dir.h"

namespace {

using engine::change_log_reader;
using engine::entry_details;
using engine::logged_change;
using testing_support::scratch_dir;

// The list the logs below follow.
const entry_details the_list{1234, 133000000000000000, false, true};

// The first line of a log, which ties it to one list: the size and write time must equal those of
// the list given to read_new, and the serial tells one log from the next. For the_list and serial
// "7" it is "lister changes 1 1234 133000000000000000 7" and a line feed.
std::string header_for(const entry_details& list, const std::string& serial) {
  return "lister changes 1 " + std::to_string(list.size) + " " + std::to_string(list.write_time) +
         " " + serial + "\n";
}

// A log read again and again as it grows, as a finder does.
class ChangeLog : public ::testing::Test {
 protected:
  std::string path() const { return (dir / "file_arranged.changes").string(); }
  void write(const std::string& bytes) { dir.write("file_arranged.changes", bytes); }
  // Gives what the reader has not handed out before, since the reader member keeps its place
  // between calls. An empty result may mean a refused log or one with nothing new; tests that must
  // tell these apart pass `read`.
  std::vector<logged_change> read_new(bool* read = nullptr) {
    std::vector<logged_change> changes;
    const bool was_read = reader.read_new(path(), the_list, &changes);
    if (read != nullptr) *read = was_read;
    return changes;
  }
  // Flattens the new records to sign and line, such as "-b.txt|C:\\b.txt", so that one comparison
  // checks kind, text and order. Sizes, times and the reader's verdict are dropped.
  std::vector<std::string> lines_read() {
    std::vector<std::string> lines;
    for (const logged_change& change : read_new()) {
      lines.push_back((change.added ? "+" : "-") + change.line);
    }
    return lines;
  }

  // GoogleTest builds a new fixture for each test, so neither files nor a reading place carry over
  // from one test to another.
  scratch_dir dir;
  change_log_reader reader;
};

// One ".txt" at the end gives way to ".changes", so a.txt.txt becomes a.txt.changes; a name
// without it just gains the ending.
TEST(ChangeLogPath, TakesTheTxtOffOnce) {
  EXPECT_EQ(engine::change_log_path_for("file_arranged.txt"), "file_arranged.changes");
  EXPECT_EQ(engine::change_log_path_for("C:\\l\\a.txt.txt"), "C:\\l\\a.txt.changes");
  EXPECT_EQ(engine::change_log_path_for("list"), "list.changes");
}

TEST_F(ChangeLog, ReadsAddedAndGoneRecordsWithTheirDetails) {
  // The top two bits of the size field are flags and do not belong to the size: 2^63 + 10 reads as
  // a folder of size 10.
  const std::uint64_t folder_bit = std::uint64_t{1} << 63;
  const std::uint64_t unknown_bit = std::uint64_t{1} << 62;
  // An added record holds size, write time and line, parted by single blanks; a gone record has
  // its line right behind the minus sign.
  write(header_for(the_list, "7") + "+4096 133000000000000001 a.txt|C:\\d\\a.txt\n" +
        "-old.txt|C:\\d\\old.txt\n" + "+" + std::to_string(folder_bit | 10) + " -5 d|C:\\d\\d\n" +
        "+" + std::to_string(unknown_bit | 99) + " 77 u.txt|C:\\u.txt\n");
  bool read = false;
  const std::vector<logged_change> changes = read_new(&read);
  EXPECT_TRUE(read);
  ASSERT_EQ(changes.size(), 4u);
  EXPECT_TRUE(changes[0].added);
  EXPECT_EQ(changes[0].line, "a.txt|C:\\d\\a.txt");
  EXPECT_EQ(changes[0].details.size, 4096u);
  EXPECT_EQ(changes[0].details.write_time, 133000000000000001);
  EXPECT_TRUE(changes[0].details.known);
  EXPECT_FALSE(changes[0].details.is_folder);
  EXPECT_FALSE(changes[1].added);
  EXPECT_EQ(changes[1].line, "old.txt|C:\\d\\old.txt");
  EXPECT_TRUE(changes[2].details.is_folder);
  EXPECT_EQ(changes[2].details.size, 10u);
  EXPECT_EQ(changes[2].details.write_time, -5);
  EXPECT_FALSE(changes[3].details.known);
  EXPECT_TRUE(read_new().empty()) << "each record is read once";
}

TEST_F(ChangeLog, IgnoresTheLogOfAnotherList) {
  // One differs in size by 1, the other in write time by 1; either is enough to refuse the log.
  const entry_details others[] = {{1235, the_list.write_time, false, true},
                                  {the_list.size, the_list.write_time + 1, false, true}};
  for (const entry_details& other : others) {
    write(header_for(other, "1") + "+1 1 a.txt|C:\\a.txt\n");
    bool read = true;
    EXPECT_TRUE(read_new(&read).empty());
    EXPECT_FALSE(read);
  }
  // Nothing at all, a header cut after the size, another number after "changes", and a header
  // right but for its missing line feed, which therefore may still be growing.
  const std::string no_header[] = {
      "", "lister changes 1 1234\n",
      "lister changes 2 1234 " + std::to_string(the_list.write_time) + " 1\n",
      "lister changes 1 1234 133000000000000000 1"};
  for (const std::string& bytes : no_header) {
    write(bytes);
    bool read = true;
    read_new(&read);
    EXPECT_FALSE(read) << bytes;
  }
  std::vector<logged_change> changes;
  EXPECT_FALSE(reader.read_new((dir / "none.changes").string(), the_list, &changes));
}

TEST_F(ChangeLog, ReadsALastLineOnlyOnceItIsWhole) {
  const std::string header = header_for(the_list, "1");
  write(header + "+1 1 a.txt|C:\\a.txt\n+2 2 b.t");
  EXPECT_EQ(lines_read(), std::vector<std::string>{"+a.txt|C:\\a.txt"});
  // This cut line already has a separator and would pass for a record with the path C:\b.t, so
  // only the missing line feed can hold it back.
  write(header + "+1 1 a.txt|C:\\a.txt\n+2 2 b.txt|C:\\b.t");
  EXPECT_TRUE(lines_read().empty());
  write(header + "+1 1 a.txt|C:\\a.txt\n+2 2 b.txt|C:\\b.txt\n-a.txt|C:\\a.txt\n");
  // The reader must resume at the start of the cut line: going on from the end of the bytes it saw
  // would lose the front of the b.txt record.
  EXPECT_EQ(lines_read(), (std::vector<std::string>{"+b.txt|C:\\b.txt", "-a.txt|C:\\a.txt"}));
}

TEST_F(ChangeLog, ToleratesCrLfLineEnds) {
  std::string header = header_for(the_list, "1");
  // The header's last character is its line feed, so size() - 1 puts the carriage return just
  // before it.
  header.insert(header.size() - 1, "\r");
  write(header + "+1 1 a.txt|C:\\a.txt\r\n-b.txt|C:\\b.txt\r\n");
  EXPECT_EQ(lines_read(), (std::vector<std::string>{"+a.txt|C:\\a.txt", "-b.txt|C:\\b.txt"}));
}

TEST_F(ChangeLog, ReadsALogStartedAnewFromItsStart) {
  write(header_for(the_list, "1") + "+1 1 a.txt|C:\\a.txt\n+1 1 b.txt|C:\\b.txt\n");
  EXPECT_EQ(lines_read().size(), 2u);
  // Another serial, longer than what was read.
  write(header_for(the_list, "2") + "+1 1 c.txt|C:\\c.txt\n+1 1 d.txt|C:\\d.txt\n" +
        "+1 1 e.txt|C:\\e.txt\n");
  // The length gives no hint here: going on from the old place would skip two records of equal
  // length and find just e.txt, 1 instead of 3.
  EXPECT_EQ(lines_read().size(), 3u);
  // The same serial, shorter than what was read.
  write(header_for(the_list, "2") + "-c.txt|C:\\c.txt\n");
  EXPECT_EQ(lines_read(), std::vector<std::string>{"-c.txt|C:\\c.txt"});
  // Gone, then back.
  std::filesystem::remove(dir / "file_arranged.changes");
  bool read = true;
  read_new(&read);
  EXPECT_FALSE(read);
  write(header_for(the_list, "3") + "+1 1 f.txt|C:\\f.txt\n");
  EXPECT_EQ(lines_read(), std::vector<std::string>{"+f.txt|C:\\f.txt"});
}

TEST_F(ChangeLog, SkipsLinesThatAreNoRecordsAndReadsOn) {
  const std::string odd_lines[] = {
      "",
      "\r",
      "*1 1 a.txt|C:\\a.txt",
      "+",
      "-",
      "+1 a.txt|C:\\a.txt",
      "+x 1 a.txt|C:\\a.txt",
      "+1 y a.txt|C:\\a.txt",
      "+1  1 a.txt|C:\\a.txt",
      "+99999999999999999999999 1 a.txt|C:\\a.txt",
      "+1 1 no separator",
      "-no separator",
      "-a.txt|",
      "+1 1 |||",
      std::string("-a\0b|C:\\a", 9),
      "\x80\xff\xfe binary \x01\x02|",
  };
  std::string log = header_for(the_list, "1");
  // A good record follows each odd line, so a reader that gives up, or swallows the next line
  // along with a bad one, comes out short in the count below.
  for (const std::string& odd : odd_lines) log += odd + "\n+1 1 ok.txt|C:\\ok.txt\n";
  write(log);
  const std::vector<std::string> read = lines_read();
  EXPECT_EQ(read.size(), std::size(odd_lines));
  for (const std::string& line : read) EXPECT_EQ(line, "+ok.txt|C:\\ok.txt");
}

TEST_F(ChangeLog, PassesOverAHugeLineWithoutHoldingIt) {
  // Sign, size, time and separator are all in order, so nothing but its length of over 5 MiB rules
  // this line out.
  const std::string huge = "+1 1 " + std::string(5u << 20, 'x') + "|C:\\x";
  write(header_for(the_list, "1") + huge + "\n-a.txt|C:\\a.txt\n");
  EXPECT_EQ(lines_read(), std::vector<std::string>{"-a.txt|C:\\a.txt"});
  // Still being written: nothing, until it ends.
  write(header_for(the_list, "2") + huge);
  EXPECT_TRUE(lines_read().empty());
  write(header_for(the_list, "2") + huge + "\n-b.txt|C:\\b.txt\n");
  // The end of the huge line came in a later read than its start, and its tail must not be taken
  // for a line of its own.
  EXPECT_EQ(lines_read(), std::vector<std::string>{"-b.txt|C:\\b.txt"});
}

TEST_F(ChangeLog, ReadsAGreatGrowthInPiecesAtLineEnds) {
  std::string log = header_for(the_list, "1");
  const std::size_t records = 400000;  // some 7 MB
  for (std::size_t i = 0; i < records; ++i) log += "-f" + std::to_string(i) + ".txt|C:\\f\n";
  write(log);
  std::vector<logged_change> all;
  int reads = 0;
  // An empty read ends the loop, so a read with whole records still ahead must hand out at least
  // one of them.
  for (std::vector<logged_change> read = read_new(); !read.empty(); read = read_new()) {
    all.insert(all.end(), read.begin(), read.end());
    ++reads;
  }
  EXPECT_GT(reads, 1);
  ASSERT_EQ(all.size(), records);
  // A record lost or split where two pieces meet would change the count or shift the numbers
  // behind it; a sample at every 9999th place shows such a shift.
  for (std::size_t i = 0; i < records; i += 9999) {
    EXPECT_EQ(all[i].line, "f" + std::to_string(i) + ".txt|C:\\f");
  }
}

// The counterpart of the huge line: a path of 100009 characters is long but still a record, so a
// limit on line length must lie above it.
TEST_F(ChangeLog, KeepsLongPathsWhole) {
  const std::string path = "C:\\" + std::string(100000, 'p') + "\\n.txt";
  write(header_for(the_list, "1") + "-n.txt|" + path + "\n");
  EXPECT_EQ(lines_read(), std::vector<std::string>{"-n.txt|" + path});
}

}  // namespace
