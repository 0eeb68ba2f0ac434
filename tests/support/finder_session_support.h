// What the finder's session tests share: a working folder of their own, the
// searcher's answer to compare with, and random hostile lists and queries.
#ifndef TESTS_SUPPORT_FINDER_SESSION_SUPPORT_H_
#define TESTS_SUPPORT_FINDER_SESSION_SUPPORT_H_

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "engine/output.h"
#include "engine/words_search.h"
#include "support/scratch_dir.h"
#include "toolkit/lines.h"

namespace testing_support {

// A scratch folder that is the working folder while the test runs, since
// the finder writes its files there.
class in_scratch_dir {
 public:
  in_scratch_dir() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_.path());
  }
  ~in_scratch_dir() { std::filesystem::current_path(previous_); }
  const scratch_dir& dir() const { return dir_; }

 private:
  scratch_dir dir_;
  std::filesystem::path previous_;
};

// What `searcher --words` writes to results.txt for `query` over `list`.
inline std::string searcher_results(const std::string& list, const std::string& query) {
  const scratch_dir dir;
  dir.write("file_arranged.txt", list);
  std::FILE* file = toolkit::open_list_file((dir / "file_arranged.txt").string().c_str());
  toolkit::block_reader reader(file);
  std::string found = toolkit::is_unicode(reader.encoding()) ? toolkit::utf8_mark : "";
  engine::search_list_words(reader, query, [&](const char* data, std::size_t size) {
    found.append(data, size);
    return true;
  });
  std::fclose(file);
  return found;
}

class list_maker {
 public:
  explicit list_maker(unsigned seed) : random_(seed) {}

  std::size_t below(std::size_t bound) { return bound == 0 ? 0 : random_() % bound; }

  // Arranged lines with names of letters in either case, ASCII and not,
  // and now and then what the rules must take apart: separators at the
  // start, a line without a path, a CR, a NUL, invalid UTF-8.
  std::string list(std::size_t lines) {
    static const char* const pieces[] = {"a",
                                         "B",
                                         "b",
                                         "e",
                                         "E",
                                         ".",
                                         " ",
                                         "x",
                                         "k",
                                         "s",
                                         "K",
                                         "\xc3\xa9",
                                         "\xc3\x89",
                                         "\xd0\x96",
                                         "\xd0\xb6",
                                         "\xe6\x97\xa5",
                                         "\xf0\x9f\x98\x80",
                                         "\xe2\x84\xaa",  // the Kelvin sign, folded to k
                                         "\xc5\xbf",      // the long s, folded to s
                                         "\xc3\x9f",
                                         "\xe1\xba\x9e"};  // ß and the capital sharp s
    static const std::string oddities[] = {"|", "||", "\r", std::string("\0", 1), "\xff", "\xc3"};
    std::string text;
    for (std::size_t line = 0; line < lines; ++line) {
      std::string name;
      for (std::size_t i = 1 + below(8); i > 0; --i) name += pieces[below(std::size(pieces))];
      const std::string odd = below(6) == 0 ? oddities[below(std::size(oddities))] : "";
      switch (below(4)) {
        case 0:
          text += odd + name + "|C:\\" + name;
          break;
        case 1:
          text += name + "|C:\\d\\" + odd + name;
          break;
        default:
          text += name + "|C:\\" + name + odd;
      }
      text += below(5) == 0 ? "\r\n" : "\n";
    }
    if (below(3) == 0 && !text.empty()) text.pop_back();  // no final line break
    return text;
  }

  // As it stands, after a UTF-8 mark, or as UTF-16 of its bytes taken as
  // Latin-1 (so a list with invalid UTF-8 stays one with another meaning).
  std::string file(const std::string& text) {
    switch (below(4)) {
      case 0:
        return "\xEF\xBB\xBF" + text;
      case 1: {
        std::string encoded = "\xFF\xFE";
        for (char ch : text) {
          encoded += ch;
          encoded += '\0';
        }
        return encoded;
      }
      default:
        return text;
    }
  }

  // A piece of a name in the list with its ASCII letters' case flipped now and then.
  std::string query(const std::string& list) {
    if (below(8) == 0) return std::string();
    std::string query = list.substr(below(list.size()), 1 + below(4));
    for (char& ch : query) {
      if (((ch | 0x20) >= 'a' && (ch | 0x20) <= 'z') && below(2)) ch ^= 0x20;
    }
    const std::size_t stop = query.find_first_of(std::string("|\r\n\0", 4));
    return query.substr(0, stop);
  }

 private:
  std::mt19937 random_;
};

}  // namespace testing_support

#endif  // TESTS_SUPPORT_FINDER_SESSION_SUPPORT_H_
