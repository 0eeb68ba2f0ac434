// Text toolkit: searching, copying and rewriting zero-terminated 8-bit texts,
// hexadecimal and random text, occurrence lists and splitting, replacing, and
// whole-file reading and writing.
//
// Conventions shared by every function here:
//  - A text is a zero-terminated buffer of 8-bit characters. Its length n is
//    measured once, when the call begins; position n is the terminator.
//  - Positions and counts are `int`; -1 means "not found".
//  - Characters compare as bytes. Case folding touches only A-Z / a-z; a byte
//    above 127 never changes and never folds.
//  - Destinations belong to the caller, who guarantees their capacity (given
//    at each declaration). No function checks or grows a destination.
//  - Nothing here prints (except the trace of `replace_first`/`replace_all`)
//    or exits. An allocation failure surfaces as std::bad_alloc.
//
// Example:
//   char name[16];
//   int slash = toolkit::find_last("C:\\a\\b.txt", "\\");   // => 4
//   toolkit::copy_from("C:\\a\\b.txt", name, slash + 1);    // name = "b.txt"

#ifndef TOOLKIT_TEXT_H_
#define TOOLKIT_TEXT_H_

#include <cstddef>
#include <cstring>
#include <string>

namespace toolkit {

// ---------------------------------------------------------------------------
// Core scanning helpers
// ---------------------------------------------------------------------------

// Start of the last occurrence of `pattern` in `text` that starts at position
// 1 or later, searching from n down to 1; -1 when there is none. Position 0 is
// never examined. The empty pattern occurs only at n, so it gives n for a
// non-empty text and -1 for the empty text.
// Example: find_last("abcabc", "abc") => 3; find_last("abc", "abc") => -1
int find_last(const char* text, const char* pattern);

// Copies src[pos..n-1] and a terminator to `dst`; a `pos` at or beyond n gives
// the empty text. The caller guarantees 0 <= pos and room for n-pos+1 bytes
// (1 when pos >= n).
// Example: copy_from("abcdef", dst, 2) => dst = "cdef"
void copy_from(const char* src, char* dst, int pos);

// Reads standard input (C stdio) up to and including the next line feed, or to
// its end or a read error; discards what it reads and prints nothing.
void wait_for_enter();

// ---------------------------------------------------------------------------
// Copy, slice and transform
// ---------------------------------------------------------------------------

// strcpy(dst, src). dst holds strlen(src)+1 bytes.
void copy_text(char* dst, const char* src);
// strcat(dst, src). dst holds strlen(dst)+strlen(src)+1 bytes.
void append_text(char* dst, const char* src);
// strlen(text) as an int.
int text_length(const char* text);
// `ch` with A-Z folded to a-z; every other byte unchanged.
char lower_char(char ch);

// Copies exactly `count` bytes of src and a terminator; none when count <= 0.
// src holds at least `count` bytes; dst holds count+1 (1 when count <= 0).
// Example: copy_first("abcdef", dst, 3) => "abc"
void copy_first(const char* src, char* dst, int count);
// Copies src[from..to-1] and a terminator; the empty text when from >= to
// (then src is not read). Measures nothing: the caller guarantees 0 <= from
// and that src holds positions up to to-1; dst holds to-from+1 bytes (1 when
// from >= to).
// Example: copy_range("abcdef", dst, 2, 5) => "cde"
void copy_range(const char* src, char* dst, int from, int to);
// Copies src without every byte equal to `ch`. dst holds n+1 bytes.
// Example: copy_without_char("a-b-c", dst, '-') => "abc"
void copy_without_char(const char* src, char* dst, char ch);
// Copies src back to front. dst holds n+1 bytes.
// Example: copy_reversed("abc", dst) => "cba"
void copy_reversed(const char* src, char* dst);
// copy_first(src, head, count), then copy_from(src, tail, pos). The two parts
// are independent: they may overlap or leave a gap. head holds count+1 bytes,
// tail n-pos+1.
// Example: copy_head_tail("key=value", head, 3, tail, 4) => "key", "value"
void copy_head_tail(const char* src, char* head, int count, char* tail, int pos);
// Copies src leaving out each run that starts at a `stop` byte and reaches up
// to (not including) the next `restart` byte, or to the end. When stop equals
// restart nothing is left out. dst holds n+1 bytes.
// Example: copy_skipping_runs("ab#cd|ef", dst, '#', '|') => "ab|ef"
void copy_skipping_runs(const char* src, char* dst, char stop, char restart);
// copy_skipping_runs(src, dst, ';', '\n'): drops every ';' comment up to its
// line end. dst holds n+1 bytes.
void strip_semicolon_runs(const char* src, char* dst);

// Removes every blank (code 32) in place; tabs and other white space stay.
// Works through a heap copy of the text: std::bad_alloc leaves it untouched.
// Example: remove_blanks("a b  c ") => "abc"
void remove_blanks(char* text);
// Folds A-Z to a-z in place.
void lower_text(char* text);
// Folds a-z to A-Z in place.
void upper_text(char* text);
// Adds `amount` modulo 256 to each of the n bytes measured at the start; a
// byte that becomes 0 ends the text for later readers, but the walk goes on.
// Example: add_to_chars("abc", 1) => "bcd"; add_to_chars("ab", 159) => bytes
// 0, 1 (the text now reads "")
void add_to_chars(char* text, int amount);
// Subtracts `amount` modulo 256 from each of the n bytes measured at the start.
// Example: subtract_from_chars("bcd", 1) => "abc"
void subtract_from_chars(char* text, int amount);
// Replaces each of the n bytes measured at the start that equals `from` by
// `to`. A zero `from` changes nothing; a zero `to` cuts the text at the first
// replaced byte, but the bytes behind it are replaced all the same.
// Example: replace_char("a.b", '.', '/') => "a/b"
void replace_char(char* text, char from, char to);
// Writes the terminator at `pos`; pos lies inside the text's buffer.
void truncate_at(char* text, int pos);

// ---------------------------------------------------------------------------
// Substring search family
//
// A position i holds an occurrence of a pattern of length m when
// text[i] == pattern[0], i + m <= n and the next m-1 bytes agree. So a
// non-empty pattern never occurs at n, and the empty pattern occurs at n only.
// Any int is a valid position or bound: a search whose arguments reach
// outside 0..n examines only the positions inside 0..n (so pos+1 never
// overflows and a range like INT_MIN..INT_MAX is one pass over the text) and
// never reads outside the text. A range that reaches n finds the empty pattern
// there.
// ---------------------------------------------------------------------------

// First occurrence, examining 0..n-1; -1 when none.
// Example: find_first("abcabc", "bc") => 1
int find_first(const char* text, const char* pattern);
// First occurrence after `pos`, examining pos+1..n-1; pos -1 searches from 0.
// Example: find_next(1, "abcabc", "bc") => 4
int find_next(int pos, const char* text, const char* pattern);
// Last occurrence before `pos`, examining pos-1 down to 1 (never 0); pos n+1
// starts at the terminator.
// Example: find_previous(4, "abcabc", "bc") => 1
int find_previous(int pos, const char* text, const char* pattern);
// First occurrence starting in from..to-1 (it may end beyond `to`).
// Example: find_first_in_range(0, 3, "abcabc", "cab") => 2
int find_first_in_range(int from, int to, const char* text, const char* pattern);
// Last occurrence starting in from down to to+1: `from` is the higher bound,
// `to` the exclusive lower one.
// Example: find_last_in_range(5, 0, "abcabc", "a") => 3
int find_last_in_range(int from, int to, const char* text, const char* pattern);
// Number of positions in 0..n-1 holding an occurrence, overlapping ones
// included; -1 (never 0) when there is none.
// Example: count_occurrences("aaaa", "aa") => 3
int count_occurrences(const char* text, const char* pattern);

// The same searches for one byte, where position i holds ch when
// text[i] == ch (a zero ch matches only the terminator at n).
// Examining 0..n-1.
int find_first_char(const char* text, char ch);
// Examining pos+1..n-1.
int find_next_char(int pos, const char* text, char ch);
// Examining n down to 1 (never 0); a zero `ch` gives n for a non-empty text.
// Example: find_last_char("abca", 'a') => 3; find_last_char("abc", 'a') => -1
int find_last_char(const char* text, char ch);
// Examining pos-1 down to 1. This search and the two below read no byte above
// the highest position they examine, so they cost no more than their reach.
int find_previous_char(int pos, const char* text, char ch);
// Examining low..high-1.
// Example: find_first_char_in_range("abcabc", 1, 4, 'a') => 3
int find_first_char_in_range(const char* text, int low, int high, char ch);
// Examining high down to low+1: low is exclusive, so only a low of -1 reaches
// position 0.
// Example: find_last_char_in_range("abcabc", 3, 5, 'a') => -1
int find_last_char_in_range(const char* text, int low, int high, char ch);

// 1 when a and b have the same length and bytes, else 0.
int equals(const char* a, const char* b);
// 1 when a and b have the same length and agree after folding A-Z, else 0.
int equals_ignore_case(const char* a, const char* b);
// 1 when find_first(text, pattern) is not -1, else 0.
int contains(const char* text, const char* pattern);
// 1 when the lower-cased pattern occurs in the lower-cased text, else 0. Both
// arguments are left unchanged (the folding happens in heap scratch copies;
// an allocation failure surfaces as std::bad_alloc).
// Example: contains_ignore_case("Hello World", "WORLD") => 1
int contains_ignore_case(const char* text, const char* pattern);
// count_occurrences(text, "\n"): the number of line feeds, or -1 when none.
int count_newlines(const char* text);
// The first position whose byte is not a blank (code 32), or -1.
int first_non_blank(const char* text);
// Reads `s` from its end while it reads `data` (count bytes, no terminator
// needed) from its start. With count >= s.size(): true exactly when
// data[0..size-2] equals s[size-1] down to s[1] and s[0] <= data[size-1] as
// signed 8-bit values. With fewer data bytes, every remaining character of s
// above position 0 is compared with data[count-1]. False for an empty `s` or a
// `count` below 1, without reading `data`.
// Example: compare_reversed("cba", 3, "abc") => true
bool compare_reversed(const char* data, int count, const std::string& s);

// ---------------------------------------------------------------------------
// Hex digits, numbers and random text
// ---------------------------------------------------------------------------

// Writes `value` as text in `radix` into buffer through the C runtime's _itoa,
// the arguments passed on unchanged: lower-case digits; a minus sign only for
// a negative value in radix 10; any other radix writes the 32-bit
// two's-complement pattern as unsigned. The caller passes a radix of 2..36;
// buffer holds 33 bytes at most (32 binary digits and the terminator).
// Example: int_to_text(-255, buf, 10) => "-255"; int_to_text(-1, buf, 16) => "ffffffff"
void int_to_text(int value, char* buffer, int radix);
// atoi(text): optional blanks and sign, then decimal digits up to the first
// other byte; 0 when there are none. A value outside int's range is the
// caller's to avoid.
// Example: text_to_int(" -42x") => -42
int text_to_int(const char* text);
// 1 when ch is 0-9, a-f or A-F, else 0 (a byte above 127 never is).
int is_hex_digit(char ch);
// 1 when every byte of text is a hex digit (1 for the empty text), else 0.
// Example: is_hex_text("1aF") => 1; is_hex_text("12x4") => 0
int is_hex_text(const char* text);
// 0..15 for a hex digit in either case, -1 for any other byte.
// Example: hex_digit_value('F') => 15
int hex_digit_value(char ch);
// The text read as hex. Weights, products and sum wrap modulo 2^32 and the sum
// is read as a signed int. The weights from the right run 1, 16, ..., 16^7 and
// start over every eight digits, so a ninth digit weighs 1 again. A byte that
// is no hex digit is not rejected: it counts as -1 times its weight. 0 for the
// empty text; nothing behind the terminator is read and nothing is allocated.
// Example: hex_text_value("ff") => 255; hex_text_value("ffffffff") => -1;
//          hex_text_value("1x") => 15; hex_text_value("100000000") => 1
int hex_text_value(const char* text);
// One draw of the C library's rand(), which the toolkit never seeds, reduced
// to rand() % bound: 0..bound-1, or 0..|bound|-1 for a negative bound. A bound
// of 0 is an empty range and gives 0, still taking its one draw. The result
// is the low 8 bits of that value.
// Example: random_char(1) => '\0'
char random_char(int bound);
// As random_char, with `offset` added (modulo 2^32) before the low 8 bits are
// taken: one draw. A bound of 0 gives the offset itself.
// Example: random_char_offset(1, 65) => 'A'
char random_char_offset(int bound, int offset);
// Writes exactly `count` bytes to buffer, none when count <= 0; no terminator
// is written and zero bytes may occur. Per byte one draw picks the kind: an
// odd draw gives random_char(bound) (two draws in all); an even one draws an
// offset rand() % 10 and gives random_char_offset(bound, offset) (three
// draws). Before the cut to 8 bits a byte is 0..bound+8 (0..9 for a bound of
// 0). buffer holds count bytes.
void fill_random(char* buffer, int bound, int count);

// ---------------------------------------------------------------------------
// Ranges, match lists and splitting
//
// Small records that hold occurrences as data. A record that owns heap buffers
// releases them when it is destroyed and cannot be copied; moving hands its
// buffers over and leaves the source empty. An operation that stores a new
// buffer releases the one it replaces, so a record may be filled again.
// Records are passed to the functions by address.
// ---------------------------------------------------------------------------

namespace detail {
// A heap copy of `text` in exactly strlen(text)+1 bytes; the caller owns it.
inline char* heap_copy(const char* text) {
  const std::size_t size = std::strlen(text) + 1;
  char* copy = new char[size];
  std::memcpy(copy, text, size);
  return copy;
}
}  // namespace detail

// A piece of a text: positions `start` up to, not including, `end`. An
// occurrence at i of a pattern of length m is the range (i, i+m); a search
// that finds nothing leaves (0, 0).
struct text_range {
  int start = 0;
  int end = 0;

  int get_start() const { return start; }
  int get_end() const { return end; }
  void set_bounds(int new_start, int new_end) {
    start = new_start;
    end = new_end;
  }
};

// Every position at which a pattern occurs in a text, in the order the walk
// met them, with copies of the text and the pattern. Constructed empty: no
// buffers, count 0, found false.
struct match_list {
  int* positions = nullptr;  // `count` entries, or none
  int count = 0;
  char* text_copy = nullptr;     // the searched text, or none
  char* pattern_copy = nullptr;  // the pattern, or none
  bool found = false;            // true when count > 0

  match_list() = default;
  match_list(const match_list&) = delete;
  match_list& operator=(const match_list&) = delete;
  match_list(match_list&& other) noexcept { take_from(other); }
  match_list& operator=(match_list&& other) noexcept {
    if (this != &other) {
      release();
      take_from(other);
    }
    return *this;
  }
  ~match_list() { release(); }

  // Makes `positions` an array of k entries (not initialised; none when k is
  // 0) and sets count to k. The caller guarantees k >= 0.
  void allocate(int k) {
    int* fresh = new int[k];
    delete[] positions;
    positions = fresh;
    count = k;
  }
  // Stores a heap copy of t (strlen(t)+1 bytes) as text_copy.
  void set_text(const char* t) {
    char* copy = detail::heap_copy(t);
    delete[] text_copy;
    text_copy = copy;
  }
  // Stores a heap copy of p (strlen(p)+1 bytes) as pattern_copy.
  void set_pattern(const char* p) {
    char* copy = detail::heap_copy(p);
    delete[] pattern_copy;
    pattern_copy = copy;
  }
  void set_found(bool b) { found = b; }
  int get_count() const { return count; }

 private:
  void release() {
    delete[] positions;
    delete[] text_copy;
    delete[] pattern_copy;
    positions = nullptr;
    text_copy = nullptr;
    pattern_copy = nullptr;
  }
  void take_from(match_list& other) {
    positions = other.positions;
    count = other.count;
    text_copy = other.text_copy;
    pattern_copy = other.pattern_copy;
    found = other.found;
    other.positions = nullptr;
    other.count = 0;
    other.text_copy = nullptr;
    other.pattern_copy = nullptr;
    other.found = false;
  }
};

// One heap text that the record owns.
//  - owned_text(t): a copy of t, in strlen(t)+1 bytes.
//  - owned_text::with_room_for(t): the empty text in strlen(t)+1 bytes, a
//    work buffer for any piece of t.
//  - owned_text(): no buffer (get() is null) until assign(); the items of a
//    fresh string_list start so.
struct owned_text {
  char* buffer = nullptr;

  owned_text() = default;
  explicit owned_text(const char* t) : buffer(detail::heap_copy(t)) {}
  static owned_text with_room_for(const char* t) {
    owned_text room;
    room.buffer = new char[std::strlen(t) + 1];
    room.buffer[0] = '\0';
    return room;
  }
  owned_text(const owned_text&) = delete;
  owned_text& operator=(const owned_text&) = delete;
  owned_text(owned_text&& other) noexcept : buffer(other.buffer) { other.buffer = nullptr; }
  owned_text& operator=(owned_text&& other) noexcept {
    if (this != &other) {
      delete[] buffer;
      buffer = other.buffer;
      other.buffer = nullptr;
    }
    return *this;
  }
  ~owned_text() { delete[] buffer; }

  char* get() const { return buffer; }
  // Makes the held text empty and keeps the buffer and its size; does
  // nothing when there is no buffer.
  void clear() {
    if (buffer != nullptr) buffer[0] = '\0';
  }
  // Replaces the buffer by a heap copy of t of exactly strlen(t)+1 bytes. t
  // may be the record's own text.
  void assign(const char* t) {
    char* copy = detail::heap_copy(t);
    delete[] buffer;
    buffer = copy;
  }
};

// A counted array of owned texts: the pieces of a split text, in text order.
// Destroying the list releases the array and every item's buffer.
struct string_list {
  owned_text* items = nullptr;  // `count` items, or none
  int count = 0;

  string_list() = default;
  string_list(const string_list&) = delete;
  string_list& operator=(const string_list&) = delete;
  string_list(string_list&& other) noexcept : items(other.items), count(other.count) {
    other.items = nullptr;
    other.count = 0;
  }
  string_list& operator=(string_list&& other) noexcept {
    if (this != &other) {
      delete[] items;
      items = other.items;
      count = other.count;
      other.items = nullptr;
      other.count = 0;
    }
    return *this;
  }
  ~string_list() { delete[] items; }

  // Replaces the items by k items that hold no buffer and sets count to k.
  // The caller guarantees k >= 0.
  void allocate(int k) {
    owned_text* fresh = new owned_text[k];
    delete[] items;
    items = fresh;
    count = k;
  }
};

// Collects every position in 0..n-1 that holds an occurrence of `pattern`,
// ascending, overlapping ones included, into `list`, together with copies of
// text and pattern (stored also when nothing is found). Sets found and
// returns true when at least one position was collected. The empty pattern
// never occurs here. Whatever the list held before is released.
// Example: collect_matches_forward("aaaa", "aa", &list) => true, 0 1 2
bool collect_matches_forward(const char* text, const char* pattern, match_list* list);
// The same as collect_matches_forward.
bool collect_matches(const char* text, const char* pattern, match_list* list);
// As collect_matches_forward, walking n down to 1 (never 0): positions are
// descending, and the empty pattern gives the one position n for a non-empty
// text.
// Example: collect_matches_backward("abca", "a", &list) => true, 3 only
bool collect_matches_backward(const char* text, const char* pattern, match_list* list);

// Sets `range` to (i, i+m) for the first occurrence i in 0..n-1 and returns 1;
// sets (0, 0) and returns 0 when there is none.
// Example: find_first_range("abcabc", "bc", &range) => 1, (1, 3)
int find_first_range(const char* text, const char* pattern, text_range* range);
// As find_first_range, examining pos+1..n-1; pos -1 searches from 0.
// Example: find_next_range(1, "abcabc", "bc", &range) => 1, (4, 6)
int find_next_range(int pos, const char* text, const char* pattern, text_range* range);

// The copies by range bounds take each bound from a range by a selector: 1
// takes its start, every other value its end. The caller keeps the bounds
// within 0..n and gives `out` room for the copy and its terminator.
//
// copy_first(text, out, bound): the first `bound` characters.
// Example: copy_before_bound("hello world", out, &(0, 5), 0) => "hello"
void copy_before_bound(const char* text, char* out, const text_range* range, int selector);
// copy_from(text, out, bound): from position `bound` to the end.
// Example: copy_from_bound("hello world", out, &(6, 11), 1) => "world"
void copy_from_bound(const char* text, char* out, const text_range* range, int selector);
// copy_range(text, out, bound1, bound2): the empty text when bound1 >= bound2.
// Example: copy_between_bounds("hello world", out, &(0, 5), 2, &(6, 11), 1) => " "
void copy_between_bounds(const char* text, char* out, const text_range* range1, int selector1,
                         const text_range* range2, int selector2);

// Cuts `text` at the start of every occurrence of `pattern` (overlapping ones
// included) and stores the k+1 pieces for k occurrences in `list`, each in
// exactly its length + 1 bytes; the items held before are released. The
// pattern stays at the head of every piece after the first, so the pieces
// joined in order give back the text. Without an occurrence (the empty pattern
// included) the list is left as it was. The list's owner releases it.
// Example: split_text("a,b,c", ",", &list) => "a", ",b", ",c"
void split_text(const char* text, const char* pattern, string_list* list);

// ---------------------------------------------------------------------------
// Replace with trace
//
// The first occurrence is the lowest, searching from position 0; the empty
// pattern never occurs. None of these changes `text` (unless `out` is it).
// ---------------------------------------------------------------------------

// Writes text with its first occurrence of `pattern` replaced by
// `replacement` to `out`, and prints the trace "\n#: " + result + std::endl
// to std::cout. out may be text's own buffer; it holds n-m+r+1 bytes. Without
// an occurrence out receives the text unchanged and nothing is printed.
// Example: replace_first("one two one", "one", "1", out) => "1 two one",
//          printing "\n#: 1 two one\n"
void replace_first(const char* text, const char* pattern, const char* replacement, char* out);
// Replaces the first occurrence again and again, each pass starting from
// position 0 and printing its trace line, until the pattern no longer occurs.
// A pass that would make the working text longer than n+499 characters is not
// done: the passes stop there and out receives the last working text (so a
// replacement that contains the pattern ends at that limit). A pass that
// changes nothing (a replacement equal to the pattern) is the last one.
// Without an occurrence out is left untouched and nothing is printed. out holds the
// result's length + 1 bytes, at most n+500.
// Example: replace_all("aabb", "ab", "", out) => "", printing "\n#: ab\n\n#: \n"
void replace_all(const char* text, const char* pattern, const char* replacement, char* out);
// Writes text without its first occurrence of `pattern` to `out`; prints
// nothing. out may be text's own buffer; it holds n-m+1 bytes. Without an
// occurrence out receives the text unchanged.
// Example: remove_first("a-b-c", out, "-") => "ab-c"
void remove_first(const char* text, char* out, const char* pattern);
// Removes the first occurrence again and again, each pass starting from
// position 0, until the pattern no longer occurs; occurrences that a removal
// forms are removed too. Without an occurrence out is left untouched. out
// holds n+1 bytes.
// Example: remove_all("aabb", out, "ab") => ""
void remove_all(const char* text, char* out, const char* pattern);

// ---------------------------------------------------------------------------
// File helpers
// ---------------------------------------------------------------------------

// Each helper opens its own stream on `path` (relative to the working
// directory), does its one job and closes the stream before it returns. A
// path that names a directory counts as a file that cannot be opened. No
// helper throws for a file error.

// Writes `text` (no terminator, no added line end) to `path` in text mode,
// creating or emptying the file; a line feed is stored as the platform's line
// end. A path that cannot be opened is ignored and nothing reports it.
// Example: write_text_file("out.txt", "abc") => out.txt holds exactly "abc"
void write_text_file(const char* path, const char* text);
// The number of characters `path` delivers in text mode, every byte counted
// (blanks and line ends too, a CR LF pair once on Windows), or -1 when it
// cannot be opened.
// Example: a file holding "a b" and a line end => 4
int count_file_chars(const char* path);
// Reads `path` whole in text mode into buffer and writes the terminator behind
// it; 1 when read, 0 (buffer untouched) when it cannot be opened. buffer holds
// count_file_chars(path) + 1 bytes, the file not changing in between.
// Example: a file holding "a b" and a line end => buffer = "a b\n", 1
int read_text_file(const char* path, char* buffer);
// Stores the 4 bytes of `value` in memory order (binary) as the whole file,
// creating or emptying it. 1 only when the file opened, the bytes were
// written and the file closed without error (a full disk gives 0), else 0.
// Example: write_value_file("v.bin", 1) => 1; v.bin holds 01 00 00 00
int write_value_file(const char* path, int value);
// Reads up to 4 bytes of `path` (binary) into the first bytes of value in
// memory order; bytes the file lacks, or all four when it cannot be opened,
// keep their old values, and bytes beyond the fourth are not read. Returns 0
// in every case.
int read_value_file(const char* path, int& value);

}  // namespace toolkit

#endif  // TOOLKIT_TEXT_H_
