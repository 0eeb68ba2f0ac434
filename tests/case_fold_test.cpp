// Unicode letter case: the folding of code points against the Unicode
// Character Database itself, the letters whose partners differ in UTF-8
// length or lead byte, invalid bytes, and the folded search.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/bytes.h"
#include "toolkit/case_fold.h"

namespace {

using testing_support::shown;
using toolkit::invalid_byte_base;

// Read when the test runs, not when it is built, so an absent file makes the table test skip
// instead of fail.
constexpr char case_folding_file[] = "/usr/share/unicode/CaseFolding.txt";

// The simple case folding (status C and S) that `path` lists; empty when the
// file cannot be read.
std::map<char32_t, char32_t> read_case_folding(const char* path) {
  // An unreadable file needs no check of its own: the first getline fails, the loop never runs and
  // the empty map goes back to the caller, which takes it as the sign to skip.
  std::map<char32_t, char32_t> folding;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string code, status, target;
    // Fields are cut at the semicolons alone, so the blanks after them stay. A line "0041; C;
    // 0061; ..." gives code "0041", status " C" and target " 0061", and is stored as 0x41 -> 0x61.
    std::getline(fields, code, ';');
    std::getline(fields, status, ';');
    std::getline(fields, target, ';');
    // The leading space is part of the field as it was cut, so comparing with "C" would match
    // nothing. Lines of other statuses are dropped, which leaves at most one single-character
    // target for a code point.
    if (status == " C" || status == " S") {
      // stoul skips the blank in front of the target, so it needs no trimming.
      folding[std::stoul(code, nullptr, 16)] = std::stoul(target, nullptr, 16);
    }
  }
  return folding;
}

TEST(CaseFold, TheTableMatchesTheInstalledCaseFoldingForEveryCodePoint) {
  const std::map<char32_t, char32_t> expected = read_case_folding(case_folding_file);
  if (expected.empty()) {
    GTEST_SKIP() << case_folding_file
                 << " is absent (Debian package unicode-data): the committed table "
                    "cannot be checked against it here";
  }
  // Counts every mismatch, while only the first ten are printed: a table that is wrong throughout
  // still gives a readable report, and the final check shows the full number.
  int wrong = 0;
  for (char32_t code_point = 0; code_point <= toolkit::max_code_point; ++code_point) {
    const auto listed = expected.find(code_point);
    // The file lists only characters that change, so a code point missing from it has to fold to
    // itself.
    const char32_t want = listed == expected.end() ? code_point : listed->second;
    const char32_t got = toolkit::fold_case(code_point);
    if (got != want && ++wrong <= 10) {
      ADD_FAILURE() << std::hex << "U+" << code_point << " folds to U+" << got
                    << ", CaseFolding.txt says U+" << want;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(CaseFold, CaseVariantsAreExactlyTheCharactersSharingAFolding) {
  // Every code point is among its own variants, each variant shares its
  // folding, and a folding's variants are found from any one of them.
  std::map<char32_t, std::vector<char32_t>> by_folding;
  for (char32_t code_point = 0; code_point <= toolkit::max_code_point; ++code_point) {
    const char32_t folding = toolkit::fold_case(code_point);
    // A code point that folds to itself joins its group only if a smaller one is already there. K
    // (U+004B) opens the group of k, then k (U+006B) and the Kelvin sign (U+212A) follow. Looking
    // the group up also creates it, so a digit ends up with an empty group.
    if (folding != code_point || !by_folding[folding].empty()) {
      by_folding[folding].push_back(code_point);
    }
  }
  for (char32_t code_point = 0; code_point <= toolkit::max_code_point; ++code_point) {
    const char32_t folding = toolkit::fold_case(code_point);
    const toolkit::case_variant_set variants = toolkit::case_variants(code_point);
    const auto group = by_folding.find(folding);
    std::vector<char32_t> want = {code_point};
    if (group != by_folding.end()) {
      want = group->second;
      // The folding itself may be missing from its group: ß (U+00DF) comes up while the group is
      // still empty, and only ẞ (U+1E9E) is recorded later. For k it is already there. Adding it
      // in both cases and then removing duplicates gives the full set, and a digit's empty group
      // becomes just the digit.
      want.push_back(folding);
      std::sort(want.begin(), want.end());
      want.erase(std::unique(want.begin(), want.end()), want.end());
    }
    // The vectors are compared element by element, so case_variants must also give its characters
    // in ascending order without duplicates. ASSERT stops at the first difference, which keeps a
    // broken table from reporting a failure for each of over a million code points.
    ASSERT_EQ(std::vector<char32_t>(variants.begin(), variants.end()), want)
        << std::hex << "U+" << code_point;
  }
}

struct variants_case {
  const char* name;
  char32_t code_point;
  // In ascending order of code point, as the comparison depends on it: Σ (U+03A3), ς (U+03C2), σ
  // (U+03C3).
  std::vector<char32_t> variants;
};

TEST(CaseFold, CaseVariantsOfTheTrickyLetters) {
  const variants_case cases[] = {
      {"k and the Kelvin sign", U'k', {U'K', U'k', U'\u212A'}},
      {"Kelvin sign", U'\u212A', {U'K', U'k', U'\u212A'}},
      {"s and long s", U'S', {U'S', U's', U'ſ'}},
      {"sharp s", U'ß', {U'ß', U'ẞ'}},
      {"sigma's three forms", U'ς', {U'Σ', U'ς', U'σ'}},
      {"dotted capital I has no partner", U'İ', {U'İ'}},
      {"dotless i has no partner", U'ı', {U'ı'}},
      {"Deseret", U'𐐀', {U'𐐀', U'𐐨'}},
      {"a digit", U'7', {U'7'}},
      {"an invalid byte", invalid_byte_base + 0xC3, {invalid_byte_base + 0xC3}},
  };
  for (const variants_case& c : cases) {
    const toolkit::case_variant_set variants = toolkit::case_variants(c.code_point);
    EXPECT_EQ(std::vector<char32_t>(variants.begin(), variants.end()), c.variants) << c.name;
  }
}

struct equality_case {
  const char* first;
  const char* second;
  bool equal;
};

TEST(CaseFold, FoldsTheLettersOfTheRuleAndNoMore) {
  const equality_case cases[] = {
      {"ß", "ẞ", true},        {"ς", "σ", true},           {"σ", "Σ", true},
      {"ς", "Σ", true},        {"K", "k", true},           {"\u212A", "k", true},  // Kelvin sign
      {"\u212A", "K", true},   {"ſ", "s", true},           {"ſ", "S", true},
      {"Ё", "ё", true},        {"𐐀", "𐐨", true},           {"É", "é", true},
      {"Über", "üBER", true},  {"МОСКВА", "москва", true}, {"İ", "i", false},  // no Turkish rule
      {"ı", "I", false},       {"İ", "I", false},          {"ı", "i", false},
      {"e\u0301", "é", false},                           // no normalisation
      {"ß", "ss", false},                                // no full folding
      {"ẞ", "SS", false},      {"\xC3", "\xC4", false},  // invalid bytes compare exactly
      {"\xC3", "\xE3", false}, {"\xFF", "\xFF", true},
  };
  for (const equality_case& c : cases) {
    EXPECT_EQ(toolkit::fold_utf8(c.first) == toolkit::fold_utf8(c.second), c.equal)
        << shown(c.first) << " and " << shown(c.second);
    // Containment stands in for equality here only because no unequal pair has a second text that
    // occurs inside the first. A pair such as "ab" and "b" would be unequal yet found, so it
    // belongs in the search cases below.
    EXPECT_EQ(toolkit::contains_folded(c.first, c.second), c.equal)
        << shown(c.first) << " contains " << shown(c.second);
  }
}

struct decode_case {
  const char* name;
  std::string bytes;
  char32_t code_point;
  // How many bytes the decoder consumes. It is 1 for an invalid byte, even when several bytes of a
  // broken character are there: "\xE2\x84" gives E2 alone, and decoding can go on at 84.
  std::size_t size;
};

TEST(CaseFold, DecodesWellFormedCharactersAndTellsInvalidBytesApart) {
  const decode_case cases[] = {
      {"ASCII", "a", U'a', 1},
      {"two bytes", "\xC3\xA9", U'é', 2},
      {"three bytes", "\xE2\x84\xAA", U'\u212A', 3},
      {"four bytes", "\xF0\x90\x90\x80", U'𐐀', 4},
      {"highest code point", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"only the first character", "\xC3\xA9\xC3\xA9", U'é', 2},
      {"a lone continuation byte", "\xA9", invalid_byte_base + 0xA9, 1},
      {"a lead byte cut short by the end", "\xC3", invalid_byte_base + 0xC3, 1},
      {"a lead byte before ASCII", "\xC3x", invalid_byte_base + 0xC3, 1},
      {"three bytes cut short", "\xE2\x84", invalid_byte_base + 0xE2, 1},
      {"three bytes broken in the last", "\xE2\x84x", invalid_byte_base + 0xE2, 1},
      {"an overlong two-byte form", "\xC0\x80", invalid_byte_base + 0xC0, 1},
      {"C1 is always overlong", "\xC1\xBF", invalid_byte_base + 0xC1, 1},
      {"an overlong three-byte form", "\xE0\x80\x80", invalid_byte_base + 0xE0, 1},
      {"a surrogate", "\xED\xA0\x80", invalid_byte_base + 0xED, 1},
      {"above U+10FFFF", "\xF4\x90\x80\x80", invalid_byte_base + 0xF4, 1},
      {"a byte no character begins with", "\xF5\x80\x80\x80", invalid_byte_base + 0xF5, 1},
      {"FF", "\xFF", invalid_byte_base + 0xFF, 1},
  };
  for (const decode_case& c : cases) {
    const toolkit::utf8_char ch =
        toolkit::decode_utf8(c.bytes.data(), c.bytes.data() + c.bytes.size());
    EXPECT_EQ(ch.code_point, c.code_point) << c.name;
    EXPECT_EQ(ch.size, c.size) << c.name;
    // Invalid bytes get values from invalid_byte_base up, beyond the highest code point, so one
    // comparison tells them from characters.
    EXPECT_EQ(ch.valid(), c.code_point < invalid_byte_base) << c.name;
  }
}

TEST(CaseFold, EncodesEveryCodePointSoThatItDecodesBack) {
  char out[toolkit::max_utf8_size];
  for (char32_t code_point = 0; code_point <= toolkit::max_code_point; ++code_point) {
    // Their three-byte forms decode as invalid bytes, as the surrogate case above shows, so they
    // could not come back as the same code point.
    if (code_point >= 0xD800 && code_point <= 0xDFFF) continue;  // surrogates are no characters
    const std::size_t size = toolkit::encode_utf8(code_point, out);
    const toolkit::utf8_char back = toolkit::decode_utf8(out, out + size);
    ASSERT_EQ(back.code_point, code_point);
    ASSERT_EQ(back.size, size);
  }
  // Starts at 0x80 because a smaller byte is an ASCII character on its own and never invalid. The
  // encoder must put each of these back as the one raw byte it stands for.
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
    ASSERT_EQ(toolkit::encode_utf8(invalid_byte_base + byte, out), 1u);
    // Where char is signed, 0xC3 would read as a negative number and never equal the unsigned byte
    // without this cast.
    EXPECT_EQ(static_cast<unsigned char>(out[0]), byte);
  }
}

struct fold_text_case {
  std::string text;
  std::string folded;
};

TEST(CaseFold, FoldsTextAndCopiesInvalidBytes) {
  // A hex escape takes in all hex digits that follow it, so the last text is split after \xFF:
  // otherwise the B would become part of the escape.
  const fold_text_case cases[] = {
      {"", ""},
      {"CAFÉ.doc", "café.doc"},
      {"\u212Aelvin", "kelvin"},  // three bytes become one
      {"STRAẞE", "straße"},
      {"ΣΟΦΟΣ", "σοφοσ"},
      {"\xC3\xC3\xA9", "\xC3\xC3\xA9"},          // an invalid byte before é
      {"\xE2\x84\xC3\x89", "\xE2\x84\xC3\xA9"},  // a cut-short Kelvin sign before É
      {"A\xFF"
       "B\x80",
       "a\xFF"
       "b\x80"},
  };
  for (const fold_text_case& c : cases) {
    EXPECT_EQ(shown(toolkit::fold_utf8(c.text)), shown(c.folded)) << shown(c.text);
  }
}

struct search_case {
  const char* name;
  std::string text;
  std::string query;
  bool found;
};

TEST(CaseFold, FindsTheQueryOnlyWhereWholeCharactersMatch) {
  // The cases with broken bytes rest on how the text decodes. "\xC3" before "é" is C3 C3 A9: the
  // first C3 has no continuation byte and stands alone, then é follows whole and is found. In C3
  // A9 by itself neither byte is a character, so a query of either one finds nothing.
  const search_case cases[] = {
      {"the empty query", "", "", true},
      {"at the start", "Über uns.docx", "über", true},
      {"at the end", "Plan ÜBER", "über", true},
      {"Cyrillic", "Москва.jpg", "москва", true},
      {"the query in upper case", "café.doc", "CAFÉ", true},
      {"Kelvin sign in the text, k in the query", "5 \u212Aelvin.txt", "kelvin", true},
      {"k in the text, Kelvin sign in the query", "kelvin", "\u212A", true},
      {"long s in the text", "Meſſe", "MESSE", true},
      {"capital sharp s in the text", "STRAẞE", "straße", true},
      {"final sigma", "ΟΔΟΣ", "οδος", true},
      {"sharp s never matches ss", "Straße", "strasse", false},
      {"a query longer than the text", "ab", "abc", false},
      {"a repeated prefix", "aaab", "AAB", true},
      {"an invalid byte equals itself", "x\xFFy", "X\xFFY", true},
      {"an invalid byte before a letter",
       "\xC3"
       "é",
       "é", true},
      {"an invalid byte after a letter", "é\xA9", "É\xA9", true},
      {"a cut-short é is no é", "caf\xC3", "café", false},
      {"an invalid byte never matches the inside of a character", "\xC3\xA9", "\xC3", false},
      {"nor its end", "\xC3\xA9", "\xA9", false},
      {"a cut-short Kelvin sign is no k",
       "\xE2\x84"
       "elvin",
       "kelvin", false},
      {"but its bytes match themselves",
       "\xE2\x84"
       "elvin",
       "\xE2\x84"
       "ELVIN",
       true},
      {"a letter never matches part of a longer character", "\xE2\x84\xAA", "\x84", false},
      {"combining accent after e", "Cafe\u0301", "café", false},
      {"dotted capital I is not i", "İstanbul", "istanbul", false},
  };
  for (const search_case& c : cases) {
    EXPECT_EQ(toolkit::contains_folded(c.text, c.query), c.found)
        << c.name << ": " << shown(c.text) << " contains " << shown(c.query);
  }
}

// The search against the plain rule: fold both texts' characters and look
// for the query's as a run, on random texts of tricky letters and bytes.
TEST(CaseFold, TheSearchAgreesWithANaiveSearchOverFoldedCharacters) {
  // The incomplete pieces can join with their neighbours: "\xC3" followed by "\xA9" becomes é, and
  // followed by "\x89" becomes É. Random texts thus hold both whole characters and broken ones at
  // many boundaries.
  const std::vector<std::string> pieces = {
      "a", "A", "k",    "K",       "\u212A", "s",    "ſ",           "ß",    "ẞ",
      "σ", "ς", "Σ",    "é",       "É",      "\xC3", "\xA9",        "\x89", "\xE2\x84",
      "İ", "i", "\xFF", "e\u0301", "𐐀",      "𐐨",    "\xF0\x90\x90"};
  // The fixed seed makes every run test the same texts, so a failing round can be repeated.
  std::mt19937 random(19);
  auto random_text = [&](std::size_t max_pieces) {
    std::string text;
    const std::size_t count = random() % (max_pieces + 1);
    for (std::size_t i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
    return text;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string text = random_text(8), query = random_text(3);
    const std::u32string haystack = toolkit::folded_characters(text);
    const std::u32string needle = toolkit::folded_characters(query);
    // Each element is one folded character or one invalid byte, so a match cannot begin or end
    // inside a character. An empty query is found at position 0 in any text, even an empty one, as
    // the first search case also demands.
    const bool want = haystack.find(needle) != std::u32string::npos;
    ASSERT_EQ(toolkit::contains_folded(text, query), want)
        << shown(text) << " contains " << shown(query);
  }
}

}  // namespace
