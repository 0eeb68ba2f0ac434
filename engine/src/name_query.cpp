// The query of a name search: its text, its scan plan and its comparison.
#include "engine/name_query.h"

#include <cstring>

#include "toolkit/ascii.h"
#include "toolkit/detail/platform.h"

namespace engine {
namespace {

// The query as it is compared: the text before a NUL, upper-cased by the
// runtime's own _strupr, as the searcher always has (README: Letter case).
std::string upper_query_text(std::string query_line) {
  query_line.resize(std::strlen(query_line.c_str()));
  _strupr(&query_line[0]);
  return query_line;
}

// The two least common bytes of a non-empty query, each in either case.
toolkit::byte_pair rarest_pair(const std::string& text) {
  const auto [rare_first, rare_second] =
      two_least_common(text.size(), [&text](std::size_t i) { return byte_commonness(text[i]); });
  const char first = text[rare_first], second = text[rare_second];
  return {rare_first,
          rare_second,
          toolkit::ascii_fold_bits(first),
          toolkit::ascii_lower(first),
          toolkit::ascii_fold_bits(second),
          toolkit::ascii_lower(second)};
}

line_index::first_byte first_byte_of(const std::string& text) {
  if (text.empty()) return {};
  return {true, toolkit::ascii_fold_bits(text[0]), toolkit::ascii_lower(text[0])};
}

// For each length i + 1 of the query's beginning, the length of its longest
// proper beginning that is also its end. Only long queries need it.
std::vector<int> prefix_table_of(const std::string& text) {
  std::vector<int> table;
  if (text.size() <= name_query::short_query) return table;
  table.assign(text.size(), 0);
  for (std::size_t i = 1, k = 0; i < text.size(); ++i) {
    while (k > 0 && text[i] != text[k]) k = static_cast<std::size_t>(table[k - 1]);
    if (text[i] == text[k]) ++k;
    table[i] = static_cast<int>(k);
  }
  return table;
}

// True when the upper-cased form of [at, at + count) equals `upper_text`.
bool folded_equal(const char* at, const char* upper_text, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (toolkit::ascii_upper(at[i]) != upper_text[i]) return false;
  }
  return true;
}

}  // namespace

int byte_commonness(char upper_ch) {
  static const char by_frequency[] = "ZQJX9876543210:(){}[]-_KVWYBGF|UPMHDCLRSNTIOAE.\\ ";
  const char* at = std::strchr(by_frequency, upper_ch);
  return (upper_ch != '\0' && at != nullptr) ? static_cast<int>(at - by_frequency) + 1 : 0;
}

name_query::name_query(std::string query_line)
    : text_(upper_query_text(std::move(query_line))),
      scan_pair_(text_.empty() ? toolkit::byte_pair{} : rarest_pair(text_)),
      first_byte_(first_byte_of(text_)),
      prefix_table_(prefix_table_of(text_)) {}

const char* name_query::find_in(const char* name, const char* name_end) const {
  const std::size_t m = text_.size();
  if (m == 0) return name;
  if (static_cast<std::size_t>(name_end - name) < m) return nullptr;
  if (m > short_query) return find_by_prefix_table(name, name_end);
  // The query's first and last bytes, sixteen places at a time, then the
  // whole query where both are.
  const toolkit::byte_pair ends{0,
                                m - 1,
                                first_byte_.fold,
                                first_byte_.want,
                                toolkit::ascii_fold_bits(text_[m - 1]),
                                toolkit::ascii_lower(text_[m - 1])};
  return toolkit::find_byte_pair_sse2(
      name, name_end - m, ends, [&](const char* at) { return folded_equal(at, text_.data(), m); });
}

bool name_query::found_at_starts(const char* name, const char* name_end,
                                 const line_index& index) const {
  const std::size_t m = text_.size();
  if (static_cast<std::size_t>(name_end - name) < m) return false;
  const char* last_start = name_end - m + 1;
  for (const char* at = index.next_start(name, last_start); at != nullptr;
       at = index.next_start(at + 1, last_start)) {
    if (folded_equal(at, text_.data(), m)) return true;
  }
  return false;
}

const char* name_query::find_by_prefix_table(const char* name, const char* name_end) const {
  const std::size_t m = text_.size();
  std::size_t matched = 0;
  for (const char* at = name; at < name_end; ++at) {
    const char ch = toolkit::ascii_upper(*at);
    while (matched > 0 && ch != text_[matched]) {
      matched = static_cast<std::size_t>(prefix_table_[matched - 1]);
    }
    if (ch == text_[matched] && ++matched == m) return at + 1 - m;
  }
  return nullptr;
}

const char* name_query::next_candidate(const char* from, const char* end) const {
  const std::size_t m = text_.size();
  if (m == 0 || static_cast<std::size_t>(end - from) < m) return nullptr;
  const std::size_t check = m < short_query ? m : short_query;
  return toolkit::find_byte_pair(from, end - m, scan_pair_, [&](const char* candidate) {
    return folded_equal(candidate, text_.data(), check);
  });
}

}  // namespace engine
