// The query of a name search in a Unicode list: its folding, its scan plan.
//
// A name holds the query when it holds, character by character, one case
// variant of each of the query's folded characters (case_variants). The
// bytes of such a match are the variants' UTF-8, one after the other. Where
// every variant of a character has the same length, a byte of it stands at
// a fixed place in every match, and where the variants' bytes there differ
// in at most one bit, the scan can test it as (byte | fold) == want. Within a
// run of such characters the distances between those bytes are fixed too;
// a character whose variants differ in length (k and the Kelvin sign, s and
// the long s, ß and ẞ) ends a run.
#include "toolkit/detail/folded_name_query.h"

#include <cstring>

#include "toolkit/ascii.h"
#include "toolkit/detail/name_query.h"

namespace toolkit {
namespace {

// How common a byte is in Unicode paths, most common highest.
int unicode_byte_commonness(char want) {
  const auto byte = static_cast<unsigned char>(want);
  if (byte < 0x80) return byte_commonness(ascii_upper(want));
  if (byte < 0xC0) return 20;                // a continuation byte: one of 64 values
  if (byte < 0xC2 || byte > 0xF4) return 0;  // never part of valid UTF-8
  return 45;                                 // a lead byte, shared by a whole script
}

// A byte that every match holds, at `offset` from the start of its run.
struct run_byte {
  std::size_t offset;
  char fold, want;
  int commonness;
};

using run = std::vector<run_byte>;

// The bytes that every match holds at fixed places, run by run.
std::vector<run> runs_of_fixed_bytes(const std::u32string& characters) {
  std::vector<run> runs(1);
  std::size_t run_size = 0;
  for (const char32_t ch : characters) {
    const case_variant_set variants = case_variants(ch);
    char encoded[case_variant_set::capacity][max_utf8_size];
    std::size_t size = 0;
    bool one_size = true;
    for (std::size_t v = 0; v < variants.count; ++v) {
      const std::size_t variant_size = encode_utf8(variants.code_points[v], encoded[v]);
      one_size = one_size && (v == 0 || variant_size == size);
      size = variant_size;
    }
    if (!one_size) {
      if (!runs.back().empty()) runs.emplace_back();
      run_size = 0;
      continue;
    }
    for (std::size_t i = 0; i < size; ++i) {
      unsigned differing = 0;
      for (std::size_t v = 1; v < variants.count; ++v) {
        differing |= static_cast<unsigned char>(encoded[v][i] ^ encoded[0][i]);
      }
      if ((differing & (differing - 1)) != 0) continue;  // more than one bit differs
      const auto fold = static_cast<char>(differing);
      const auto want = static_cast<char>(encoded[0][i] | fold);
      runs.back().push_back({run_size + i, fold, want, unicode_byte_commonness(want)});
    }
    run_size += size;
  }
  return runs;
}

// The two least common bytes of a run, in the order they stand; the one
// byte twice where the run has only one.
std::pair<run_byte, run_byte> rarest_two(const run& bytes) {
  std::size_t first = 0;
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    if (bytes[i].commonness < bytes[first].commonness) first = i;
  }
  std::size_t second = first;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != first && (second == first || bytes[i].commonness < bytes[second].commonness)) {
      second = i;
    }
  }
  if (second < first) std::swap(first, second);
  return {bytes[first], bytes[second]};
}

// How many positions a pair lets through, roughly: lower is better. A lone
// byte counts as if paired with the most common one.
int pair_cost(const std::pair<run_byte, run_byte>& pair) {
  const bool lone = pair.first.offset == pair.second.offset;
  return pair.first.commonness + (lone ? 64 : pair.second.commonness);
}

}  // namespace

bool folded_name_query::folds_as_ascii(const std::string& query_line) {
  for (const char* at = query_line.c_str(); *at != '\0'; ++at) {
    for (const char32_t variant : case_variants(static_cast<unsigned char>(*at))) {
      if (variant >= 0x80) return false;
    }
  }
  return true;
}

folded_name_query::folded_name_query(std::string query_line)
    : query_(std::string_view(query_line.c_str())) {
  const std::vector<run> runs = runs_of_fixed_bytes(query_.characters());
  const run* best = nullptr;
  for (const run& bytes : runs) {
    if (!bytes.empty() &&
        (best == nullptr || pair_cost(rarest_two(bytes)) < pair_cost(rarest_two(*best)))) {
      best = &bytes;
    }
  }
  if (best == nullptr) return;
  const auto [first, second] = rarest_two(*best);
  has_scan_ = true;
  scan_pair_ = {0, second.offset - first.offset, first.fold, first.want, second.fold, second.want};
  for (const run_byte& byte : *best) {
    const auto offset =
        static_cast<std::ptrdiff_t>(byte.offset) - static_cast<std::ptrdiff_t>(first.offset);
    fixed_bytes_.push_back({offset, byte.fold, byte.want});
  }
  before_ = -fixed_bytes_.front().offset;
  after_ = fixed_bytes_.back().offset;
}

bool folded_name_query::holds_fixed_bytes(const char* at, const char* from, const char* end) const {
  // A match begins at or after the line's start `from` and ends inside the block.
  if (at - from < before_ || end - at <= after_) return false;
  for (const fixed_byte& byte : fixed_bytes_) {
    if (static_cast<char>(at[byte.offset] | byte.fold) != byte.want) return false;
  }
  return true;
}

const char* folded_name_query::next_candidate(const char* from, const char* end) const {
  if (!has_scan_) return from < end ? from : nullptr;
  const auto reach = static_cast<std::ptrdiff_t>(scan_pair_.second_offset);
  if (end - from <= reach) return nullptr;
  return find_byte_pair(from, end - 1 - reach, scan_pair_,
                        [&](const char* at) { return holds_fixed_bytes(at, from, end); });
}

}  // namespace toolkit
