#include "support/words_model.h"

#include <sstream>
#include <vector>

#include "support/list_model.h"
#include "toolkit/case_fold.h"

namespace testing_support {
namespace {

// One character of the query as typed, and whether quotes held it.
struct typed_char {
  char ch;
  bool quoted;
  bool after_quote;  // a quote stands right before it in the query
};
using typed_text = std::vector<typed_char>;

bool is_operator(const typed_char& c, char op) { return !c.quoted && c.ch == op; }

// The query's characters with their quoting; the quotes themselves dropped.
typed_text read_typed(const std::string& query) {
  typed_text typed;
  bool quoted = false;
  char before = '\0';
  for (const char ch : query) {
    if (ch == '"') {
      quoted = !quoted;
    } else {
      typed.push_back({ch, quoted, before == '"'});
    }
    before = ch;
  }
  return typed;
}

// `text` cut at every unquoted `op`, the pieces kept even when empty.
std::vector<typed_text> cut(const typed_text& text, char op) {
  std::vector<typed_text> pieces(1);
  for (const typed_char& c : text) {
    if (is_operator(c, op)) {
      pieces.emplace_back();
    } else {
      pieces.back().push_back(c);
    }
  }
  return pieces;
}

// A text's characters as they are compared.
std::u32string folded(const std::string& text, bool unicode) {
  if (unicode) return toolkit::folded_characters(text);
  std::u32string out;
  for (const char ch : text) {
    const unsigned char byte = static_cast<unsigned char>(ch);
    out.push_back(byte >= 'a' && byte <= 'z' ? byte - 32 : byte);
  }
  return out;
}

// A pattern element: a folded character, `*` or `?`.
constexpr char32_t any_run = 0xFFFFFFFE, any_one = 0xFFFFFFFF;

// The alternative as a pattern: runs of literal bytes folded together, the
// operators between them.
std::u32string pattern_of(const typed_text& alternative, bool unicode) {
  std::u32string pattern;
  std::string run;
  for (const typed_char& c : alternative) {
    if (is_operator(c, '*') || is_operator(c, '?')) {
      pattern += folded(run, unicode);
      run.clear();
      pattern += c.ch == '*' ? any_run : any_one;
    } else {
      run += c.ch;
    }
  }
  return pattern + folded(run, unicode);
}

// Whether the whole of `text` matches `pattern`: a table of which text
// prefixes each pattern prefix matches.
bool wildcard_match(const std::u32string& pattern, const std::u32string& text) {
  std::vector<bool> row(text.size() + 1, false);
  row[0] = true;
  for (const char32_t p : pattern) {
    std::vector<bool> next(text.size() + 1, false);
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (p == any_run) {
        next[i] = row[i] || (i > 0 && next[i - 1]);
      } else if (i > 0) {
        next[i] = row[i - 1] && (p == any_one || p == text[i - 1]);
      }
    }
    row = next;
  }
  return row[text.size()];
}

bool alternative_matches(const typed_text& alternative, bool unicode, const std::string& name,
                         const std::string& path) {
  bool on_path = false, wildcard = false;
  for (const typed_char& c : alternative) {
    on_path = on_path || c.ch == '\\';
    wildcard = wildcard || is_operator(c, '*') || is_operator(c, '?');
  }
  const std::u32string text = folded(on_path ? path : name, unicode);
  const std::u32string pattern = pattern_of(alternative, unicode);
  if (wildcard) return wildcard_match(pattern, text);
  return text.find(pattern) != std::u32string::npos;
}

}  // namespace

bool model_words_match(const std::string& query_line, bool unicode, const std::string& name,
                       const std::string& path) {
  const std::string query(query_line.c_str());
  for (typed_text term : cut(read_typed(query), ' ')) {
    // Only a `!` that is the term's very first character negates it.
    const bool negated =
        !term.empty() && is_operator(term.front(), '!') && !term.front().after_quote;
    if (negated) term.erase(term.begin());
    bool any = false, has_alternative = false;
    for (const typed_text& alternative : cut(term, '|')) {
      if (alternative.empty()) continue;
      has_alternative = true;
      any = any || alternative_matches(alternative, unicode, name, path);
    }
    if (has_alternative && any == negated) return false;
  }
  return true;
}

std::string model_words_results(const std::string& query_line, const std::string& arranged) {
  const model_file list = model_read(arranged);
  std::string results;
  std::istringstream in(list.text);
  std::string line;
  while (std::getline(in, line)) {
    if (!in.eof() && !line.empty() && line.back() == '\r') line.pop_back();
    line = line.c_str();  // a NUL ends the line's text
    const std::size_t name_start = line.find_first_not_of('|');
    if (name_start == std::string::npos) continue;
    const std::size_t separator = line.find('|', name_start);
    if (separator == std::string::npos || separator + 1 == line.size()) continue;
    const std::string name = line.substr(name_start, separator - name_start);
    const std::string path = line.substr(separator + 1);
    if (model_words_match(query_line, list.unicode, name, path)) results += path + '\n';
  }
  return results;
}

}  // namespace testing_support
