// A query read under the "words" rule: cut into terms at spaces, each term
// made of alternatives (`|`), negated by a leading `!`, compared with the path
// when it holds `\`, a whole-name wildcard when it holds `*` or `?`, with
// quotes for literal text; an alternative that begins with `size:`, `date:`,
// `file:` or `folder:` is a filter on the entry's details (entry_filter.h).
// Parsed once; then it judges entries and tells where they matched, for the
// searcher's --words and the finder alike.
#ifndef ENGINE_WORDS_QUERY_H_
#define ENGINE_WORDS_QUERY_H_

#include <cstddef>
#include <string>
#include <vector>

#include "engine/entry_details.h"
#include "engine/entry_filter.h"
#include "engine/local_time.h"

namespace engine {

// One part of an alternative: literal text, or one of the wildcard operators.
struct words_piece {
  enum kind_type { literal, any_run, any_one };  // text, `*`, `?`
  kind_type kind;
  std::string text;  // the literal text as typed, quotes dropped; empty for the operators
};

// One alternative of a term: a single literal piece, or a wildcard (pieces
// holding at least one operator) that must match the whole text; or a filter
// on the entry's details, with the text of file:TEXT and folder:TEXT as its
// pieces (none without a text).
struct words_alternative {
  std::vector<words_piece> pieces;
  bool on_path;   // compared with the path part (it holds a `\`), else the name part
  bool wildcard;  // holds an unquoted `*` or `?`
  // A filter: the word as typed for size: and date: ("size:>1mb"), the
  // kind alone for file: and folder: ("folder:"); empty for text alone.
  std::string filter;
};

// A term: matches when any of its alternatives does; a negated term matches
// when none does.
struct words_term {
  bool negated;
  std::vector<words_alternative> alternatives;  // never empty
};

// A part of a name or a path that matched, as byte pointers into it.
struct words_span {
  const char* begin;
  const char* end;
};

// Cuts `query_line` (the text before a NUL) into terms by the rule: terms at
// spaces (U+0020) outside quotes; `"` opens and closes literal text (an open
// one runs to the end) and is dropped; an unquoted `!` that starts a term
// negates it; unquoted `|` separates alternatives, empty ones dropped, and a
// term left without any is dropped; `\` anywhere puts an alternative on the
// path; unquoted `*` and `?` make it a wildcard. An alternative whose first
// bytes are an unquoted filter word (is_filter_word) is a filter: size: and
// date: the whole alternative, file: and folder: the kind and the text after
// it, read as any alternative is.
// Example: parse_words("*.pdf !draft") => {*, ".pdf"} on the name; negated {"draft"}
// Example: parse_words("folder:rep*|size:<1kb") => one term: folder: with {"rep", *};
//          the filter "size:<1kb"
std::vector<words_term> parse_words(const std::string& query_line);

// A text that two terms share exactly when they are the same term: the same
// negation and the same alternatives in the same order, each on the same part
// with the same pieces. Its size is linear in the term's.
// Example: words_term_key(parse_words("\"a\"")[0]) == words_term_key(parse_words("a")[0])
std::string words_term_key(const words_term& term);

// The terms with each judged once: a term the same as an earlier one (by
// words_term_key) is dropped, and so is an alternative the same as an
// earlier one of its term. No entry is judged otherwise: every term must
// match, and a term matches when any alternative does. Linear in the terms'
// size, the order of those kept unchanged.
// Example: unique_terms(parse_words("a b|b a")) => {"a"}, {"b"}
std::vector<words_term> unique_terms(std::vector<words_term> terms);

// How one alternative is compared, made once from its pieces. Characters
// are compared folded: a byte with A-Z lower-cased in an 8-bit list; in a
// Unicode list a character under simple case folding, an invalid byte as
// invalid_byte_base plus its value (case_fold.h).
struct words_matcher {
  static constexpr char32_t any_one_mark = 0xFFFFFFFF;  // `?` inside a wildcard segment

  // A filter: the entry's details must pass `filter`, and its text match
  // when it has one.
  bool filtered = false;
  bool has_text = true;
  entry_filter filter;

  bool on_path = false;
  bool wildcard = false;
  // A literal: compared byte by byte when `bytewise` (an 8-bit list, or text
  // whose letters have only ASCII case partners), else by characters.
  bool bytewise = false;
  // Text of ASCII bytes alone, which is compared byte by byte with a name or
  // path of ASCII bytes alone even under folding.
  bool ascii = false;
  std::string bytes;           // the text with A-Z lower-cased, when ascii or bytewise
  std::size_t rare_first = 0;  // the offsets of its two least common bytes
  std::size_t rare_second = 0;
  std::u32string characters;          // by characters: the text, folded
  std::vector<std::size_t> fallback;  // Knuth-Morris-Pratt table of bytes or characters
  // A wildcard: the runs of characters between its `*`s, `?` as any_one_mark,
  // and whether a `*` opens and ends it.
  std::vector<std::u32string> segments;
  // For each segment, how many bytes every match of it takes; 0 when that
  // varies (characters whose forms differ in length).
  std::vector<std::size_t> segment_bytes;
  // For each segment of literal characters alone, its Knuth-Morris-Pratt
  // table; empty for a segment holding a `?`, which is tried place by place.
  std::vector<std::vector<std::size_t>> segment_fallbacks;
  bool leading_run = false;
  bool trailing_run = false;
};

class words_query {
 public:
  // Parses `query_line` for a list of the given kind: a Unicode list
  // compares under simple case folding and `?` takes one character (an
  // invalid byte counting as one); an 8-bit list compares A-Z and a-z in
  // either case and `?` takes one byte. Dates of filters are read in the
  // time and zone of `clock`, the system's when not given (asked only when
  // the query has a date).
  words_query(const std::string& query_line, bool unicode);
  words_query(const std::string& query_line, bool unicode, const local_clock& clock);

  // The query's terms, each once (unique_terms).
  const std::vector<words_term>& terms() const { return terms_; }
  bool unicode() const { return unicode_; }

  // True when a term holds a filter: its entries are judged with their
  // details.
  bool has_filters() const { return has_filters_; }

  // Why the query cannot be answered, for a message; empty when it can. A
  // filter word that cannot be read says why (`'size:1tb' is not a size,
  // such as ...`); else a query with filters asked of a list without
  // details (`list_has_details` false) says that the list has no sizes and
  // dates. A query with such a problem still judges entries: an unread
  // filter passes none, and without details each entry is as one whose
  // details are unknown.
  std::string problem(bool list_has_details) const;

  // True when the entry with name part [name, name_end) and path part
  // [path, path_end) (without its line break) and the details `details`
  // matches every term. Null details (a list without them) are unknown, of
  // a file: such an entry meets no size or date filter. The query without
  // terms matches every entry. Whether a line has an entry at all is the
  // caller's to judge.
  // Example: words_query("budget 2014", false).matches("2014 Budget.xlsx", ...) => true
  bool matches(const char* name, const char* name_end, const char* path, const char* path_end,
               const entry_details* details = nullptr) const;

  // The same judgement, which also appends to `name_spans` and `path_spans`
  // the parts of the name and of the path that the positive terms matched,
  // each alternative that matches with its first match (a wildcard with the
  // places of its literal pieces), in the order of the terms. Negated terms
  // add nothing. Appends nothing when the entry does not match.
  bool matched_spans(const char* name, const char* name_end, const char* path, const char* path_end,
                     std::vector<words_span>* name_spans, std::vector<words_span>* path_spans,
                     const entry_details* details = nullptr) const;

  // The lower-cased first byte of the first term when that term is one
  // literal compared with the name byte by byte, so that a name without
  // that byte in either case cannot hold it; '\0' otherwise. A walk over a
  // line index of that byte judges such names by matches_given_first.
  // Example: words_query("!e x", false).first_term_byte() => 'e'
  char first_term_byte() const { return first_term_byte_; }

  // True when that literal is the one byte alone: a name holds it exactly
  // when it holds the byte.
  bool first_term_is_one_byte() const { return first_term_one_byte_; }

  // matches() for an entry where the first term's literal is known to be
  // in the name (`first_found`) or not.
  bool matches_given_first(bool first_found, const char* name, const char* name_end,
                           const char* path, const char* path_end,
                           const entry_details* details = nullptr) const {
    return first_found != terms_[0].negated &&
           judge(1, name, name_end, path, path_end, details, nullptr, nullptr);
  }

  // The texts that a block scan can look for to find the lines that may
  // match: choose_scan_texts (words_plan.h) of its terms for a scan of whole
  // lines, so that every line that matches holds one of them in either case,
  // somewhere in its name or path. Empty when every line is a candidate.
  // Example: words_query("report 2014", false).scan_texts() => {"2014"}
  const std::vector<std::string>& scan_texts() const { return scan_texts_; }

 private:
  template <typename Clock>
  void compile_terms(const Clock& clock);
  bool judge(std::size_t first_term, const char* name, const char* name_end, const char* path,
             const char* path_end, const entry_details* details,
             std::vector<words_span>* name_spans, std::vector<words_span>* path_spans) const;

  std::vector<words_term> terms_;
  bool unicode_;
  bool has_filters_ = false;
  std::string unread_filter_;  // why the first filter word that cannot be read is not one
  std::vector<std::vector<words_matcher>> matchers_;  // per term, per alternative
  std::vector<std::string> scan_texts_;
  char first_term_byte_ = '\0';
  bool first_term_one_byte_ = false;
};

}  // namespace engine

#endif  // ENGINE_WORDS_QUERY_H_
