// The two lists and the details file put in place as one, with moves that
// fail on purpose: what is on disk after each failure, and what the message
// says of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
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
const failing_move details_held{"file_arranged.details.partial", "file_arranged.details"};
const failing_move list_held{"file.txt.partial", "file.txt"};
const failing_move no_put_back{"file_arranged.txt.old", "file_arranged.txt"};
const failing_move no_details_back{"file_arranged.details.old", "file_arranged.details"};

struct pair_case {
  const char* what;
  bool old_pair;  // old files to replace
  std::vector<failing_move> failing;
  bool links_fail;  // a file system without hard links
  engine::pair_outcome outcome;
  std::string list, arranged, details;  // on disk after (empty: no such file)
  std::string message;                  // the message, unless the pair is mixed
  std::string old_details;              // file_arranged.details.old after (empty: none)
};

TEST(ListPair, EitherTheNewPairOrTheOldOneIsOnDisk) {
  using engine::pair_outcome;
  const std::string not_replaced = "the new lists couldn't replace the old ones.";
  const pair_case cases[] = {
      {"nothing fails",
       true,
       {},
       false,
       pair_outcome::replaced,
       "new list",
       "new arranged",
       "new details",
       "",
       ""},
      {"the arranged list is held",
       true,
       {arranged_held},
       false,
       pair_outcome::old_kept,
       "old list",
       "old arranged",
       "old details",
       not_replaced,
       ""},
      {"the details are held: the old arranged list comes back",
       true,
       {details_held},
       false,
       pair_outcome::old_kept,
       "old list",
       "old arranged",
       "old details",
       not_replaced,
       ""},
      {"the source list is held: the old arranged list and details come back",
       true,
       {list_held},
       false,
       pair_outcome::old_kept,
       "old list",
       "old arranged",
       "old details",
       not_replaced,
       ""},
      {"the same without hard links",
       true,
       {list_held},
       true,
       pair_outcome::old_kept,
       "old list",
       "old arranged",
       "old details",
       not_replaced,
       ""},
      {"no old files: the new arranged list and details are taken away again",
       false,
       {list_held},
       false,
       pair_outcome::old_kept,
       "",
       "",
       "",
       not_replaced,
       ""},
      {"the old details cannot be put back: none rather than the new ones",
       true,
       {list_held, no_details_back},
       true,
       pair_outcome::old_kept,
       "old list",
       "old arranged",
       "",
       not_replaced,
       "old details"},
      {"the old arranged list cannot be put back: the new details stay with it",
       true,
       {list_held, no_put_back},
       false,
       pair_outcome::mixed,
       "old list",
       "new arranged",
       "new details",
       "",
       ""},
  };
  for (const pair_case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir dir;
    if (c.old_pair) {
      dir.write("file.txt", "old list");
      dir.write("file_arranged.txt", "old arranged");
      dir.write("file_arranged.details", "old details");
    }
    dir.write("file.txt.partial", "new list");
    dir.write("file_arranged.txt.partial", "new arranged");
    dir.write("file_arranged.details.partial", "new details");
    const engine::list_pair_paths paths{(dir / "file.txt").string(),
                                        (dir / "file_arranged.txt").string(),
                                        (dir / "file_arranged.details").string()};
    failing_moves = c.failing;
    links_fail = c.links_fail;
    std::string message;
    const engine::pair_outcome outcome =
        engine::replace_list_pair(paths, {replace_unless_failing, link_unless_failing}, &message);
    EXPECT_EQ(outcome, c.outcome);
    const auto on_disk = [&dir](const char* name) {
      return dir.exists(name) ? dir.read(name) : std::string();
    };
    EXPECT_EQ(on_disk("file.txt"), c.list);
    EXPECT_EQ(on_disk("file_arranged.txt"), c.arranged);
    EXPECT_EQ(on_disk("file_arranged.details"), c.details);
    EXPECT_FALSE(dir.exists("file_arranged.details.partial"));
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
      EXPECT_EQ(on_disk("file_arranged.details.old"), c.old_details);
    }
  }
}

// A folder in the place of any of the three files: nothing is moved, the
// new files are taken away.
TEST(ListPair, AFolderInAFilesPlaceKeepsTheOldFiles) {
  for (const char* folder : {"file.txt", "file_arranged.txt", "file_arranged.details"}) {
    SCOPED_TRACE(folder);
    scratch_dir dir;
    for (const char* name : {"file.txt", "file_arranged.txt", "file_arranged.details"}) {
      dir.write(name, "old");
      dir.write(std::string(name) + ".partial", "new");
    }
    std::filesystem::remove(dir / folder);
    std::filesystem::create_directories(dir / folder / "inside");
    const engine::list_pair_paths paths{(dir / "file.txt").string(),
                                        (dir / "file_arranged.txt").string(),
                                        (dir / "file_arranged.details").string()};
    std::string message;
    EXPECT_EQ(engine::replace_list_pair(paths, engine::system_file_moves(), &message),
              engine::pair_outcome::old_kept);
    for (const char* name : {"file.txt", "file_arranged.txt", "file_arranged.details"}) {
      if (name != std::string(folder)) {
        EXPECT_EQ(dir.read(name), "old") << name;
      }
      EXPECT_FALSE(dir.exists(std::string(name) + ".partial")) << name;
      EXPECT_FALSE(dir.exists(std::string(name) + ".old")) << name;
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
