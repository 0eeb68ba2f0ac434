// The keeper's folders held compactly: what goes in comes out the same
// (names the system knows otherwise, sizes, times, kinds), paths made again
// from parents and names, numbers kept while held, folders let go of.
#include "engine/folder_cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

#ifdef _WIN32
const std::string top = "C:\\top";
#else
const std::string top = "/top";
#endif

struct entry_row {
  std::string name;    // written
  std::string native;  // the system's; empty when the same
  bool enter;
  bool is_folder;
  engine::entry_details details;
};

engine::folder_listing listing_of(const std::vector<entry_row>& rows) {
  engine::folder_listing listing;
  for (const entry_row& row : rows) {
    engine::folder_entry entry{};
    entry.name_at = static_cast<std::uint32_t>(listing.names.size());
    entry.name_size = static_cast<std::uint32_t>(row.name.size());
    listing.names += row.name;
    entry.native_at = entry.name_at;
    entry.native_size = entry.name_size;
    if (!row.native.empty()) {
      entry.native_at = static_cast<std::uint32_t>(listing.names.size());
      entry.native_size = static_cast<std::uint32_t>(row.native.size());
      listing.names += row.native;
    }
    entry.enter = row.enter;
    entry.is_folder = row.is_folder;
    entry.details = row.details;
    listing.entries.push_back(entry);
  }
  return listing;
}

// Each entry as text: its names, kinds and details.
std::vector<std::string> shown(const engine::folder_listing& listing) {
  std::vector<std::string> lines;
  for (const engine::folder_entry& entry : listing.entries) {
    const engine::entry_details& details = entry.details;
    lines.push_back(listing.names.substr(entry.name_at, entry.name_size) + "|" +
                    listing.names.substr(entry.native_at, entry.native_size) + "|" +
                    std::to_string(entry.enter) + std::to_string(entry.is_folder) +
                    std::to_string(details.is_folder) + std::to_string(details.known) + "|" +
                    std::to_string(details.size) + "|" + std::to_string(details.write_time));
  }
  return lines;
}

engine::cached_folder folder_of(const std::string& written, engine::volume_id volume,
                                const std::vector<entry_row>& rows) {
  engine::cached_folder folder;
  folder.written = written;
  folder.volume = volume;
  folder.parent_volume = 7;
  folder.listing = listing_of(rows);
  return folder;
}

const std::vector<entry_row> top_rows = {
    {"a", "", true, true, {0, 1700000000LL * 10000000, true, true}},
    {"x\xEF\x80\xAA"
     "y",
     "x*y",
     false,
     false,
     {(std::uint64_t{1} << 40) + 3, -5, false, true}},
    {"link", "", false, true, {0, 42, false, true}},
    {"unknown", "", false, false, {0, 0, false, false}},
};
const std::vector<entry_row> a_rows = {{"f", "", false, false, {12, 34, false, true}}};

TEST(FolderCache, WhatIsKeptIsFoundTheSameWithItsPaths) {
  engine::folder_cache cache;
  cache.keep(top, folder_of("C:", 1, top_rows));
  const std::string a = engine::native_child(top, "a", 1);
  cache.keep(a, folder_of("C:\\a", 2, a_rows));

  engine::cached_folder found;
  ASSERT_TRUE(cache.find(top, &found));
  EXPECT_EQ(shown(found.listing), shown(listing_of(top_rows)));
  EXPECT_EQ(found.written, "C:");
  EXPECT_EQ(found.volume, 1u);
  EXPECT_EQ(found.parent_volume, 7u);
  ASSERT_TRUE(cache.find(a, &found));
  EXPECT_EQ(shown(found.listing), shown(listing_of(a_rows)));
  EXPECT_EQ(found.written, "C:\\a");
  EXPECT_EQ(found.volume, 2u);

  const engine::folder_cache::number held = cache.number_of(a);
  ASSERT_TRUE(cache.holds(held));
  EXPECT_EQ(cache.native_of(held), a);
  EXPECT_EQ(cache.written_of(held), "C:\\a");
  EXPECT_FALSE(cache.find(engine::native_child(top, "b", 1), &found));
  EXPECT_EQ(cache.entries(), top_rows.size() + a_rows.size());
}

// A folder given whose path ends with a separator: its subfolders' paths
// have none doubled.
TEST(FolderCache, BelowAPathEndingInASeparator) {
#ifdef _WIN32
  const std::string root = "D:\\";
#else
  const std::string root = "/";
#endif
  engine::folder_cache cache;
  cache.keep(root, folder_of("D:", 1, {{"s", "", true, true, {}}}));
  const std::string s = engine::native_child(root, "s", 1);
  cache.keep(s, folder_of("D:\\s", 1, {}));
  const std::string t = engine::native_child(s, "t", 1);
  cache.keep(t, folder_of("D:\\s\\t", 1, {}));
  EXPECT_EQ(cache.native_of(cache.number_of(t)), t);
  EXPECT_EQ(cache.written_of(cache.number_of(t)), "D:\\s\\t");
}

// Kept again, a folder keeps its number, and those below it their paths;
// let go of, it is not found, and its number may serve another.
TEST(FolderCache, NumbersLastWhileHeld) {
  engine::folder_cache cache;
  cache.keep(top, folder_of("C:", 1, top_rows));
  const std::string a = engine::native_child(top, "a", 1);
  const std::string b = engine::native_child(a, "b", 1);
  cache.keep(a, folder_of("C:\\a", 1, a_rows));
  cache.keep(b, folder_of("C:\\a\\b", 1, {}));
  const engine::folder_cache::number a_number = cache.number_of(a);
  cache.keep(a, folder_of("C:\\a", 1, {}));
  EXPECT_EQ(cache.number_of(a), a_number);
  EXPECT_EQ(cache.native_of(cache.number_of(b)), b);
  EXPECT_EQ(cache.entries(), top_rows.size());

  cache.erase(b);
  EXPECT_EQ(cache.number_of(b), engine::folder_cache::none);
  const std::string c = engine::native_child(top, "c", 1);
  cache.keep(c, folder_of("C:\\c", 1, a_rows));
  EXPECT_EQ(cache.native_of(cache.number_of(c)), c);
  EXPECT_EQ(cache.number_of(a), a_number);
  EXPECT_EQ(cache.numbers().size(), 3u);
}

// A folder whose written path is not its parent's with its name (one given
// twice, under another name) is held by its own paths.
TEST(FolderCache, AFolderGivenUnderItsOwnNameKeepsIt) {
  engine::folder_cache cache;
  cache.keep(top, folder_of("C:", 1, top_rows));
  const std::string a = engine::native_child(top, "a", 1);
  cache.keep(a, folder_of("E:", 1, a_rows));
  engine::cached_folder found;
  ASSERT_TRUE(cache.find(a, &found));
  EXPECT_EQ(found.written, "E:");
  EXPECT_EQ(cache.native_of(cache.number_of(a)), a);
}

}  // namespace
