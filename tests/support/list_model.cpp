#include "support/list_model.h"

#include <cstring>
#include <functional>
#include <sstream>
#include <vector>

#include "toolkit/case_fold.h"
#include "toolkit/detail/platform.h"

namespace testing_support {
namespace {

// Hands every line of `list` to `handle`, without its line break, read with
// std::getline the way the programs were first written: one read more than the
// list has line feeds, the last one empty when the list ends with a line feed.
// `first` is true for the first read only.
void for_each_line(const std::string& list,
                   const std::function<void(std::string& line, bool first)>& handle) {
  std::istringstream in(list);
  bool first = true;
  while (!in.eof() && !in.fail()) {
    std::string line;
    std::getline(in, line);
    const bool ended_by_feed = !in.eof();
    if (ended_by_feed && !line.empty() && line.back() == '\r') line.pop_back();
    handle(line, first);
    first = false;
  }
}

// Code point as UTF-8.
std::string utf8(unsigned code_point) {
  std::string out;
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 + code_point / 64);
    out += static_cast<char>(0x80 + code_point % 64);
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 + code_point / 4096);
    out += static_cast<char>(0x80 + code_point / 64 % 64);
    out += static_cast<char>(0x80 + code_point % 64);
  } else {
    out += static_cast<char>(0xF0 + code_point / 262144);
    out += static_cast<char>(0x80 + code_point / 4096 % 64);
    out += static_cast<char>(0x80 + code_point / 64 % 64);
    out += static_cast<char>(0x80 + code_point % 64);
  }
  return out;
}

// UTF-16 bytes as UTF-8, the whole text at once.
std::string utf16_to_utf8(const std::string& bytes, bool big_endian) {
  std::vector<unsigned> units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const unsigned first = static_cast<unsigned char>(bytes[i]);
    const unsigned second = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(big_endian ? first * 256 + second : second * 256 + first);
  }
  auto is_high = [](unsigned unit) { return unit >= 0xD800 && unit < 0xDC00; };
  auto is_low = [](unsigned unit) { return unit >= 0xDC00 && unit < 0xE000; };
  std::string text;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (is_high(units[i]) && i + 1 < units.size() && is_low(units[i + 1])) {
      text += utf8(0x10000 + (units[i] - 0xD800) * 1024 + (units[i + 1] - 0xDC00));
      ++i;
    } else if (is_high(units[i]) || is_low(units[i])) {
      text += utf8(0xFFFD);
    } else {
      text += utf8(units[i]);
    }
  }
  if (bytes.size() % 2 == 1) text += utf8(0xFFFD);
  return text;
}

// The characters of `text` read as UTF-8, each folded. A run of bytes is a
// character when it is exactly the UTF-8 of one code point (the shortest
// form, no surrogate); every other byte is a character of its own, which
// equals only the same byte.
std::u32string folded_characters(const std::string& text) {
  std::u32string characters;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t taken = 1;
    char32_t character = toolkit::invalid_byte_base + static_cast<unsigned char>(text[i]);
    for (std::size_t length = 1; length <= 4 && i + length <= text.size(); ++length) {
      const auto lead = static_cast<unsigned char>(text[i]);
      unsigned code_point = length == 1 ? lead : lead & (0x7F >> length);
      for (std::size_t k = 1; k < length; ++k) {
        code_point = code_point << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      }
      const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
      if (!surrogate && code_point <= 0x10FFFF && utf8(code_point) == text.substr(i, length)) {
        taken = length;
        character = code_point;
        break;
      }
    }
    characters += toolkit::fold_case(character);
    i += taken;
  }
  return characters;
}

bool begins_with(const std::string& file, const std::string& mark) {
  return file.compare(0, mark.size(), mark) == 0;
}

// A non-zero byte below 0x80.
bool is_ascii_char(char ch) {
  const auto byte = static_cast<unsigned char>(ch);
  return byte != 0 && byte < 0x80;
}

}  // namespace

model_file model_read(const std::string& file) {
  if (begins_with(file, "\xEF\xBB\xBF")) return {true, file.substr(3)};
  if (begins_with(file, "\xFF\xFE")) return {true, utf16_to_utf8(file.substr(2), false)};
  if (begins_with(file, "\xFE\xFF")) return {true, utf16_to_utf8(file.substr(2), true)};
  if (file.size() >= 4 && is_ascii_char(file[0]) && file[1] == '\0' && is_ascii_char(file[2]) &&
      file[3] == '\0') {
    return {true, utf16_to_utf8(file, false)};
  }
  return {false, file};
}

std::string unicode_mark(bool unicode) { return unicode ? "\xEF\xBB\xBF" : ""; }

std::string model_arranged_list(const std::string& source) {
  std::string arranged;
  for_each_line(model_read(source).text, [&](std::string& line, bool first) {
    if (!first) arranged += '\n';
    const std::string usable(line.c_str());  // up to the first NUL
    const std::size_t backslash = usable.find_last_of('\\');
    if (backslash == std::string::npos || backslash < 1) return;
    arranged += usable.substr(backslash + 1);
    arranged += '|';
    arranged += usable;
  });
  return arranged;
}

std::string model_query_line(const std::string& query_file) {
  std::string query;
  for_each_line(model_read(query_file).text, [&](std::string& line, bool first) {
    if (first) query = line;
  });
  return query;
}

// The search run step by step, as plainly as it can be written: the query
// upper-cased once; each non-empty line copied, cut by the C tokenizer at its
// first separators, its name part upper-cased and searched with strstr. In a
// Unicode list, the name part and the query are both read as characters and
// folded, and the query's characters are looked for as a run.
std::string model_search_results(const std::string& query_line, const std::string& arranged) {
  const model_file list = model_read(arranged);
  std::vector<char> query_text(query_line.begin(), query_line.end());
  query_text.push_back('\0');
  const std::u32string folded_query = folded_characters(query_text.data());
  _strupr(query_text.data());
  const char* const name_delimiters = "|||";
  std::string results;
  for_each_line(list.text, [&](std::string& current_line, bool) {
    if (current_line.empty()) return;
    std::vector<char> line_copy(current_line.begin(), current_line.end());
    line_copy.push_back('\0');
    char* name_part = std::strtok(line_copy.data(), name_delimiters);
    if (name_part == nullptr) return;
    if (list.unicode) {
      if (folded_characters(name_part).find(folded_query) == std::u32string::npos) return;
    } else {
      _strupr(name_part);
      if (std::strstr(name_part, query_text.data()) == nullptr) return;
    }
    const char* path_part = std::strtok(nullptr, "");
    if (path_part == nullptr) return;
    results += path_part;
    results += '\n';
  });
  return results;
}

}  // namespace testing_support
