// Taking a line of the arranged list apart: the one rule the searcher and
// every other reader of the arranged list follow.
#include "engine/arranged_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct split_case {
  std::string text;  // the line's text, up to its line feed or NUL
  bool at_line_feed;
  const char* name;
  const char* path;  // null: no path part
};

std::ostream& operator<<(std::ostream& out, const split_case& c) {
  return out << '"' << c.text << "\" at_line_feed=" << c.at_line_feed;
}

TEST(ArrangedLine, SplitsIntoNameAndPath) {
  const split_case cases[] = {
      {"b.txt|C:\\a\\b.txt", true, "b.txt", "C:\\a\\b.txt"},
      // Separators at the start are skipped; the first one after the name
      // ends it, and later ones belong to the path.
      {"||b|C:\\x|y", true, "b", "C:\\x|y"},
      {"|C:\\a\\", true, "C:\\a\\", nullptr},
      {"|", true, "", nullptr},
      {"", true, "", nullptr},
      // No separator after the name: no path part.
      {"name only", true, "name only", nullptr},
      // An empty name part, an empty path part.
      {"||", true, "", nullptr},
      {"a|", true, "a", ""},
      // A CR right before the line feed belongs to the break, elsewhere it
      // is an ordinary byte.
      {"a|C:\\a\r", true, "a", "C:\\a"},
      {"a|C:\\a\r", false, "a", "C:\\a\r"},
      {"a|\r", true, "a", ""},
      {"a\r|p\rq", true, "a\r", "p\rq"},
  };
  for (const split_case& c : cases) {
    const char* line = c.text.data();
    const engine::arranged_line parts =
        engine::split_arranged_line(line, line + c.text.size(), c.at_line_feed);
    EXPECT_EQ(std::string(parts.name, parts.name_end), c.name) << c;
    if (c.path == nullptr) {
      EXPECT_EQ(parts.path, nullptr) << c;
      EXPECT_FALSE(parts.has_path()) << c;
    } else {
      ASSERT_NE(parts.path, nullptr) << c;
      EXPECT_EQ(std::string(parts.path, parts.path_end), c.path) << c;
      EXPECT_EQ(parts.has_path(), *c.path != '\0') << c;
    }
  }
}

}  // namespace
