// Byte scans over a block of a list, sixteen bytes at a time where SSE2 is
// available (always on x86-64), thirty-two where the processor has AVX2, a
// byte at a time elsewhere.
#ifndef TOOLKIT_DETAIL_BYTE_SCAN_H_
#define TOOLKIT_DETAIL_BYTE_SCAN_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "toolkit/ascii.h"
#include "toolkit/detail/byte_mask.h"

namespace toolkit {

// The first byte in [at, end) that equals a or b (or c); `end` when there is
// none.
// Example: find_first_of("ab|c", end, '|', '\n') => the "|"
inline const char* find_first_of(const char* at, const char* end, char a, char b, char c) {
#ifdef TOOLKIT_HAVE_SSE2
  const __m128i want_a = _mm_set1_epi8(a), want_b = _mm_set1_epi8(b), want_c = _mm_set1_epi8(c);
  for (; end - at >= 16; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, want_a), _mm_cmpeq_epi8(bytes, want_b)),
                     _mm_cmpeq_epi8(bytes, want_c));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (mask != 0) return at + __builtin_ctz(mask);
  }
#endif
  for (; at < end; ++at) {
    if (*at == a || *at == b || *at == c) return at;
  }
  return end;
}

inline const char* find_first_of(const char* at, const char* end, char a, char b) {
  return find_first_of(at, end, a, b, b);
}

// The last byte in [begin, end) that equals `ch`; null when there is none.
// The one backward scan of the toolkit: a block's last line feed, a line's
// last backslash, the start of the line that holds a hit.
// Example: find_last_byte("a\nb\nc", end, '\n') => the second "\n"
inline const char* find_last_byte(const char* begin, const char* end, char ch) {
#ifdef TOOLKIT_HAVE_SSE2
  const __m128i want = _mm_set1_epi8(ch);
  for (; end - begin >= 16; end -= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, want)));
    if (mask != 0) return end - 16 + (31 - __builtin_clz(mask));
  }
#endif
  while (end > begin) {
    if (*--end == ch) return end;
  }
  return nullptr;
}

// The count of bytes in [begin, end) that equal `ch`, sixteen at a time (or
// one at a time without SSE2).
inline std::size_t count_byte_sse2(const char* begin, const char* end, char ch) {
  std::size_t count = 0;
#ifdef TOOLKIT_HAVE_SSE2
  const __m128i want = _mm_set1_epi8(ch);
  while (end - begin >= 16) {
    // Each byte lane counts up to 255 hits before the lanes are summed.
    const std::size_t chunks =
        std::min<std::size_t>(static_cast<std::size_t>(end - begin) / 16, 255);
    const char* stop = begin + chunks * 16;
    __m128i lanes = _mm_setzero_si128();
    for (; begin < stop; begin += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, want));
    }
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
  }
#endif
  for (; begin < end; ++begin) count += *begin == ch ? 1 : 0;
  return count;
}

#ifdef TOOLKIT_HAVE_AVX2
// The count sixty-four bytes at a time, in two sets of lanes; the last few
// bytes go to the sixteen-byte count. Only for a processor with AVX2.
TOOLKIT_TARGET_AVX2 inline std::size_t count_byte_avx2(const char* begin, const char* end,
                                                       char ch) {
  std::size_t count = 0;
  const __m256i want = _mm256_set1_epi8(ch);
  while (end - begin >= 64) {
    const std::size_t chunks =
        std::min<std::size_t>(static_cast<std::size_t>(end - begin) / 64, 255);
    const char* stop = begin + chunks * 64;
    __m256i low = _mm256_setzero_si256(), high = _mm256_setzero_si256();
    for (; begin < stop; begin += 64) {
      const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(begin));
      const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(begin + 32));
      low = _mm256_sub_epi8(low, _mm256_cmpeq_epi8(first, want));
      high = _mm256_sub_epi8(high, _mm256_cmpeq_epi8(second, want));
    }
    const __m256i sums = _mm256_add_epi64(_mm256_sad_epu8(low, _mm256_setzero_si256()),
                                          _mm256_sad_epu8(high, _mm256_setzero_si256()));
    count +=
        static_cast<std::size_t>(_mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) +
                                 _mm256_extract_epi64(sums, 2) + _mm256_extract_epi64(sums, 3));
  }
  return count + count_byte_sse2(begin, end, ch);
}
#endif

// The number of bytes in [begin, end) that equal `ch`, with the widest count
// the processor has: the line feeds before a line, to know its number.
// Example: count_byte("a\nb\nc", end, '\n') => 2
inline std::size_t count_byte(const char* begin, const char* end, char ch) {
#ifdef TOOLKIT_HAVE_AVX2
  if (cpu_has_avx2()) return count_byte_avx2(begin, end, ch);
#endif
  return count_byte_sse2(begin, end, ch);
}

// Two bytes of a query at fixed offsets from its start, each in the form
// the scan compares: a byte b there is wanted when (b | fold) == want, so
// that with ascii_fold_bits a letter counts in either case.
struct byte_pair {
  std::size_t first_offset, second_offset;
  char first_fold, first_want, second_fold, second_want;

  bool holds_at(const char* p) const {
    return static_cast<char>(p[first_offset] | first_fold) == first_want &&
           static_cast<char>(p[second_offset] | second_fold) == second_want;
  }
};

// The scan sixteen bytes at a time (or one at a time without SSE2).
template <typename Confirm>
const char* find_byte_pair_sse2(const char* from, const char* last, const byte_pair& pair,
                                Confirm confirm) {
  const char* at = from;
#ifdef TOOLKIT_HAVE_SSE2
  const __m128i fold1 = _mm_set1_epi8(pair.first_fold), want1 = _mm_set1_epi8(pair.first_want);
  const __m128i fold2 = _mm_set1_epi8(pair.second_fold), want2 = _mm_set1_epi8(pair.second_want);
  auto hits16 = [&](const char* p) {
    const __m128i bytes1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + pair.first_offset));
    const __m128i bytes2 =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + pair.second_offset));
    return _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(bytes1, fold1), want1),
                         _mm_cmpeq_epi8(_mm_or_si128(bytes2, fold2), want2));
  };
  auto mask16 = [&](const char* p) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits16(p))));
  };
  // Sixty-four positions per round, tested together, keep the per-position
  // work off the hot path: most rounds hold no candidate at all.
  for (; last - at >= 63; at += 64) {
    const __m128i any = _mm_or_si128(_mm_or_si128(hits16(at), hits16(at + 16)),
                                     _mm_or_si128(hits16(at + 32), hits16(at + 48)));
    if (_mm_movemask_epi8(any) == 0) continue;
    std::uint64_t mask =
        mask16(at) | mask16(at + 16) << 16 | mask16(at + 32) << 32 | mask16(at + 48) << 48;
    for (; mask != 0; mask &= mask - 1) {
      const char* candidate = at + __builtin_ctzll(mask);
      if (confirm(candidate)) return candidate;
    }
  }
  for (; last - at >= 15; at += 16) {
    for (std::uint64_t mask = mask16(at); mask != 0; mask &= mask - 1) {
      const char* candidate = at + __builtin_ctzll(mask);
      if (confirm(candidate)) return candidate;
    }
  }
#endif
  for (; at <= last; ++at) {
    if (pair.holds_at(at) && confirm(at)) return at;
  }
  return nullptr;
}

#ifdef TOOLKIT_HAVE_AVX2
// The scan thirty-two bytes at a time; the last few positions go to the
// sixteen-byte scan. Only for a processor with AVX2.
template <typename Confirm>
TOOLKIT_TARGET_AVX2 const char* find_byte_pair_avx2(const char* from, const char* last,
                                                    const byte_pair& pair, Confirm confirm) {
  const __m256i fold1 = _mm256_set1_epi8(pair.first_fold);
  const __m256i want1 = _mm256_set1_epi8(pair.first_want);
  const __m256i fold2 = _mm256_set1_epi8(pair.second_fold);
  const __m256i want2 = _mm256_set1_epi8(pair.second_want);
  const char* at = from;
  for (; last - at >= 63; at += 64) {
    const char* first = at + pair.first_offset;
    const char* second = at + pair.second_offset;
    const __m256i low = _mm256_and_si256(
        _mm256_cmpeq_epi8(
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(first)), fold1),
            want1),
        _mm256_cmpeq_epi8(
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(second)), fold2),
            want2));
    const __m256i high = _mm256_and_si256(
        _mm256_cmpeq_epi8(
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + 32)),
                            fold1),
            want1),
        _mm256_cmpeq_epi8(
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(second + 32)),
                            fold2),
            want2));
    if (_mm256_testz_si256(_mm256_or_si256(low, high), _mm256_or_si256(low, high))) continue;
    std::uint64_t mask =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
    for (; mask != 0; mask &= mask - 1) {
      const char* candidate = at + __builtin_ctzll(mask);
      if (confirm(candidate)) return candidate;
    }
  }
  return find_byte_pair_sse2(at, last, pair, confirm);
}
#endif

// Finds positions p in [from, last] where `pair` holds, and hands each to
// `confirm` in order until it says yes. Returns that position, or null. The
// caller guarantees that p + offset lies inside the block for every
// p <= last, so no byte outside it is read. Uses the widest scan the
// processor has.
template <typename Confirm>
const char* find_byte_pair(const char* from, const char* last, const byte_pair& pair,
                           Confirm confirm) {
#ifdef TOOLKIT_HAVE_AVX2
  if (cpu_has_avx2()) return find_byte_pair_avx2(from, last, pair, confirm);
#endif
  return find_byte_pair_sse2(from, last, pair, confirm);
}

// Up to this many pairs are looked for in one pass by find_any_byte_pair.
constexpr std::size_t max_byte_pairs = 5;

// The pass of find_any_byte_pair over `N` pairs, sixteen bytes at a time
// (or one at a time without SSE2). N is fixed at compile time, so that the
// pairs' bytes stay in registers.
template <std::size_t N, typename Confirm>
const char* find_any_byte_pair_sse2(const char* from, const char* last, const byte_pair* pairs,
                                    Confirm confirm) {
  const char* at = from;
#ifdef TOOLKIT_HAVE_SSE2
  __m128i fold1[N], want1[N], fold2[N], want2[N];
  std::size_t first[N], second[N];
#pragma GCC unroll 8
  for (std::size_t i = 0; i < N; ++i) {
    fold1[i] = _mm_set1_epi8(pairs[i].first_fold);
    want1[i] = _mm_set1_epi8(pairs[i].first_want);
    fold2[i] = _mm_set1_epi8(pairs[i].second_fold);
    want2[i] = _mm_set1_epi8(pairs[i].second_want);
    first[i] = pairs[i].first_offset;
    second[i] = pairs[i].second_offset;
  }
  for (; last - at >= 15; at += 16) {
    __m128i hits = _mm_setzero_si128();
#pragma GCC unroll 8
    for (std::size_t i = 0; i < N; ++i) {
      const __m128i bytes1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + first[i]));
      const __m128i bytes2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + second[i]));
      hits = _mm_or_si128(hits,
                          _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(bytes1, fold1[i]), want1[i]),
                                        _mm_cmpeq_epi8(_mm_or_si128(bytes2, fold2[i]), want2[i])));
    }
    for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits)); mask != 0;
         mask &= mask - 1) {
      const char* candidate = at + __builtin_ctz(mask);
      if (confirm(candidate)) return candidate;
    }
  }
#endif
  for (; at <= last; ++at) {
#pragma GCC unroll 8
    for (std::size_t i = 0; i < N; ++i) {
      if (pairs[i].holds_at(at)) {
        if (confirm(at)) return at;
        break;
      }
    }
  }
  return nullptr;
}

#ifdef TOOLKIT_HAVE_AVX2
// From `at` on, while positions up to `last` fill whole chunks of sixty-four,
// the first chunk where any of the `N` pairs holds: returns its start and
// sets *mask to where they hold in it, or returns the first position left
// over with *mask 0. Calls nothing, so that the pairs' bytes stay in
// registers through the loop.
template <std::size_t N>
TOOLKIT_TARGET_AVX2 const char* next_chunk_with_any_byte_pair(const char* at, const char* last,
                                                              const byte_pair* pairs,
                                                              std::uint64_t* mask) {
  __m256i fold1[N], want1[N], fold2[N], want2[N];
  std::size_t first[N], second[N];
#pragma GCC unroll 8
  for (std::size_t i = 0; i < N; ++i) {
    fold1[i] = _mm256_set1_epi8(pairs[i].first_fold);
    want1[i] = _mm256_set1_epi8(pairs[i].first_want);
    fold2[i] = _mm256_set1_epi8(pairs[i].second_fold);
    want2[i] = _mm256_set1_epi8(pairs[i].second_want);
    first[i] = pairs[i].first_offset;
    second[i] = pairs[i].second_offset;
  }
  for (; last - at >= 63; at += 64) {
    __m256i low = _mm256_setzero_si256(), high = _mm256_setzero_si256();
#pragma GCC unroll 8
    for (std::size_t i = 0; i < N; ++i) {
      const auto* bytes1 = reinterpret_cast<const __m256i*>(at + first[i]);
      const auto* bytes2 = reinterpret_cast<const __m256i*>(at + second[i]);
      low = _mm256_or_si256(
          low,
          _mm256_and_si256(
              _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(bytes1), fold1[i]), want1[i]),
              _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(bytes2), fold2[i]), want2[i])));
      high = _mm256_or_si256(
          high, _mm256_and_si256(
                    _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(bytes1 + 1), fold1[i]),
                                      want1[i]),
                    _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(bytes2 + 1), fold2[i]),
                                      want2[i])));
    }
    if (!_mm256_testz_si256(_mm256_or_si256(low, high), _mm256_or_si256(low, high))) {
      *mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
              static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high)))
                  << 32;
      return at;
    }
  }
  *mask = 0;
  return at;
}

// The pass of find_any_byte_pair over `N` pairs, sixty-four bytes at a time;
// the last few positions go to the sixteen-byte pass. Only for a processor
// with AVX2.
template <std::size_t N, typename Confirm>
const char* find_any_byte_pair_avx2(const char* from, const char* last, const byte_pair* pairs,
                                    Confirm confirm) {
  const char* at = from;
  for (;; at += 64) {
    std::uint64_t mask = 0;
    at = next_chunk_with_any_byte_pair<N>(at, last, pairs, &mask);
    if (mask == 0) break;
    for (; mask != 0; mask &= mask - 1) {
      const char* candidate = at + __builtin_ctzll(mask);
      if (confirm(candidate)) return candidate;
    }
  }
  return find_any_byte_pair_sse2<N>(at, last, pairs, confirm);
}
#endif

// find_any_byte_pair for N pairs, with the widest scan the processor has.
template <std::size_t N, typename Confirm>
const char* find_any_of_n_byte_pairs(const char* from, const char* last, const byte_pair* pairs,
                                     Confirm confirm) {
#ifdef TOOLKIT_HAVE_AVX2
  if (cpu_has_avx2()) return find_any_byte_pair_avx2<N>(from, last, pairs, confirm);
#endif
  return find_any_byte_pair_sse2<N>(from, last, pairs, confirm);
}

// Finds positions p in [from, last] where any of the `count` pairs (1 to
// max_byte_pairs) holds, in one pass, and hands each to `confirm` in order
// until it says yes. Returns that position, or null. The caller guarantees
// that p + offset lies inside the block for every pair and every p <= last.
template <typename Confirm>
const char* find_any_byte_pair(const char* from, const char* last, const byte_pair* pairs,
                               std::size_t count, Confirm confirm) {
  switch (count) {
    case 1:
      return find_any_of_n_byte_pairs<1>(from, last, pairs, confirm);
    case 2:
      return find_any_of_n_byte_pairs<2>(from, last, pairs, confirm);
    case 3:
      return find_any_of_n_byte_pairs<3>(from, last, pairs, confirm);
    case 4:
      return find_any_of_n_byte_pairs<4>(from, last, pairs, confirm);
    default:
      return find_any_of_n_byte_pairs<max_byte_pairs>(from, last, pairs, confirm);
  }
}

}  // namespace toolkit

#endif  // TOOLKIT_DETAIL_BYTE_SCAN_H_
