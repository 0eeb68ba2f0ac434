// The query of a name search in a Unicode list: its folding, its scan plan.
//
// A name holds the query when it holds, character by character, one case
// variant of each of the query's folded characters (case_variants); the
// bytes of such a match are the variants' UTF-8, one after the other. Most
// variants take the UTF-8 length of their folding (É and é, Σ and σ): in a
// match made only of such usual forms every byte stands at a fixed distance
// from the match's start, and where a character's usual forms differ there
// in at most one bit, the scan can test that byte as (byte | fold) == want.
// A few variants take another length (the Kelvin sign for k, the long s for
// s, ẞ for ß, some old Cyrillic letters): they are rare in names, so a line
// that holds one is simply taken apart.
#include "engine/folded_name_query.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "engine/name_query.h"
#include "toolkit/ascii.h"

namespace engine {
namespace {

// How common a byte is in Unicode paths, most common highest.
int unicode_byte_commonness(char want) {
  const auto byte = static_cast<unsigned char>(want);
  if (byte < 0x80) return byte_commonness(toolkit::ascii_upper(want));
  if (byte < 0xC0) return 20;                // a continuation byte: one of 64 values
  if (byte < 0xC2 || byte > 0xF4) return 0;  // never part of valid UTF-8
  return 45;                                 // a lead byte, shared by a whole script
}

// A byte of the query's usual forms at `offset` from the start of a match.
struct usual_byte {
  std::size_t offset;
  char fold, want;
  int commonness;
};

// The two least common bytes, in the order they stand; the one byte twice
// where there is only one.
std::pair<usual_byte, usual_byte> rarest_two(const std::vector<usual_byte>& bytes) {
  auto [first, second] =
      two_least_common(bytes.size(), [&bytes](std::size_t i) { return bytes[i].commonness; });
  if (second < first) std::swap(first, second);
  return {bytes[first], bytes[second]};
}

// Adds the UTF-8 `encoded` of a rare form to the scans for rare forms: one
// scan per first byte and length, which tests the first byte exactly and
// the last one with the bits in which the group's last bytes differ folded.
void add_rare_form(const char* encoded, std::size_t size, std::vector<toolkit::byte_pair>& pairs) {
  const char last = encoded[size - 1];
  for (toolkit::byte_pair& pair : pairs) {
    if (pair.second_offset == size - 1 && pair.first_want == encoded[0]) {
      pair.second_fold = static_cast<char>(pair.second_fold | (pair.second_want ^ last));
      pair.second_want = static_cast<char>(pair.second_want | pair.second_fold);
      return;
    }
  }
  pairs.push_back({0, size - 1, 0, encoded[0], 0, last});
}

// True for the character that stands for an invalid byte that would
// otherwise continue a character (80-BF).
bool is_continuation_byte(char32_t ch) {
  return ch >= toolkit::invalid_byte_base + 0x80 && ch < toolkit::invalid_byte_base + 0xC0;
}

// Up to this many characters of the query are compared at a candidate, and
// up to this many of its fixed bytes tested, so that no candidate costs
// more than a few steps whatever the query's length.
constexpr std::size_t compared_characters = 16;
constexpr std::size_t max_fixed_bytes = 32;

}  // namespace

bool folded_name_query::folds_as_ascii(const std::string& query_line) {
  for (const char* at = query_line.c_str(); *at != '\0'; ++at) {
    for (const char32_t variant : toolkit::case_variants(static_cast<unsigned char>(*at))) {
      if (variant >= 0x80) return false;
    }
  }
  return true;
}

folded_name_query::folded_name_query(std::string query_line)
    : query_(std::string_view(query_line.c_str())) {
  const std::u32string& characters = query_.characters();
  std::vector<usual_byte> usual_bytes;
  std::vector<toolkit::byte_pair> rare_pairs;
  std::size_t usual_size = 0;  // of a whole match in the usual forms
  for (const char32_t ch : characters) {
    char usual[toolkit::case_variant_set::capacity][toolkit::max_utf8_size];
    std::size_t usual_count = 0;
    char folding[toolkit::max_utf8_size];
    const std::size_t size = toolkit::encode_utf8(ch, folding);  // the characters are folded
    for (const char32_t variant : toolkit::case_variants(ch)) {
      char encoded[toolkit::max_utf8_size];
      const std::size_t variant_size = toolkit::encode_utf8(variant, encoded);
      if (variant_size == size) {
        std::copy(encoded, encoded + size, usual[usual_count++]);
      } else {
        add_rare_form(encoded, variant_size, rare_pairs);
      }
    }
    for (std::size_t i = 0; i < size; ++i) {
      unsigned differing = 0;
      for (std::size_t v = 1; v < usual_count; ++v) {
        differing |= static_cast<unsigned char>(usual[v][i] ^ usual[0][i]);
      }
      if ((differing & (differing - 1)) != 0) continue;  // more than one bit differs
      const auto fold = static_cast<char>(differing);
      const auto want = static_cast<char>(usual[0][i] | fold);
      usual_bytes.push_back({usual_size + i, fold, want, unicode_byte_commonness(want)});
    }
    usual_size += size;
  }
  if (usual_bytes.empty() || 1 + rare_pairs.size() > toolkit::max_byte_pairs) return;

  const auto [first, second] = rarest_two(usual_bytes);
  scan_pairs_.push_back(
      {0, second.offset - first.offset, first.fold, first.want, second.fold, second.want});
  scan_pairs_.insert(scan_pairs_.end(), rare_pairs.begin(), rare_pairs.end());
  for (const toolkit::byte_pair& pair : scan_pairs_)
    scan_reach_ = std::max(scan_reach_, pair.second_offset);
  for (const usual_byte& byte : usual_bytes) {
    const auto offset =
        static_cast<std::ptrdiff_t>(byte.offset) - static_cast<std::ptrdiff_t>(first.offset);
    fixed_bytes_.push_back({offset, byte.fold, byte.want});
  }
  // Of a long query, only the bytes nearest the scan's are tested.
  if (fixed_bytes_.size() > max_fixed_bytes) {
    std::stable_sort(fixed_bytes_.begin(), fixed_bytes_.end(),
                     [](const fixed_byte& a, const fixed_byte& b) {
                       return std::abs(a.offset) < std::abs(b.offset);
                     });
    fixed_bytes_.resize(max_fixed_bytes);
  }
  before_ = static_cast<std::ptrdiff_t>(first.offset);
  after_ = static_cast<std::ptrdiff_t>(usual_size - 1 - first.offset);
  // Comparing characters from a place on finds a match only where a
  // character of the name begins: true wherever the query's first byte is
  // not one that only ever continues a character.
  compares_from_start_ = !is_continuation_byte(characters.front());
}

bool folded_name_query::holds_fixed_bytes(const char* at, const char* from, const char* end) const {
  // A match begins at or after the line's start `from` and ends in the block.
  if (at - from < before_ || end - at <= after_) return false;
  for (const fixed_byte& byte : fixed_bytes_) {
    if (static_cast<char>(at[byte.offset] | byte.fold) != byte.want) return false;
  }
  return true;
}

bool folded_name_query::begins_match(const char* at, const char* end) const {
  const std::u32string& characters = query_.characters();
  const std::size_t count =
      characters.size() < compared_characters ? characters.size() : compared_characters;
  for (std::size_t i = 0; i < count; ++i) {
    if (at >= end) return false;
    const toolkit::utf8_char ch = toolkit::decode_utf8(at, end);
    if (toolkit::fold_case(ch.code_point) != characters[i]) return false;
    at += ch.size;
  }
  return true;
}

bool folded_name_query::may_match_around(const char* at, const char* from, const char* end) const {
  return holds_fixed_bytes(at, from, end) &&
         (!compares_from_start_ || begins_match(at - before_, end));
}

bool folded_name_query::is_candidate(const char* at, const char* from, const char* end) const {
  const auto fits = [&](const toolkit::byte_pair& pair) {
    return static_cast<std::size_t>(end - at) > pair.second_offset && pair.holds_at(at);
  };
  for (std::size_t i = 1; i < scan_pairs_.size(); ++i) {
    if (fits(scan_pairs_[i])) return true;  // a rare form: its line is taken apart
  }
  return fits(scan_pairs_[0]) && may_match_around(at, from, end);
}

const char* folded_name_query::block_candidates::next(const char* from) {
  if (query_.scan_pairs_.empty()) return from < end_ ? from : nullptr;
  if (!found_known_ || found_ < from) {
    found_ = scan(from);
    found_known_ = true;
  }
  return found_ < end_ ? found_ : nullptr;
}

const char* folded_name_query::block_candidates::scan(const char* from) const {
  const std::vector<toolkit::byte_pair>& pairs = query_.scan_pairs_;
  const auto confirm = [&](const char* at) { return query_.is_candidate(at, from, end_); };
  const char* at = from;
  if (static_cast<std::size_t>(end_ - from) > query_.scan_reach_) {
    const char* last = end_ - 1 - query_.scan_reach_;
    const char* found =
        toolkit::find_any_byte_pair(from, last, pairs.data(), pairs.size(), confirm);
    if (found != nullptr) return found;
    at = last + 1;
  }
  // The last few places, where only pairs that reach less may hold.
  for (; at < end_; ++at) {
    if (confirm(at)) return at;
  }
  return end_;
}

}  // namespace engine
