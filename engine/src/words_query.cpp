// The "words" rule: parsing a query into terms, and judging an entry by them.
#include "engine/words_query.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "engine/folded_name_query.h"
#include "engine/name_query.h"
#include "engine/words_plan.h"
#include "toolkit/ascii.h"
#include "toolkit/case_fold.h"
#include "toolkit/detail/byte_scan.h"

namespace engine {
namespace {

// The details of an entry of a list without them.
constexpr entry_details unknown_details{};

// ---- Parsing -------------------------------------------------------------

// Appends the byte `ch` to the alternative's pieces: to its last literal
// piece, or as a new one.
void append_literal(words_alternative& alternative, char ch) {
  if (alternative.pieces.empty() || alternative.pieces.back().kind != words_piece::literal) {
    alternative.pieces.push_back({words_piece::literal, std::string()});
  }
  alternative.pieces.back().text += ch;
}

// The length of the kind word that begins a file:TEXT or folder:TEXT filter
// word, 0 for size: and date:.
std::size_t kind_prefix_size(std::string_view word) {
  const auto starts = [word](std::string_view lower_prefix) {
    if (word.size() < lower_prefix.size()) return false;
    for (std::size_t i = 0; i < lower_prefix.size(); ++i) {
      if (toolkit::ascii_lower(word[i]) != lower_prefix[i]) return false;
    }
    return true;
  };
  if (starts("file:")) return 5;
  if (starts("folder:")) return 7;
  return 0;
}

// Makes the alternative read from `typed` (its bytes as typed, quotes kept)
// a filter when `typed` begins with a filter word: size: and date: the
// whole word, without text; file: and folder: the kind, with the text after
// it. The kind word is unquoted and has no operator, so it lies at the start
// of the first literal piece.
void read_filter(words_alternative& alternative, const std::string& typed) {
  if (!is_filter_word(typed)) return;
  const std::size_t kind_size = kind_prefix_size(typed);
  if (kind_size == 0) {
    alternative.filter = typed;
    alternative.pieces.clear();
    alternative.on_path = alternative.wildcard = false;
    return;
  }
  alternative.filter = typed.substr(0, kind_size);
  std::string& first = alternative.pieces.front().text;
  first.erase(0, kind_size);
  if (first.empty()) alternative.pieces.erase(alternative.pieces.begin());
}

// Ends the alternative being read from `typed`: kept in `term` when it holds
// anything.
void end_alternative(words_term& term, words_alternative& alternative, std::string& typed) {
  read_filter(alternative, typed);
  if (!alternative.pieces.empty() || !alternative.filter.empty()) {
    term.alternatives.push_back(std::move(alternative));
  }
  alternative = words_alternative{{}, false, false, {}};
  typed.clear();
}

// Appends `text` to `key` after its size, so that no text runs into the next.
void append_sized(std::string& key, const std::string& text) {
  key += std::to_string(text.size());
  key += ':';
  key += text;
}

// The alternative as words_term_key writes it: its filter, its part, then
// each piece.
void append_alternative_key(std::string& key, const words_alternative& alternative) {
  if (!alternative.filter.empty()) {
    std::string filter;
    for (const char ch : alternative.filter) filter += toolkit::ascii_lower(ch);
    key += 'F';
    append_sized(key, filter);
  }
  key += alternative.on_path ? 'P' : 'N';
  for (const words_piece& piece : alternative.pieces) {
    if (piece.kind == words_piece::literal) {
      key += 'L';
      append_sized(key, piece.text);
    } else {
      key += piece.kind == words_piece::any_run ? '*' : '?';
    }
  }
  key += ';';
}

// The alternatives with each that repeats an earlier one dropped.
std::vector<words_alternative> unique_alternatives(std::vector<words_alternative> alternatives) {
  std::vector<words_alternative> kept;
  std::unordered_set<std::string> seen;
  for (words_alternative& alternative : alternatives) {
    std::string key;
    append_alternative_key(key, alternative);
    if (seen.insert(std::move(key)).second) kept.push_back(std::move(alternative));
  }
  return kept;
}

// ---- Characters ----------------------------------------------------------

// One character of a name or path as the comparison sees it.
struct folded_char {
  char32_t value;
  std::size_t size;
};

// Reads the character at `at` (< end): a byte with A-Z lower-cased in an
// 8-bit list; in a Unicode list an ASCII byte the same way, else the folded
// UTF-8 character or the invalid byte.
inline folded_char read_char(const char* at, const char* end, bool unicode) {
  const unsigned char byte = static_cast<unsigned char>(*at);
  if (byte < 0x80 || !unicode) {
    return {static_cast<unsigned char>(toolkit::ascii_lower(static_cast<char>(byte))), 1};
  }
  const toolkit::utf8_char ch = toolkit::decode_utf8(at, end);
  return {toolkit::fold_case(ch.code_point), ch.size};
}

// The folded characters of a query's literal text, read as the list's
// characters are.
std::u32string folded_text(const std::string& text, bool unicode) {
  std::u32string out;
  const char* end = text.data() + text.size();
  for (const char* at = text.data(); at < end;) {
    const folded_char ch = read_char(at, end, unicode);
    out.push_back(ch.value);
    at += ch.size;
  }
  return out;
}

template <typename Text>
std::vector<std::size_t> fallback_table(const Text& text) {
  std::vector<std::size_t> table(text.size(), 0);
  for (std::size_t i = 1, k = 0; i < text.size(); ++i) {
    while (k > 0 && text[i] != text[k]) k = table[k - 1];
    if (text[i] == text[k]) ++k;
    table[i] = k;
  }
  return table;
}

// ---- Literal search ------------------------------------------------------

// The first place of the lower-cased bytes `bytes` in [text, end), or null.
// Short texts are found by their two least common bytes sixteen places at a
// time, longer ones in linear time by their fallback table.
const char* find_bytes(const words_matcher& m, const char* text, const char* end) {
  const std::size_t size = m.bytes.size();
  if (static_cast<std::size_t>(end - text) < size) return nullptr;
  const char* want = m.bytes.data();
  if (size <= name_query::short_query) {
    const char first = want[m.rare_first], second = want[m.rare_second];
    const toolkit::byte_pair rare{m.rare_first,
                                  m.rare_second,
                                  toolkit::ascii_fold_bits(first),
                                  first,
                                  toolkit::ascii_fold_bits(second),
                                  second};
    return toolkit::find_byte_pair_sse2(text, end - size, rare, [&](const char* at) {
      for (std::size_t i = 0; i < size; ++i) {
        if (toolkit::ascii_lower(at[i]) != want[i]) return false;
      }
      return true;
    });
  }
  std::size_t matched = 0;
  for (const char* at = text; at < end; ++at) {
    const char ch = toolkit::ascii_lower(*at);
    while (matched > 0 && ch != want[matched]) matched = m.fallback[matched - 1];
    if (ch == want[matched] && ++matched == size) return at + 1 - size;
  }
  return nullptr;
}

// True when [text, end) holds no byte above 127.
bool all_ascii(const char* text, const char* end) {
  std::uint64_t high = 0;
  for (; end - text >= 8; text += 8) {
    std::uint64_t word;
    std::memcpy(&word, text, 8);
    high |= word;
  }
  for (; text < end; ++text) high |= static_cast<unsigned char>(*text);
  return (high & 0x8080808080808080u) == 0;
}

// The first place of the folded characters in [text, end), found in linear
// time; sets *match_end to where it ends.
const char* find_characters(const std::u32string& want, const std::vector<std::size_t>& fallback,
                            const char* text, const char* end, bool unicode,
                            const char** match_end) {
  std::size_t matched = 0;
  std::size_t read = 0;  // characters read so far
  for (const char* at = text; at < end;) {
    const folded_char ch = read_char(at, end, unicode);
    at += ch.size;
    ++read;
    while (matched > 0 && ch.value != want[matched]) matched = fallback[matched - 1];
    if (ch.value == want[matched] && ++matched == want.size()) {
      // Found; its start is the character `read - size` from the text's.
      const char* start = text;
      for (std::size_t skip = read - want.size(); skip > 0; --skip) {
        start += read_char(start, end, unicode).size;
      }
      *match_end = at;
      return start;
    }
  }
  return nullptr;
}

// ---- Wildcards -----------------------------------------------------------

// Where `segment` ends when it matches the characters from `at` on, before
// `limit`; null when it does not. Appends the places of its literal runs to
// `spans` when given.
const char* match_segment(const std::u32string& segment, const char* at, const char* limit,
                          bool unicode, std::vector<words_span>* spans) {
  const std::size_t spans_before = spans != nullptr ? spans->size() : 0;
  const auto fail = [&]() -> const char* {
    if (spans != nullptr) spans->resize(spans_before);
    return nullptr;
  };
  const char* literal_start = nullptr;
  for (const char32_t want : segment) {
    if (at >= limit) return fail();
    const folded_char ch = read_char(at, limit, unicode);
    if (want == words_matcher::any_one_mark) {
      if (spans != nullptr && literal_start != nullptr) spans->push_back({literal_start, at});
      literal_start = nullptr;
    } else {
      if (ch.value != want) return fail();
      if (literal_start == nullptr) literal_start = at;
    }
    at += ch.size;
  }
  if (spans != nullptr && literal_start != nullptr) spans->push_back({literal_start, at});
  return at;
}

// Whether the wildcard matches the whole text [text, end); appends the
// places of its literal pieces to `spans` when given and it matches.
bool match_wildcard(const words_matcher& m, const char* text, const char* end, bool unicode,
                    std::vector<words_span>* spans) {
  const std::size_t spans_before = spans != nullptr ? spans->size() : 0;
  const auto fail = [&] {
    if (spans != nullptr) spans->resize(spans_before);
    return false;
  };
  const std::vector<std::u32string>& segments = m.segments;
  if (!m.leading_run && !m.trailing_run && segments.size() == 1) {
    return match_segment(segments[0], text, end, unicode, spans) == end || fail();
  }
  std::size_t first = 0, last = segments.size();
  const char* at = text;
  if (!m.leading_run) {
    at = match_segment(segments[first++], at, end, unicode, spans);
    if (at == nullptr) return fail();
  }
  // The last segment, when no `*` follows it, takes the text's last
  // characters: find where they start.
  const char* tail = end;
  if (!m.trailing_run && last > first && m.segment_bytes[last - 1] != 0) {
    // Its bytes are the text's last ones: in a Unicode list ASCII bytes,
    // which always start a character.
    const std::size_t tail_bytes = m.segment_bytes[--last];
    if (static_cast<std::size_t>(end - at) < tail_bytes) return fail();
    tail = end - tail_bytes;
  } else if (!m.trailing_run && last > first) {
    const std::size_t tail_size = segments[--last].size();
    std::size_t available = 0;
    for (const char* p = at; p < end; p += read_char(p, end, unicode).size) ++available;
    if (available < tail_size) return fail();
    tail = at;
    for (std::size_t skip = available - tail_size; skip > 0; --skip) {
      tail += read_char(tail, end, unicode).size;
    }
  }
  // Each segment between `*`s at its first place: the leftmost leaves the
  // most room for the others.
  for (std::size_t i = first; i < last; ++i) {
    const char* found = nullptr;
    if (!m.segment_fallbacks[i].empty()) {
      // Literal characters alone: found in linear time.
      const char* start =
          find_characters(segments[i], m.segment_fallbacks[i], at, tail, unicode, &found);
      if (start != nullptr && spans != nullptr) spans->push_back({start, found});
    } else {
      for (const char* p = at; p < tail; p += read_char(p, tail, unicode).size) {
        found = match_segment(segments[i], p, tail, unicode, spans);
        if (found != nullptr) break;
      }
    }
    if (found == nullptr) return fail();
    at = found;
  }
  if (last < segments.size() && match_segment(segments[last], tail, end, unicode, spans) != end) {
    return fail();
  }
  return true;
}

// ---- Compiling -----------------------------------------------------------

// How many bytes every match of a wildcard segment takes; 0 when that
// varies. In an 8-bit list one per character; in a Unicode list only
// characters whose case forms are all ASCII (every ASCII one but k and s,
// which the Kelvin sign and the long s fold to) have a fixed size.
std::size_t fixed_bytes_of(const std::u32string& segment, bool unicode) {
  if (!unicode) return segment.size();
  for (const char32_t ch : segment) {
    if (ch >= 0x80 || ch == U'k' || ch == U's') return 0;
  }
  return segment.size();
}

words_matcher compile(const words_alternative& alternative, bool unicode) {
  words_matcher m;
  m.on_path = alternative.on_path;
  m.wildcard = alternative.wildcard;
  if (!alternative.wildcard) {
    const std::string& text = alternative.pieces.front().text;
    m.bytewise = !unicode || folded_name_query::folds_as_ascii(text);
    m.ascii = all_ascii(text.data(), text.data() + text.size());
    if (m.bytewise || m.ascii) {
      for (const char ch : text) m.bytes += toolkit::ascii_lower(ch);
      const auto rare = two_least_common(text.size(), [&text](std::size_t i) {
        return byte_commonness(toolkit::ascii_upper(text[i]));
      });
      m.rare_first = rare.first;
      m.rare_second = rare.second;
    }
    if (m.bytewise) {
      m.fallback = fallback_table(m.bytes);
    } else {
      // The table serves find_bytes too: an ASCII text's folded characters
      // are its lower-cased bytes.
      m.characters = folded_text(text, unicode);
      m.fallback = fallback_table(m.characters);
    }
    return m;
  }
  const auto& pieces = alternative.pieces;
  m.leading_run = pieces.front().kind == words_piece::any_run;
  m.trailing_run = pieces.back().kind == words_piece::any_run;
  std::u32string segment;
  for (const words_piece& piece : pieces) {
    if (piece.kind == words_piece::any_run) {
      if (!segment.empty()) m.segments.push_back(std::move(segment));
      segment.clear();
    } else if (piece.kind == words_piece::any_one) {
      segment += words_matcher::any_one_mark;
    } else {
      segment += folded_text(piece.text, unicode);
    }
  }
  if (!segment.empty()) m.segments.push_back(std::move(segment));
  for (const std::u32string& run : m.segments) {
    m.segment_bytes.push_back(fixed_bytes_of(run, unicode));
    const bool has_any_one = run.find(words_matcher::any_one_mark) != std::u32string::npos;
    m.segment_fallbacks.push_back(has_any_one ? std::vector<std::size_t>() : fallback_table(run));
  }
  // A pattern of `*`s alone: one empty run, which every text holds.
  if (m.segments.empty()) m.leading_run = m.trailing_run = true;
  return m;
}

// Whether the alternative matches [text, end); appends where it did to
// `spans` when given.
bool match_alternative(const words_matcher& m, const char* text, const char* end, bool unicode,
                       std::vector<words_span>* spans) {
  if (m.wildcard) return match_wildcard(m, text, end, unicode, spans);
  if (m.bytewise || (m.ascii && all_ascii(text, end))) {
    const char* found = find_bytes(m, text, end);
    if (found != nullptr && spans != nullptr) spans->push_back({found, found + m.bytes.size()});
    return found != nullptr;
  }
  const char* match_end = nullptr;
  const char* found = find_characters(m.characters, m.fallback, text, end, unicode, &match_end);
  if (found != nullptr && spans != nullptr) spans->push_back({found, match_end});
  return found != nullptr;
}

}  // namespace

std::vector<words_term> parse_words(const std::string& query_line) {
  const std::string query(query_line.c_str());  // the text before a NUL
  std::vector<words_term> terms;
  words_term term{false, {}};
  words_alternative alternative{{}, false, false, {}};
  std::string typed;  // the alternative's bytes as typed, for its filter word
  bool quoted = false;
  bool term_started = false;  // a byte of the current term has been read
  for (const char ch : query) {
    const bool negates = !quoted && ch == '!' && !term_started;
    if (quoted || (ch != ' ' && ch != '|' && !negates)) typed += ch;
    if (quoted) {
      if (ch == '"') {
        quoted = false;
      } else {
        if (ch == '\\') alternative.on_path = true;
        append_literal(alternative, ch);
      }
      continue;
    }
    if (ch == ' ') {
      end_alternative(term, alternative, typed);
      if (!term.alternatives.empty()) terms.push_back(std::move(term));
      term = words_term{false, {}};
      term_started = false;
      continue;
    }
    const bool at_term_start = !term_started;
    term_started = true;
    switch (ch) {
      case '"':
        quoted = true;
        break;
      case '!':
        if (at_term_start) {
          term.negated = true;
        } else {
          append_literal(alternative, ch);
        }
        break;
      case '|':
        end_alternative(term, alternative, typed);
        break;
      case '*':
      case '?':
        alternative.pieces.push_back(
            {ch == '*' ? words_piece::any_run : words_piece::any_one, std::string()});
        alternative.wildcard = true;
        break;
      default:
        if (ch == '\\') alternative.on_path = true;
        append_literal(alternative, ch);
    }
  }
  end_alternative(term, alternative, typed);
  if (!term.alternatives.empty()) terms.push_back(std::move(term));
  return terms;
}

std::string words_term_key(const words_term& term) {
  std::string key(1, term.negated ? '!' : '+');
  for (const words_alternative& alternative : term.alternatives) {
    append_alternative_key(key, alternative);
  }
  return key;
}

std::vector<words_term> unique_terms(std::vector<words_term> terms) {
  std::vector<words_term> kept;
  std::unordered_set<std::string> terms_seen;
  for (words_term& term : terms) {
    if (term.alternatives.size() > 1) {
      term.alternatives = unique_alternatives(std::move(term.alternatives));
    }
    if (terms_seen.insert(words_term_key(term)).second) kept.push_back(std::move(term));
  }
  return kept;
}

words_query::words_query(const std::string& query_line, bool unicode)
    : terms_(unique_terms(parse_words(query_line))),
      unicode_(unicode),
      scan_texts_(choose_scan_texts(terms_, scanned_part::lines)) {
  compile_terms([] { return system_local_clock(); });
}

words_query::words_query(const std::string& query_line, bool unicode, const local_clock& clock)
    : terms_(unique_terms(parse_words(query_line))),
      unicode_(unicode),
      scan_texts_(choose_scan_texts(terms_, scanned_part::lines)) {
  compile_terms([&clock] { return clock; });
}

// Compiles every alternative; `clock()` gives the clock for dates, asked
// once and only for a filter.
template <typename Clock>
void words_query::compile_terms(const Clock& clock) {
  local_clock filter_clock;
  bool clock_read = false;
  for (const words_term& term : terms_) {
    std::vector<words_matcher> alternatives;
    for (const words_alternative& alternative : term.alternatives) {
      words_matcher m;
      if (!alternative.pieces.empty()) m = compile(alternative, unicode_);
      if (!alternative.filter.empty()) {
        if (!clock_read) filter_clock = clock();
        clock_read = true;
        parsed_filter parsed = parse_filter(alternative.filter, filter_clock);
        if (!parsed.error.empty()) {
          if (unread_filter_.empty()) unread_filter_ = std::move(parsed.error);
          // Passes no entry.
          parsed.filter.keep_files_only();
          parsed.filter.keep_folders_only();
        }
        m.filtered = true;
        m.has_text = !alternative.pieces.empty();
        m.filter = parsed.filter;
        has_filters_ = true;
      }
      alternatives.push_back(std::move(m));
    }
    matchers_.push_back(std::move(alternatives));
  }
  if (!matchers_.empty() && matchers_[0].size() == 1) {
    const words_matcher& first = matchers_[0][0];
    if (!first.filtered && !first.wildcard && !first.on_path && first.bytewise) {
      first_term_byte_ = first.bytes[0];
      first_term_one_byte_ = first.bytes.size() == 1;
    }
  }
}

std::string words_query::problem(bool list_has_details) const {
  if (!unread_filter_.empty()) return unread_filter_;
  if (has_filters_ && !list_has_details) {
    return "the list has no sizes and dates: run the lister to make them";
  }
  return std::string();
}

bool words_query::matches(const char* name, const char* name_end, const char* path,
                          const char* path_end, const entry_details* details) const {
  return judge(0, name, name_end, path, path_end, details, nullptr, nullptr);
}

bool words_query::matched_spans(const char* name, const char* name_end, const char* path,
                                const char* path_end, std::vector<words_span>* name_spans,
                                std::vector<words_span>* path_spans,
                                const entry_details* details) const {
  const std::size_t name_before = name_spans->size(), path_before = path_spans->size();
  if (judge(0, name, name_end, path, path_end, details, name_spans, path_spans)) return true;
  name_spans->resize(name_before);
  path_spans->resize(path_before);
  return false;
}

bool words_query::judge(std::size_t first_term, const char* name, const char* name_end,
                        const char* path, const char* path_end, const entry_details* details,
                        std::vector<words_span>* name_spans,
                        std::vector<words_span>* path_spans) const {
  const entry_details& entry = details != nullptr ? *details : unknown_details;
  const bool want_spans = name_spans != nullptr;
  for (std::size_t t = first_term; t < terms_.size(); ++t) {
    const bool negated = terms_[t].negated;
    bool any = false;
    for (const words_matcher& m : matchers_[t]) {
      std::vector<words_span>* spans =
          want_spans && !negated ? (m.on_path ? path_spans : name_spans) : nullptr;
      const bool found =
          (!m.filtered || m.filter.accepts(entry)) &&
          (!m.has_text || (m.on_path ? match_alternative(m, path, path_end, unicode_, spans)
                                     : match_alternative(m, name, name_end, unicode_, spans)));
      any = any || found;
      // Only the spans need the other alternatives once one has matched.
      if (any && spans == nullptr) break;
    }
    if (any == negated) return false;
  }
  return true;
}

}  // namespace engine
