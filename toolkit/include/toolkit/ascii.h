// Letter case of the ASCII letters: the one case rule of the toolkit's text
// functions and of searching 8-bit lists. Only A-Z and a-z have a case;
// every other byte, those above 127 included, has none and stays as it is,
// whatever locale the host program sets.
#ifndef TOOLKIT_ASCII_H_
#define TOOLKIT_ASCII_H_

namespace toolkit {

// True for A-Z, and for a-z.
constexpr bool is_ascii_upper(char ch) { return ch >= 'A' && ch <= 'Z'; }
constexpr bool is_ascii_lower(char ch) { return ch >= 'a' && ch <= 'z'; }

// The bit that tells the two cases of an ASCII letter apart: set in a-z,
// clear in A-Z.
inline constexpr char ascii_case_bit = 0x20;

// The upper and the lower case of `ch`; any other byte as it is.
// Example: ascii_upper('a') => 'A'; ascii_upper('\xE9') => '\xE9'
constexpr char ascii_upper(char ch) {
  return is_ascii_lower(ch) ? static_cast<char>(ch & ~ascii_case_bit) : ch;
}
constexpr char ascii_lower(char ch) {
  return is_ascii_upper(ch) ? static_cast<char>(ch | ascii_case_bit) : ch;
}

// The bits that fold `ch`'s case away when set: ascii_case_bit for a letter,
// none for any other byte. A byte b equals `ch` in either case exactly when
// (b | ascii_fold_bits(ch)) == ascii_lower(ch), which the block scans test
// many bytes at a time.
// Example: ascii_fold_bits('Q') => 0x20; ascii_fold_bits('.') => 0
constexpr char ascii_fold_bits(char ch) {
  return is_ascii_upper(ch) || is_ascii_lower(ch) ? ascii_case_bit : 0;
}

}  // namespace toolkit

#endif  // TOOLKIT_ASCII_H_
