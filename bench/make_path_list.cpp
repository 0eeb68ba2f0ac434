// make_path_list: writes a list of Windows paths, one per line, as a directory
// walk over drives and network shares would produce it: deep folder trees,
// names with blanks, digits, mixed case and Windows-1252 letters above 127,
// folder lines (some ending in a backslash) and now and then a line without a
// backslash. The same line count and seed give the same bytes on every
// platform: the only source of chance is the generator below.
//
// With --unicode the list is UTF-8 after a byte order mark, as a Unicode
// listing turned into UTF-8 would be: the same walk, its accented letters in
// UTF-8, and about one word in six in another script (Latin letters with
// accents beyond Windows-1252, Cyrillic, Greek, CJK), now and then an emoji.
//
// Usage: make_path_list [--unicode] LINES SEED [OUTPUT]   (OUTPUT "-" or none: stdout)
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// splitmix64: small, fast, and fully defined by its seed.
class random_source {
 public:
  explicit random_source(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // A number in [0, bound); bound > 0.
  std::uint32_t below(std::uint32_t bound) {
    return static_cast<std::uint32_t>(((next() >> 32) * bound) >> 32);
  }

  // A number in [low, high].
  std::uint32_t between(std::uint32_t low, std::uint32_t high) {
    return low + below(high - low + 1);
  }

  bool per_mille(std::uint32_t chance) { return below(1000) < chance; }

  template <std::size_t N>
  const char* pick(const char* const (&items)[N]) {
    return items[below(static_cast<std::uint32_t>(N))];
  }

 private:
  std::uint64_t state_;
};

// Windows-1252 text: \xE9 is e-acute, \xFC u-umlaut, \xF6 o-umlaut, \xE4
// a-umlaut, \xDF sharp s, \xF1 n-tilde, \xE7 c-cedilla, \xC5 A-ring, \xF8
// o-slash, \xC9 E-acute, \xD6 O-umlaut. Such a byte followed by a letter that
// is also a hex digit is written in octal (\374), which stops after three digits.
const char* const words[] = {
    "report",    "invoice",      "photo",    "setup",  "readme",  "config",   "data",
    "backup",    "project",      "notes",    "budget", "summary", "draft",    "final",
    "meeting",   "letter",       "contract", "scan",   "plan",    "agenda",   "minutes",
    "overview",  "schedule",     "manual",   "guide",  "offer",   "order",    "receipt",
    "statement", "presentation", "template", "copy",   "archive", "export",   "import",
    "list",      "table",        "chart",    "sketch", "review",  "proposal", "holiday",
};
const char* const accented_words[] = {
    "R\xE9sum\xE9", "caf\xE9",        "Gr\xF6\337e",  "M\xFCnchen", "Z\xFCrich",     "Se\xF1or",
    "fa\347ade",    "\xC5ngstr\xF6m", "K\370benhavn", "\xC9t\xE9",  "\xD6sterreich", "Br\374cke",
    "Stra\337e",    "na\xEFve",       "Bj\xF6rk",     "Espa\361a",
};

// Words in other scripts for Unicode lists, each in lower and upper case.
struct cased_word {
  const char* lower;
  const char* upper;
};
// "über" is rare, so that a query for it finds a few names in a large list.
const cased_word rare_unicode_word = {"\u00FCber", "\u00DCBER"};
const cased_word unicode_words[] = {
    {"\u0142\u00F3d\u017A", "\u0141\u00D3D\u0179"},
    {"\u010De\u0161tina", "\u010CE\u0160TINA"},
    {"krak\u00F3w", "KRAK\u00D3W"},
    {"\u015Fehir", "\u015EEH\u0130R"},
    {"\u0151sz", "\u0150SZ"},
    {"\u043C\u043E\u0441\u043A\u0432\u0430", "\u041C\u041E\u0421\u041A\u0412\u0410"},
    {"\u043E\u0442\u0447\u0451\u0442", "\u041E\u0422\u0427\u0401\u0422"},
    {"\u0434\u043E\u043A\u0443\u043C\u0435\u043D\u0442\u044B",
     "\u0414\u041E\u041A\u0423\u041C\u0415\u041D\u0422\u042B"},
    {"\u0444\u043E\u0442\u043E", "\u0424\u041E\u0422\u041E"},
    {"\u0434\u043E\u0433\u043E\u0432\u043E\u0440", "\u0414\u041E\u0413\u041E\u0412\u041E\u0420"},
    {"\u03AD\u03B3\u03B3\u03C1\u03B1\u03C6\u03B1", "\u0388\u0393\u0393\u03A1\u0391\u03A6\u0391"},
    {"\u03BB\u03BF\u03B3\u03B1\u03C1\u03B9\u03B1\u03C3\u03BC\u03CC\u03C2",
     "\u039B\u039F\u0393\u0391\u03A1\u0399\u0391\u03A3\u039C\u038C\u03A3"},
    {"\u03C3\u03C7\u03AD\u03B4\u03B9\u03BF", "\u03A3\u03A7\u0388\u0394\u0399\u039F"},
    {"\u5831\u544A\u66F8", "\u5831\u544A\u66F8"},  // CJK has no case
    {"\u5199\u771F", "\u5199\u771F"},
    {"\u4F1A\u8B70\u8CC7\u6599", "\u4F1A\u8B70\u8CC7\u6599"},
    {"\u65B0\u5EFA\u6587\u4EF6\u5939", "\u65B0\u5EFA\u6587\u4EF6\u5939"},
    {"\uC124\uC815", "\uC124\uC815"},
};
const char* const emoji[] = {"\U0001F389", "\U0001F4C1", "\u2705", "\U0001F600", "\u2764\uFE0F"};

const char* const document_extensions[] = {
    ".docx", ".docx", ".xlsx", ".xlsx", ".txt", ".txt", ".pptx", ".odt",
    ".rtf",  ".csv",  ".doc",  ".xls",  ".msg", ".pdf", ".PDF",  ".md",
};
const char* const code_extensions[] = {".cpp", ".h",   ".cs",  ".py",      ".js",  ".json",
                                       ".xml", ".obj", ".pdb", ".ts",      ".hpp", ".java",
                                       ".go",  ".rs",  ".sln", ".vcxproj", ".yml", ".ini"};
const char* const system_extensions[] = {".dll", ".dll", ".dll",      ".exe", ".sys", ".mui",
                                         ".inf", ".cat", ".manifest", ".DLL", ".EXE"};
const char* const music_extensions[] = {".mp3", ".mp3", ".flac", ".m4a", ".wma"};
const char* const cache_extensions[] = {".tmp", ".dat", ".cache", ".bin", "", ""};
const char* const bare_names[] = {"README",      "LICENSE",   "Makefile",   "Dockerfile", "CHANGES",
                                  "desktop.ini", "Thumbs.db", "NTUSER.DAT", "hosts"};

const char* const user_names[] = {"alice",  "Bob",     "j\xFCrgen.m",  "Jos\xE9",
                                  "admin",  "m.smith", "Fran\xE7oise", "svc_backup",
                                  "Public", "Default", "LENA",         "o.\xF8stergaard"};
const char* const user_folders[] = {
    "Documents", "Desktop",        "Downloads",        "Pictures",       "Music",
    "Videos",    "AppData\\Local", "AppData\\Roaming", "OneDrive\\Work", "Documents\\My Projects"};
const char* const makers[] = {"Acme",  "Globex",   "Initech", "Umbrella Labs", "Wayne Soft",
                              "Hooli", "Vandelay", "Soylent", "Stark Tools",   "Nordl\xE4nd"};
const char* const products[] = {"Studio",  "Reader", "Office Suite", "Sync",   "Media Player",
                                "Toolkit", "SDK",    "Runtime",      "Viewer", "Updater"};
const char* const system_folders[] = {
    "Windows\\System32", "Windows\\SysWOW64",
    "Windows\\WinSxS",   "Windows\\System32\\DriverStore\\FileRepository",
    "Windows\\Fonts",    "Windows\\assembly\\GAC_MSIL"};
const char* const data_roots[] = {"Backup",  "Media\\Photos", "Archive",
                                  "Games",   "Work\\Clients", "Media\\Music",
                                  "Install", "VMs",           "Data\\Exports"};
const char* const servers[] = {"fileserver01",       "NAS",       "srv-backup", "DC02",
                               "storage.corp.local", "10.0.4.17", "PRINT-HQ"};
const char* const shares[] = {"public", "Projects$",       "home", "Scans", "Abteilung M\xFCnchen",
                              "IT",     "Marketing Assets"};
const char* const folder_words[] = {
    "src",        "include",      "bin",    "obj",          "Debug",       "Release",
    "x64",        "lib",          "docs",   "assets",       "images",      "old",
    "New folder", "Neuer Ordner", "tmp",    "cache",        "logs",        "Resources",
    "en-US",      "de-DE",        "fr-FR",  "Common Files", "Templates",   "Shared",
    "Archiv",     "Entw\374rfe",  "Kunden", "Rechnungen",   "__pycache__", "node_modules",
    "packages",   "tests",        "tools",  "scripts",      "Settings",
};
const char* const separators[] = {" ", "_", "-", "", " - "};

// True while writing a Unicode list (--unicode).
bool unicode_list = false;

// `text` as the list holds it: unchanged in an 8-bit list; in a Unicode list
// with its Windows-1252 letters above 127 (all in A0-FF, where Windows-1252
// equals Latin-1) written as UTF-8.
std::string as_written(const std::string& text) {
  if (!unicode_list) return text;
  std::string utf8;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x80) {
      utf8 += ch;
    } else {
      utf8 += static_cast<char>(0xC0 | byte >> 6);
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

// The bytes of the UTF-8 character that begins with `lead`.
std::size_t utf8_size(char lead) {
  const auto byte = static_cast<unsigned char>(lead);
  return byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
}

// Appends `count` characters drawn from `alphabet`.
void append_random(std::string& out, random_source& random, const char* alphabet, int count) {
  const auto size = static_cast<std::uint32_t>(std::strlen(alphabet));
  for (int i = 0; i < count; ++i) out.push_back(alphabet[random.below(size)]);
}

void append_number(std::string& out, std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*" PRIu32, digits, value);
  out += text;
}

// Windows-1252 keeps the case pairs of its letters 32 apart, as ASCII does:
// 0xC0-0xDE and 0xE0-0xFE, but for the signs 0xD7 and 0xF7.
bool is_lower(unsigned char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 0xE0 && ch <= 0xFE && ch != 0xF7);
}
bool is_upper(unsigned char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7);
}

// A word in another script, in one of the casings people and programs use.
void append_unicode_word(std::string& out, random_source& random) {
  const cased_word& word =
      random.per_mille(3)
          ? rare_unicode_word
          : unicode_words[random.below(static_cast<std::uint32_t>(std::size(unicode_words)))];
  switch (random.below(5)) {
    case 0:
      out += word.lower;
      break;
    case 1:
      out += word.upper;
      break;
    default: {  // capitalised
      const std::size_t first_upper = utf8_size(word.upper[0]);
      out.append(word.upper, first_upper);
      out += word.lower + utf8_size(word.lower[0]);
      break;
    }
  }
}

// A word in one of the casings people and programs use.
void append_word(std::string& out, random_source& random) {
  if (unicode_list && random.per_mille(170)) {
    append_unicode_word(out, random);
    return;
  }
  std::string word = random.per_mille(60) ? random.pick(accented_words) : random.pick(words);
  switch (random.below(5)) {
    case 0:  // all lower case
      for (char& ch : word)
        ch = is_upper(static_cast<unsigned char>(ch)) ? static_cast<char>(ch + 32) : ch;
      break;
    case 1:  // all upper case
      for (char& ch : word)
        ch = is_lower(static_cast<unsigned char>(ch)) ? static_cast<char>(ch - 32) : ch;
      break;
    default:  // capitalised
      if (is_lower(static_cast<unsigned char>(word[0]))) word[0] = static_cast<char>(word[0] - 32);
      break;
  }
  out += as_written(word);
}

void append_date(std::string& out, random_source& random, const char* separator) {
  append_number(out, random.between(1998, 2024), 4);
  out += separator;
  append_number(out, random.between(1, 12), 2);
  out += separator;
  append_number(out, random.between(1, 28), 2);
}

void append_document_name(std::string& out, random_source& random) {
  const char* separator = random.pick(separators);
  const std::uint32_t word_count = random.between(1, 3);
  for (std::uint32_t i = 0; i < word_count; ++i) {
    if (i > 0) out += separator;
    append_word(out, random);
  }
  switch (random.below(6)) {
    case 0:
      out += " (";
      append_number(out, random.between(1, 9), 1);
      out += ")";
      break;
    case 1:
      out += "_v";
      append_number(out, random.between(1, 12), 1);
      break;
    case 2:
      out += separator[0] == '\0' ? "_" : separator;
      append_date(out, random, "-");
      break;
    default:
      break;
  }
  if (unicode_list && random.per_mille(20)) {
    out += " ";
    out += random.pick(emoji);
  }
  out += random.pick(document_extensions);
}

void append_photo_name(std::string& out, random_source& random) {
  switch (random.below(3)) {
    case 0:
      out += "IMG_";
      append_date(out, random, "");
      out += "_";
      append_number(out, random.below(240000), 6);
      out += random.per_mille(500) ? ".jpg" : ".JPG";
      break;
    case 1:
      out += "DSC0";
      append_number(out, random.below(10000), 4);
      out += ".JPG";
      break;
    default:
      out += "Screenshot ";
      append_date(out, random, "-");
      out += " ";
      append_number(out, random.below(240000), 6);
      out += ".png";
      break;
  }
}

void append_music_name(std::string& out, random_source& random) {
  append_number(out, random.between(1, 18), 2);
  out += " - ";
  append_word(out, random);
  out += " ";
  append_word(out, random);
  out += random.pick(music_extensions);
}

void append_code_name(std::string& out, random_source& random) {
  append_word(out, random);
  if (random.per_mille(400)) append_word(out, random);
  if (random.per_mille(200)) append_number(out, random.below(100), 1);
  out += random.pick(code_extensions);
}

void append_system_name(std::string& out, random_source& random) {
  if (random.per_mille(300)) {
    out += "api-ms-win-core-";
    append_random(out, random, "abcdefghijklmnopqrstuvwxyz",
                  static_cast<int>(random.between(4, 9)));
    out += "-l1-";
    append_number(out, random.below(3), 1);
    out += "-";
    append_number(out, random.below(2), 1);
  } else {
    append_random(out, random, "abcdefghijklmnopqrstuvwxyz",
                  static_cast<int>(random.between(3, 8)));
    // Two draws in one call's arguments would run in an order each compiler
    // chooses; the list must not depend on it.
    const int digits = static_cast<int>(random.between(1, 3));
    append_number(out, random.below(1000), digits);
  }
  out += random.pick(system_extensions);
}

void append_cache_name(std::string& out, random_source& random) {
  append_random(out, random, "0123456789abcdef", static_cast<int>(random.between(12, 40)));
  out += random.pick(cache_extensions);
}

void append_file_name(std::string& out, random_source& random) {
  const std::uint32_t kind = random.below(100);
  if (kind < 34) {
    append_document_name(out, random);
  } else if (kind < 48) {
    append_photo_name(out, random);
  } else if (kind < 56) {
    append_music_name(out, random);
  } else if (kind < 74) {
    append_code_name(out, random);
  } else if (kind < 88) {
    append_system_name(out, random);
  } else if (kind < 97) {
    append_cache_name(out, random);
  } else {
    out += random.pick(bare_names);
  }
}

std::string make_folder_name(random_source& random) {
  std::string name;
  const std::uint32_t kind = random.below(100);
  if (kind < 40) {
    name = as_written(random.pick(folder_words));
  } else if (kind < 70) {
    append_word(name, random);
    if (random.per_mille(400)) {
      name += random.pick(separators);
      append_word(name, random);
    }
  } else if (kind < 82) {
    append_date(name, random, "-");
    name += " ";
    append_word(name, random);
  } else if (kind < 90) {
    append_number(name, random.between(1998, 2024), 4);
  } else if (kind < 95) {
    name = "v";
    append_number(name, random.below(20), 1);
    name += ".";
    append_number(name, random.below(10), 1);
    name += ".";
    append_number(name, random.below(100), 1);
  } else {
    name = "{";
    append_random(name, random, "0123456789ABCDEF", 8);
    for (int group = 0; group < 3; ++group) {
      name += "-";
      append_random(name, random, "0123456789ABCDEF", 4);
    }
    name += "-";
    append_random(name, random, "0123456789ABCDEF", 12);
    name += "}";
  }
  return name;
}

// The drive or share a walk runs on and the folders it starts in.
std::string make_walk_start(random_source& random) {
  std::string start;
  const std::uint32_t kind = random.below(100);
  if (kind < 8) {
    start = "\\\\";
    start += random.pick(servers);
    start += "\\";
    start += as_written(random.pick(shares));
    start += "\\";
    start += random.pick(data_roots);
    return start;
  }
  if (kind < 62) {
    start = "C:\\";
    const std::uint32_t area = random.below(10);
    if (area < 5) {
      start += "Users\\";
      start += as_written(random.pick(user_names));
      start += "\\";
      start += random.pick(user_folders);
    } else if (area < 7) {
      start += random.per_mille(500) ? "Program Files\\" : "Program Files (x86)\\";
      start += as_written(random.pick(makers));
      start += " ";
      start += random.pick(products);
    } else if (area < 9) {
      start += random.pick(system_folders);
    } else {
      start += "ProgramData\\";
      start += as_written(random.pick(makers));
    }
    return start;
  }
  char drive = 'D';
  if (kind >= 84) drive = kind < 94 ? 'E' : static_cast<char>('F' + random.below(20));
  start = std::string(1, drive) + ":\\";
  start += random.pick(data_roots);
  return start;
}

// A line that holds no backslash after its first character.
void append_odd_line(std::string& out, random_source& random) {
  switch (random.below(4)) {
    case 0:  // a bare file name
      append_file_name(out, random);
      break;
    case 1:  // forward slashes only
      out += "C:/Users/";
      out += as_written(random.pick(user_names));
      out += "/";
      append_document_name(out, random);
      break;
    case 2:  // its only backslash at position 0
      out += "\\";
      append_file_name(out, random);
      break;
    default:  // an empty line
      break;
  }
}

// Walks folder trees: each call adds one line, a file in the current folder
// or a folder just entered, and moves the walk up, down or elsewhere.
class path_walk {
 public:
  explicit path_walk(std::uint64_t seed) : random_(seed) { restart(); }

  void append_line(std::string& out) {
    if (random_.per_mille(3)) {
      append_odd_line(out, random_);
    } else if (folders_.empty() || random_.per_mille(110)) {
      enter_folder(out);
    } else {
      append_current_folder(out);
      out += "\\";
      append_file_name(out, random_);
    }
    out += "\n";
    move_on();
  }

 private:
  void restart() {
    start_ = make_walk_start(random_);
    folders_.clear();
  }

  // Goes one folder deeper and lists it, with or without a final backslash.
  void enter_folder(std::string& out) {
    folders_.push_back(make_folder_name(random_));
    append_current_folder(out);
    if (random_.per_mille(500)) out += "\\";
  }

  void append_current_folder(std::string& out) const {
    out += start_;
    for (const std::string& folder : folders_) {
      out += "\\";
      out += folder;
    }
  }

  // Leaves the folder now and then (more often the deeper it is), and starts
  // over on another tree once in a while.
  void move_on() {
    if (random_.per_mille(2)) {
      restart();
      return;
    }
    const auto depth = static_cast<std::uint32_t>(folders_.size());
    if (depth > 0 && random_.per_mille(25 + 25 * depth)) {
      folders_.resize(depth - random_.between(1, depth < 3 ? depth : 3));
    }
  }

  random_source random_;
  std::string start_;
  std::vector<std::string> folders_;
};

bool parse_count(const char* text, std::uint64_t* value) {
  char* end = nullptr;
  *value = std::strtoull(text, &end, 10);
  return *text != '\0' && *text != '-' && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--unicode") == 0) {
    unicode_list = true;
    --argc;
    ++argv;
  }
  std::uint64_t line_count = 0;
  std::uint64_t seed = 0;
  if (argc < 3 || argc > 4 || !parse_count(argv[1], &line_count) || !parse_count(argv[2], &seed)) {
    std::fprintf(stderr, "usage: make_path_list [--unicode] LINES SEED [OUTPUT]\n");
    return 2;
  }
  const bool to_stdout = argc == 3 || std::strcmp(argv[3], "-") == 0;
#ifdef _WIN32
  if (to_stdout) _setmode(_fileno(stdout), _O_BINARY);  // LF stays LF
#endif
  std::FILE* out = to_stdout ? stdout : std::fopen(argv[3], "wb");
  if (out == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  path_walk walk(seed);
  std::string chunk;
  chunk.reserve(std::size_t{1} << 20);
  if (unicode_list) chunk += "\xEF\xBB\xBF";  // the byte order mark
  for (std::uint64_t line = 0; line <= line_count; ++line) {
    if (line < line_count) walk.append_line(chunk);
    if (chunk.size() >= (std::size_t{1} << 20) - 4096 || line == line_count) {
      if (std::fwrite(chunk.data(), 1, chunk.size(), out) != chunk.size()) {
        std::perror("make_path_list: write");
        return 1;
      }
      chunk.clear();
    }
  }
  if ((to_stdout ? std::fflush(out) : std::fclose(out)) != 0) {
    std::perror("make_path_list: write");
    return 1;
  }
  return 0;
}
