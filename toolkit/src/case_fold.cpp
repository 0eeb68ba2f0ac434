/*
 * Folds the case of Unicode text through lookup tables and finds a query in a text blind to case.
 * Text passes one character at a time through decode_utf8 and fold_case; a byte that is not valid
 * UTF-8 travels as a code point from invalid_byte_base up, which encode_utf8 turns back into that
 * byte. folded_query folds its query once, on construction, and found_in and find_in then share
 * the one matching loop in match_end.
 */
#include "toolkit/case_fold.h"

#include <algorithm>
#include <cstdint>

#include "toolkit/ascii.h"
#include "toolkit/detail/utf8.h"

namespace toolkit {
namespace {

#include "case_fold_table.inc"

// case_variants fills its array without a bounds check, so a table with larger groups has to fail
// the build here.
static_assert(fold_max_variants <= case_variant_set::capacity,
              "too many characters share a folding");

utf8_char invalid_byte(unsigned char byte) { return {invalid_byte_base + byte, 1}; }

// The first pair of fold_pairs whose folding is `folding`, or the end.
const fold_pair* first_pair_folding_to(char32_t folding) {
  // The binary search needs fold_pairs sorted by folding, which also puts pairs of one folding
  // side by side for case_variants to walk.
  return std::lower_bound(
      std::begin(fold_pairs), std::end(fold_pairs), folding,
      [](const fold_pair& pair, char32_t wanted) { return pair.folding < wanted; });
}

}  // namespace

char32_t fold_case(char32_t code_point) {
  if (code_point < 0x80) {
    return static_cast<unsigned char>(ascii_lower(static_cast<char>(code_point)));
  }
  // Keeps the index into fold_block_of inside the table.
  if (code_point >= fold_table_end) return code_point;
  const std::uint8_t block = fold_block_of[code_point / fold_block_size];
  const std::int32_t delta = fold_deltas[fold_blocks[block][code_point % fold_block_size]];
  return static_cast<char32_t>(static_cast<std::int32_t>(code_point) + delta);
}

case_variant_set case_variants(char32_t code_point) {
  case_variant_set variants{};
  const char32_t folding = fold_case(code_point);
  bool folding_listed = false;
  for (const fold_pair* pair = first_pair_folding_to(folding);
       pair != std::end(fold_pairs) && pair->folding == folding; ++pair) {
    // The folding has no pair of its own, so it is slotted in before the first larger code point:
    // for k that gives K (4B), k (6B), Kelvin sign (212A).
    if (!folding_listed && folding < pair->code_point) {
      variants.code_points[variants.count++] = folding;
      folding_listed = true;
    }
    variants.code_points[variants.count++] = pair->code_point;
  }
  // Reached when no pair is larger than the folding, or there is none: a character without case
  // yields just itself.
  if (!folding_listed) variants.code_points[variants.count++] = folding;
  return variants;
}

utf8_char decode_utf8(const char* at, const char* end) {
  const utf8::character ch = utf8::decode(at, end);
  if (ch.form == utf8::form::whole) return {ch.code_point, ch.size};
  return invalid_byte(static_cast<unsigned char>(*at));
}

std::size_t encode_utf8(char32_t code_point, char* out) {
  if (code_point >= invalid_byte_base) {
    out[0] = static_cast<char>(code_point - invalid_byte_base);
    return 1;
  }
  return utf8::encode(code_point, out);
}

std::string fold_utf8(std::string_view text) {
  std::string folded;
  // Only an estimate, since folding can change the length: the Kelvin sign's three bytes become
  // the one byte of k.
  folded.reserve(text.size());
  const char* at = text.data();
  const char* const end = at + text.size();
  char encoded[max_utf8_size];
  while (at < end) {
    const utf8_char ch = decode_utf8(at, end);
    folded.append(encoded, encode_utf8(fold_case(ch.code_point), encoded));
    at += ch.size;
  }
  return folded;
}

std::u32string folded_characters(std::string_view text) {
  std::u32string characters;
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end) {
    const utf8_char ch = decode_utf8(at, end);
    characters.push_back(fold_case(ch.code_point));
    at += ch.size;
  }
  return characters;
}

// fallback_[i] is the length of the longest proper prefix of the query that also ends at character
// i, so a mismatch never rereads text. "abab" gives 0, 0, 1, 2.
folded_query::folded_query(std::string_view query)
    : characters_(folded_characters(query)), fallback_(characters_.size(), 0) {
  std::size_t matched = 0;
  for (std::size_t i = 1; i < characters_.size(); ++i) {
    while (matched > 0 && characters_[i] != characters_[matched]) matched = fallback_[matched - 1];
    if (characters_[i] == characters_[matched]) ++matched;
    fallback_[i] = matched;
  }
}

// The end of the first match in the text, null when there is none; calls
// `at_character` with the start of every character it reads.
template <typename AtCharacter>
const char* folded_query::match_end(const char* text, const char* text_end,
                                    AtCharacter at_character) const {
  // The query must not be empty, as characters_[matched] is read at once; both callers answer that
  // case themselves.
  const std::size_t size = characters_.size();
  std::size_t matched = 0;
  for (const char* at = text; at < text_end;) {
    at_character(at);
    const utf8_char ch = decode_utf8(at, text_end);
    at += ch.size;
    const char32_t folded = fold_case(ch.code_point);
    while (matched > 0 && folded != characters_[matched]) matched = fallback_[matched - 1];
    if (folded == characters_[matched] && ++matched == size) return at;
  }
  return nullptr;
}

bool folded_query::found_in(const char* text, const char* text_end) const {
  if (characters_.empty()) return true;
  return match_end(text, text_end, [](const char*) {}) != nullptr;
}

folded_query::match folded_query::find_in(const char* text, const char* text_end) const {
  const std::size_t size = characters_.size();
  if (size == 0) return {text, text};
  // The starts of the last `size` characters read: the match begins at the
  // oldest of them.
  std::vector<const char*> starts(size);
  std::size_t read = 0;
  const char* end = match_end(text, text_end, [&](const char* at) { starts[read++ % size] = at; });
  if (end == nullptr) return {nullptr, nullptr};
  // read % size is the slot that would be overwritten next, hence the oldest start. With size 2
  // and 5 characters read, slot 1 holds the start of the fourth.
  return {starts[read % size], end};
}

bool contains_folded(std::string_view text, std::string_view query) {
  return folded_query(query).found_in(text.data(), text.data() + text.size());
}

}  // namespace toolkit
