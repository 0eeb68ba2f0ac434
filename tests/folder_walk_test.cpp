// The lister's walk through the system: which Windows reparse points it
// enters, how Linux names that Windows forbids are written, and (Linux)
// folders opened from the folder read before them, never through a link.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/folder_reader.h"
#include "engine/reparse_tag.h"
#include "engine/windows_name.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(ReparseTags, OnlyNameSurrogatesAreLinks) {
  const struct {
    const char* what;
    std::uint32_t tag;
    bool link;
  } cases[] = {
      {"symbolic link", 0xA000000C, true},
      {"junction or mount point", 0xA0000003, true},
      {"WSL symbolic link", 0xA000001D, true},
      {"container link", 0xA0000027, true},
      {"global reparse link", 0xA0000019, true},
      {"no tag given (wine's links)", 0, true},
      {"OneDrive cloud folder", 0x9000001A, false},
      {"cloud folder, first variant", 0x9000101A, false},
      {"cloud folder, variant 6", 0x9000601A, false},
      {"cloud folder, last variant", 0x9000F01A, false},
      {"OneDrive", 0x80000021, false},
      {"projected file system", 0x9000001C, false},
      {"deduplicated", 0x80000013, false},
      {"compressed (WOF)", 0x80000017, false},
      {"app execution alias", 0x8000001B, false},
      {"hierarchical storage", 0xC0000004, false},
      {"container root", 0x80000018, false},
      {"Azure File Sync", 0x8000001E, false},
      {"Unix socket", 0x80000023, false},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(engine::reparse_tag_is_link(row.tag), row.link) << row.what;
  }
}

TEST(WindowsNames, ForbiddenCharactersAreWrittenAsWslStandIns) {
  const struct {
    std::string name;
    std::string written;
  } cases[] = {
      {"plain name.txt", "plain name.txt"},
      {"", ""},
      {"a|b.txt", "a\uF07Cb.txt"},
      {"back\\slash.txt", "back\uF05Cslash.txt"},
      {"\\:*?\"<>|", "\uF05C\uF03A\uF02A\uF03F\uF022\uF03C\uF03E\uF07C"},
      {"||", "\uF07C\uF07C"},
      // Other bytes stay, invalid UTF-8 and the stand-ins themselves included.
      {"caf\xC3\xA9\xFF/\uF07C", "caf\xC3\xA9\xFF/\uF07C"},
      {std::string("nul\0in", 6), std::string("nul\0in", 6)},
  };
  for (const auto& row : cases) {
    std::string out = "before ";
    const bool rewritten = engine::append_windows_name(row.name.data(), row.name.size(), &out);
    EXPECT_EQ(out, "before " + row.written) << row.name;
    EXPECT_EQ(rewritten, row.written != row.name) << row.name;
  }
}

#ifndef _WIN32

// The names of a listing, in the order the system gave them.
std::string names_of(const engine::folder_listing& listing) {
  std::string names;
  for (const engine::folder_entry& entry : listing.entries) {
    names.append(listing.names, entry.name_at, entry.name_size).append(";");
  }
  return names;
}

// A folder swapped for a link after it was read: the folders waiting below
// it are still read from the folder that was read, never from where the
// link leads; the link itself, opened afresh from its parent, is not
// followed.
TEST(FolderPlaces, AFolderSwappedForALinkDuringTheWalkIsNotFollowed) {
  testing_support::scratch_dir dir;
  const fs::path root = dir / "tree";
  fs::create_directories(root / "work" / "inner");
  testing_support::write_file(root / "work" / "inner" / "mine.txt", "x");
  fs::create_directories(root / "elsewhere" / "inner");
  testing_support::write_file(root / "elsewhere" / "inner" / "theirs.txt", "x");

  engine::folder_listing listing;
  engine::volume_id root_volume = 0, work_volume = 0, volume = 0;
  engine::folder_place below_root, below_work, below_inner;
  ASSERT_EQ(engine::read_folder({nullptr, root.string()}, 0, &listing, &root_volume, &below_root),
            engine::folder_status::read);
  const engine::folder_place work = engine::subfolder_place(below_root, "work", 4);
  ASSERT_EQ(engine::read_folder(work, root_volume, &listing, &work_volume, &below_work),
            engine::folder_status::read);

  fs::rename(root / "work", root / "work.old");
  fs::create_directory_symlink("elsewhere", root / "work");

  const engine::folder_place inner = engine::subfolder_place(below_work, "inner", 5);
  ASSERT_EQ(engine::read_folder(inner, work_volume, &listing, &volume, &below_inner),
            engine::folder_status::read);
  EXPECT_EQ(names_of(listing), "mine.txt;");
  EXPECT_EQ(engine::read_folder(work, root_volume, &listing, &volume, &below_work),
            engine::folder_status::gone);
  EXPECT_EQ(names_of(listing), "");
}

#endif

}  // namespace
