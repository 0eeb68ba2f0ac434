// An arranged list with its details file beside it, written with the
// engine's writer as the lister leaves them, for tests of filters.
#ifndef TESTS_SUPPORT_DETAILS_LIST_H_
#define TESTS_SUPPORT_DETAILS_LIST_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/details_file.h"
#include "engine/entry_details.h"
#include "engine/file_details.h"
#include "support/scratch_dir.h"

namespace testing_support {

// Writes `list` to `name` in `dir` and, beside it, the details file that
// gives line i the details `records[i]`, made for the list as written.
inline void write_list_with_details(const scratch_dir& dir, const std::string& name,
                                    const std::string& list,
                                    const std::vector<engine::entry_details>& records) {
  dir.write(name, list);
  const std::string list_path = (dir / name).string();
  engine::details_writer writer;
  ASSERT_TRUE(writer.open(engine::details_path_for(list_path).c_str()));
  for (const engine::entry_details& record : records) ASSERT_TRUE(writer.append(record));
  ASSERT_TRUE(writer.finish(engine::file_details(list_path.c_str())));
}

// A line of an arranged list and the details the list gives it.
struct listed_line {
  std::string line;
  engine::entry_details details;
};

// The lines as a list, each ended with `line_break`.
inline std::string list_text(const std::vector<listed_line>& lines,
                             const std::string& line_break = "\n") {
  std::string text;
  for (const listed_line& each : lines) text += each.line + line_break;
  return text;
}

// Their details, line by line.
inline std::vector<engine::entry_details> records_of(const std::vector<listed_line>& lines) {
  std::vector<engine::entry_details> records;
  for (const listed_line& each : lines) records.push_back(each.details);
  return records;
}

}  // namespace testing_support

#endif  // TESTS_SUPPORT_DETAILS_LIST_H_
