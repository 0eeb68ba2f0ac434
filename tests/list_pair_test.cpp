// The two lists put in place as a pair, with moves that fail on purpose:
// what is on disk after each failure, and what the message says of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "engine/file_replace.h"
#include "engine/list_pair.h"
#include "support/scratch_dir.h"
#include "toolkit/lines.h"

namespace {

using testing_support::scratch_dir;

// A move that fails: from a name ending in `from` to one ending in `to`.
struct failing_move {
  std::string from;
  std::string to;
};

// The moves that fail in the case being run, and whether hard links do.
std::vector<failing_move> failing_moves;
bool links_fail = false;

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool replace_unless_failing(const char* from, const char* to) {
  for (const failing_move& move : failing_moves) {
    if (ends_with(from, move.from) && ends_with(to, move.to)) return false;
  }
  return engine::replace_file(from, to);
}

bool link_unless_failing(const char* path, const char* link_path) {
  return !links_fail && engine::link_file(path, link_path);
}

const failing_move arranged_held{"file_arranged.txt.partial", "file_arranged.txt"};
const failing_move list_held{"file.txt.partial", "file.txt"};
const failing_move no_put_back{"file_arranged.txt.old", "file_arranged.txt"};

struct pair_case {
  const char* what;
  bool old_pair;  // an old pair to replace
  std::vector<failing_move> failing;
  bool links_fail;  // a file system without hard links
  engine::pair_outcome outcome;
  std::string list, arranged;  // on disk after (empty: no such file)
  std::string message;         // the message, unless the pair is mixed
};

TEST(ListPair, EitherTheNewPairOrTheOldOneIsOnDisk) {
  using engine::pair_outcome;
  const std::string not_replaced = "the new lists couldn't replace the old ones.";
  const pair_case cases[] = {
      {"nothing fails", true, {}, false, pair_outcome::replaced, "new list", "new arranged", ""},
      {"the arranged list is held",
       true,
       {arranged_held},
       false,
       pair_outcome::old_kept,
       "old list",
       "old arranged",
       not_replaced},
      {"the source list is held: the old arranged list comes back",
       true,
       {list_held},
       false,
       pair_outcome::old_kept,
       "old list",
       "old arranged",
       not_replaced},
      {"the same without hard links",
       true,
       {list_held},
       true,
       pair_outcome::old_kept,
       "old list",
       "old arranged",
       not_replaced},
      {"no old pair: the new arranged list is taken away again",
       false,
       {list_held},
       false,
       pair_outcome::old_kept,
       "",
       "",
       not_replaced},
      {"the old arranged list cannot be put back",
       true,
       {list_held, no_put_back},
       false,
       pair_outcome::mixed,
       "old list",
       "new arranged",
       ""},
  };
  for (const pair_case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir dir;
    if (c.old_pair) {
      dir.write("file.txt", "old list");
      dir.write("file_arranged.txt", "old arranged");
    }
    dir.write("file.txt.partial", "new list");
    dir.write("file_arranged.txt.partial", "new arranged");
    const engine::list_pair_paths paths{(dir / "file.txt").string(),
                                        (dir / "file_arranged.txt").string()};
    failing_moves = c.failing;
    links_fail = c.links_fail;
    std::string message;
    const engine::pair_outcome outcome =
        engine::replace_list_pair(paths, {replace_unless_failing, link_unless_failing}, &message);
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(dir.exists("file.txt") ? dir.read("file.txt") : "", c.list);
    EXPECT_EQ(dir.exists("file_arranged.txt") ? dir.read("file_arranged.txt") : "", c.arranged);
    if (c.outcome == pair_outcome::mixed) {
      // Every file the message names holds what it says.
      EXPECT_EQ(dir.read("file.txt.partial"), "new list");
      EXPECT_EQ(dir.read("file_arranged.txt.old"), "old arranged");
      for (const char* told :
           {"file_arranged.txt is the new arranged list but ", "file.txt the previous source list",
            "file.txt.partial", "file_arranged.txt.old"}) {
        EXPECT_NE(message.find(told), std::string::npos) << message;
      }
    } else {
      EXPECT_EQ(message, c.message);
      EXPECT_FALSE(dir.exists("file.txt.partial"));
      EXPECT_FALSE(dir.exists("file_arranged.txt.partial"));
      EXPECT_FALSE(dir.exists("file_arranged.txt.old"));
    }
  }
}

// The finder and the searcher read the arranged list while the lister puts
// a new one in its place: on Windows too the reader does not stand in the
// way, and goes on reading the list it opened.
TEST(ListPair, AListBeingReadCanBeReplaced) {
#ifdef _WIN32
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr) {
    GTEST_SKIP() << "wine (8) replaces no file that is open, whatever the reader shares";
  }
#endif
  scratch_dir dir;
  dir.write("file_arranged.txt", "old arranged\n");
  dir.write("file_arranged.txt.partial", "new arranged\n");
  const std::string arranged = (dir / "file_arranged.txt").string();
  std::FILE* reader = toolkit::open_list_file(arranged.c_str());
  ASSERT_NE(reader, nullptr);
  EXPECT_TRUE(engine::replace_file((arranged + ".partial").c_str(), arranged.c_str()));
  char text[32] = {};
  EXPECT_EQ(std::fread(text, 1, sizeof text, reader), 13u);
  EXPECT_STREQ(text, "old arranged\n");
  std::fclose(reader);
  EXPECT_EQ(dir.read("file_arranged.txt"), "new arranged\n");
}

}  // namespace
