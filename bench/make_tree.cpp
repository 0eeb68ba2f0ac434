// Makes a folder tree for the lister's benchmark: about FILES files in about
// FILES/10 folders, a random tree a dozen levels deep, with names in several
// scripts, hidden files and folders, chains of folders whose paths pass 260
// characters, and a link loop. The same seed makes the same tree.
//
// Usage: make_tree DIR [FILES [SEED]]   (DIR must not exist yet)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A small fast generator (xorshift64*), so the tree depends on the seed only.
struct random_source {
  std::uint64_t state;
  std::uint64_t next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 2685821657736338717ULL;
  }
  std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }
};

const char* const words[] = {
    "report", "budget", "photo",  "notes",  "draft",   "backup",  "invoice",  "project",
    "music",  "video",  "scan",   "letter", "summary", "archive", "readme",   "config",
    "Über",   "café",   "naïve",  "Ärger",  "señor",   "Москва",  "отчёт",    "документ",
    "Αθήνα",  "λόγος",  "日本語", "東京",   "資料",    "보고서",  "ファイル", "Ωmega",
};
const char* const extensions[] = {".txt", ".pdf", ".docx", ".jpg", ".png", ".xlsx", ".cpp", ""};

std::string make_name(random_source& random, std::size_t serial, bool folder) {
  std::string name;
  if (random.below(20) == 0) name += '.';  // hidden
  name += words[random.below(sizeof words / sizeof *words)];
  name += random.below(2) ? " " : "_";
  name += words[random.below(sizeof words / sizeof *words)];
  name += '_' + std::to_string(serial);
  if (!folder) name += extensions[random.below(sizeof extensions / sizeof *extensions)];
  return name;
}

bool make_folder(const std::string& path) {
  if (mkdir(path.c_str(), 0755) == 0) return true;
  std::perror(path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_tree DIR [FILES [SEED]]\n");
    return 2;
  }
  const std::string root = argv[1];
  const std::size_t files = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1000000;
  random_source random{argc > 3 ? std::strtoull(argv[3], nullptr, 10) * 7919 + 1 : 1};
  const std::size_t folder_count = files / 10 + 1;

  // Folder i > 0 lies in a random earlier folder: a random recursive tree.
  std::vector<std::string> folders{root};
  if (!make_folder(root)) return 1;
  for (std::size_t i = 1; i < folder_count; ++i) {
    const std::string path = folders[random.below(i)] + "/" + make_name(random, i, true);
    if (!make_folder(path)) return 1;
    folders.push_back(path);
  }
  // Long paths: chains of ten folders of 40 characters or so.
  for (std::size_t chain = 0; chain < 20; ++chain) {
    std::string path = folders[random.below(folders.size())];
    for (int level = 0; level < 10; ++level) {
      path += "/long folder name number " + std::to_string(level) + " of a chain_" +
              std::to_string(chain);
      if (!make_folder(path)) return 1;
    }
    folders.push_back(path);
  }
  for (std::size_t i = 0; i < files; ++i) {
    const std::string path =
        folders[random.below(folders.size())] + "/" + make_name(random, i, false);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (file < 0) {
      std::perror(path.c_str());
      return 1;
    }
    close(file);
  }
  // A link loop: a link back to the root, deep inside.
  if (symlink(root.c_str(), (folders.back() + "/loop to the top").c_str()) != 0) {
    std::perror("symlink");
    return 1;
  }
  std::printf("%zu files in %zu folders under %s\n", files, folders.size(), root.c_str());
  return 0;
}
