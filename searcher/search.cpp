#include "search.h"

#include <cstring>

#include "toolkit/platform.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define SEARCHER_HAVE_SSE2 1
#endif

namespace searcher {
namespace {

// Queries up to this length are confirmed by direct comparison; longer ones
// fall back to a linear-time search, so that no input costs more than a few
// passes over each line.
constexpr std::size_t short_query = 16;

char upper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

bool is_letter(char ch) { return ch >= 'A' && ch <= 'Z'; }

// How common a byte is in paths, most common highest; the scan looks for the
// query's two least common bytes so that few positions need a closer look.
int commonness(char upper_ch) {
  static const char by_frequency[] = "ZQJX9876543210:(){}[]-_KVWYBGF|UPMHDCLRSNTIOAE.\\ ";
  const char* at = std::strchr(by_frequency, upper_ch);
  return (upper_ch != '\0' && at != nullptr) ? static_cast<int>(at - by_frequency) + 1 : 0;
}

// True when the upper-cased form of [at, at + count) equals `query`.
bool folded_equal(const char* at, const char* query, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (upper(at[i]) != query[i]) return false;
  }
  return true;
}

// Where the line holding `inside` starts: just past the last LF before it, but
// not before `floor`, which is known to start a line.
char* line_start(char* floor, char* inside) {
  char* feed = toolkit::find_last_byte(floor, inside, '\n');
  return feed != nullptr ? feed + 1 : floor;
}

// The line that begins at `begin` and runs to the LF at `feed` (or to `end`),
// without its line break: a CR right before the LF belongs to the break.
char* content_end(char* begin, char* feed) {
  return (feed > begin && feed[-1] == '\r') ? feed - 1 : feed;
}

// Splits one line (without its line break) and appends its path part when its
// name part contains the query.
void search_line(char* line, char* line_end, const name_query& query, std::string& out) {
  if (char* nul = static_cast<char*>(std::memchr(line, '\0', line_end - line))) line_end = nul;
  char* name = line;
  while (name < line_end && *name == '|') ++name;
  if (name == line_end) return;
  char* separator = static_cast<char*>(std::memchr(name, '|', line_end - name));
  char* name_end = separator != nullptr ? separator : line_end;
  for (char* at = name; at < name_end; ++at) *at = upper(*at);
  if (!query.found_in(name, name_end)) return;
  if (separator == nullptr || separator + 1 == line_end) return;  // no path part
  out.append(separator + 1, line_end);
  out.push_back('\n');
}

void search_every_line(char* begin, char* end, const name_query& query, std::string& out) {
  toolkit::line_view line;
  while (toolkit::next_line(&begin, end, &line)) search_line(line.begin, line.end, query, out);
}

}  // namespace

name_query::name_query(std::string query_line) : text_(std::move(query_line)) {
  text_.resize(std::strlen(text_.c_str()));  // the query ends at a NUL
  _strupr(&text_[0]);
  for (std::size_t i = 0; i < text_.size(); ++i) {
    if (commonness(text_[i]) < commonness(text_[rare_first_])) rare_first_ = i;
  }
  rare_second_ = rare_first_;
  for (std::size_t i = 0; i < text_.size(); ++i) {
    if (i == rare_first_) continue;
    if (rare_second_ == rare_first_ || commonness(text_[i]) < commonness(text_[rare_second_])) {
      rare_second_ = i;
    }
  }
  if (text_.size() > short_query) {
    fallback_.assign(text_.size(), 0);
    for (std::size_t i = 1, k = 0; i < text_.size(); ++i) {
      while (k > 0 && text_[i] != text_[k]) k = static_cast<std::size_t>(fallback_[k - 1]);
      if (text_[i] == text_[k]) ++k;
      fallback_[i] = static_cast<int>(k);
    }
  }
}

bool name_query::found_in(const char* name, const char* name_end) const {
  const std::size_t length = static_cast<std::size_t>(name_end - name);
  const std::size_t m = text_.size();
  if (m == 0) return true;
  if (m > length) return false;
  if (m <= short_query) {
    for (const char* at = name; at + m <= name_end; ++at) {
      at = static_cast<const char*>(std::memchr(at, text_[0], name_end - at));
      if (at == nullptr || at + m > name_end) return false;
      if (std::memcmp(at, text_.data(), m) == 0) return true;
    }
    return false;
  }
  std::size_t matched = 0;
  for (const char* at = name; at < name_end; ++at) {
    while (matched > 0 && *at != text_[matched])
      matched = static_cast<std::size_t>(fallback_[matched - 1]);
    if (*at == text_[matched] && ++matched == m) return true;
  }
  return false;
}

const char* name_query::next_candidate(const char* from, const char* end) const {
  const std::size_t m = text_.size();
  if (m == 0 || static_cast<std::size_t>(end - from) < m) return nullptr;
  const char* last = end - m;  // the last position where the query fits
  const std::size_t check = m < short_query ? m : short_query;
  // A letter matches in either case: setting bit 0x20 folds it to lower case.
  const char first = text_[rare_first_], second = text_[rare_second_];
  const char first_fold = is_letter(first) ? 0x20 : 0, second_fold = is_letter(second) ? 0x20 : 0;
  const char first_want = static_cast<char>(first | first_fold);
  const char second_want = static_cast<char>(second | second_fold);
  const char* at = from;
#ifdef SEARCHER_HAVE_SSE2
  const __m128i fold1 = _mm_set1_epi8(first_fold), want1 = _mm_set1_epi8(first_want);
  const __m128i fold2 = _mm_set1_epi8(second_fold), want2 = _mm_set1_epi8(second_want);
  while (last - at >= 15) {
    const __m128i bytes1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + rare_first_));
    const __m128i bytes2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + rare_second_));
    const __m128i hit1 = _mm_cmpeq_epi8(_mm_or_si128(bytes1, fold1), want1);
    const __m128i hit2 = _mm_cmpeq_epi8(_mm_or_si128(bytes2, fold2), want2);
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(hit1, hit2)));
    while (mask != 0) {
      const char* candidate = at + __builtin_ctz(mask);
      if (folded_equal(candidate, text_.data(), check)) return candidate;
      mask &= mask - 1;
    }
    at += 16;
  }
#endif
  for (; at <= last; ++at) {
    if ((at[rare_first_] | first_fold) == first_want &&
        (at[rare_second_] | second_fold) == second_want && folded_equal(at, text_.data(), check)) {
      return at;
    }
  }
  return nullptr;
}

void search_block(char* begin, char* end, const name_query& query, std::string& out) {
  if (query.empty()) {
    search_every_line(begin, end, query, out);
    return;
  }
  char* cursor = begin;  // always the start of a line
  while (const char* hit = query.next_candidate(cursor, end)) {
    char* inside = cursor + (hit - cursor);
    char* feed = static_cast<char*>(std::memchr(inside, '\n', end - inside));
    char* line = line_start(cursor, inside);
    search_line(line, feed != nullptr ? content_end(line, feed) : end, query, out);
    if (feed == nullptr) return;
    cursor = feed + 1;
  }
}

void search_list(toolkit::block_reader& list, const name_query& query,
                 const std::function<void(const std::string&)>& emit, std::size_t piece_size) {
  std::string pending;
  pending.reserve(piece_size);
  char* begin = nullptr;
  char* end = nullptr;
  while (list.next(&begin, &end)) {
    search_block(begin, end, query, pending);
    if (pending.size() >= piece_size) {
      emit(pending);
      pending.clear();
    }
  }
  if (!pending.empty()) emit(pending);
}

}  // namespace searcher
