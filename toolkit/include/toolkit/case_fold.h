// Unicode letter case: simple case folding of code points and of UTF-8 text,
// and searching UTF-8 text without regard to letter case.
//
// Folding maps each character to at most one character, as the mappings of
// status C and S in the Unicode Character Database's CaseFolding.txt say
// (Unicode 15): É and é fold to é, Σ, σ and ς to σ, the Kelvin sign, K and k
// to k, ẞ and ß to ß. There is no full folding (ß never equals "ss"), no
// Turkish rule (İ and ı fold only to themselves) and no normalisation (e and
// a combining accent stay two characters, unequal to é).
//
// Bytes that are not valid UTF-8 are characters of their own: an invalid
// byte equals only the same invalid byte, never a letter or part of one.
// The ASCII-only case functions of text.h are unaffected by all of this.
#ifndef TOOLKIT_CASE_FOLD_H_
#define TOOLKIT_CASE_FOLD_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

// The largest Unicode code point.
constexpr char32_t max_code_point = 0x10FFFF;

// The character that stands for an invalid byte b of UTF-8 text is
// invalid_byte_base + b: above every code point, so no two invalid bytes
// and no valid character share one, and folding leaves it as it is.
constexpr char32_t invalid_byte_base = 0x110000;

// The simple case folding of `code_point`; the code point itself where it
// has none, and for every value above max_code_point.
// Examples: fold_case(U'É') => U'é'; fold_case(U'\u212A') => U'k' (Kelvin sign);
//           fold_case(U'ß') => U'ß'; fold_case(U'İ') => U'İ'
char32_t fold_case(char32_t code_point);

// Every character whose folding equals that of `code_point`, the code point
// itself and its folding included, in ascending order. An invalid-byte
// character has only itself.
// Example: case_variants(U'k') => {U'K', U'k', U'\u212A'}
struct case_variant_set {
  static constexpr std::size_t capacity = 4;  // the most any character has
  char32_t code_points[capacity];
  std::size_t count;

  const char32_t* begin() const { return code_points; }
  const char32_t* end() const { return code_points + count; }
};
case_variant_set case_variants(char32_t code_point);

// One character of UTF-8 text as decode_utf8 reads it.
struct utf8_char {
  char32_t code_point;  // the character, or invalid_byte_base + b for an invalid byte b
  std::size_t size;     // the bytes it takes: 1 to 4, and 1 for an invalid byte

  bool valid() const { return code_point < invalid_byte_base; }
};

// Reads the character that starts at `at`, before `end` (at < end). Where the
// bytes from `at` on are a whole well-formed UTF-8 character (no overlong
// form, no surrogate, nothing above U+10FFFF) it is that character; else the
// byte at `at` alone is an invalid byte, and the next character starts at the
// byte after it, so an invalid sequence is read one byte at a time.
// Examples: decode_utf8("\xC3\xA9x", end) => {U'é', 2}
//           decode_utf8("\xC3x", end) => {invalid_byte_base + 0xC3, 1}
//           decode_utf8("\xE2\x84", end) => {invalid_byte_base + 0xE2, 1}
utf8_char decode_utf8(const char* at, const char* end);

// The most bytes encode_utf8 writes.
constexpr std::size_t max_utf8_size = 4;

// Writes `code_point` (at most max_code_point) as UTF-8 to `out`, which has
// room for max_utf8_size bytes, and returns how many bytes it wrote. An
// invalid-byte character is written as that byte.
// Examples: encode_utf8(U'é', out) => 2, out = "\xC3\xA9"
//           encode_utf8(invalid_byte_base + 0xFF, out) => 1, out = "\xFF"
std::size_t encode_utf8(char32_t code_point, char* out);

// `text` with every valid character folded and written again as UTF-8; an
// invalid byte is copied as it stands. The result may be shorter or longer
// than `text` (the Kelvin sign takes three bytes, its folding k one).
// Example: fold_utf8("CAFÉ \xFF") => "café \xFF"
std::string fold_utf8(std::string_view text);

// The characters of `text` as decode_utf8 reads them, each folded.
// Example: folded_characters("Ab\xFF") => {U'a', U'b', invalid_byte_base + 0xFF}
std::u32string folded_characters(std::string_view text);

// A query folded once, to be looked for in many texts without regard to
// letter case.
class folded_query {
 public:
  explicit folded_query(std::string_view query);

  // The query's characters, folded.
  const std::u32string& characters() const { return characters_; }
  bool empty() const { return characters_.empty(); }

  // True when the folded characters of [text, text_end) hold the query's as
  // a run: a match begins and ends where characters of the text do, so an
  // invalid byte matches only the same invalid byte and a letter never
  // matches part of another character. The empty query is in every text.
  // Linear in the length of the text.
  // Example: folded_query("über").found_in("C:\\Über uns", ...) => true
  bool found_in(const char* text, const char* text_end) const;

  // Where found_in finds the query first: [match.begin, match.end) of the
  // text; both null when it does not. The empty query is found at the start.
  // Example: folded_query("über").find_in("C:\\Über", ...) => the bytes of "Über"
  struct match {
    const char* begin;
    const char* end;
  };
  match find_in(const char* text, const char* text_end) const;

 private:
  template <typename AtCharacter>
  const char* match_end(const char* text, const char* text_end, AtCharacter at_character) const;

  std::u32string characters_;
  std::vector<std::size_t> fallback_;  // Knuth-Morris-Pratt table over characters_
};

// True when `text` contains `query` without regard to letter case, as
// folded_query::found_in says.
// Examples: contains_folded("CAFÉ.doc", "café") => true
//           contains_folded("Straße", "STRASSE") => false
bool contains_folded(std::string_view text, std::string_view query);

}  // namespace toolkit

#endif  // TOOLKIT_CASE_FOLD_H_
