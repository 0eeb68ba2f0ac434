// Where given bytes stand in 64 bytes at a time, as one bit per byte: the
// block scans of both programs build on it. SSE2 on x86-64 (always there),
// a byte at a time elsewhere.
#ifndef TOOLKIT_DETAIL_BYTE_MASK_H_
#define TOOLKIT_DETAIL_BYTE_MASK_H_

#include <cstdint>
#include <cstdlib>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TOOLKIT_HAVE_SSE2 1
#endif
// AVX2 where the processor has it, chosen while the program runs: functions
// that use it carry TOOLKIT_TARGET_AVX2 and run only when cpu_has_avx2().
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define TOOLKIT_HAVE_AVX2 1
#define TOOLKIT_TARGET_AVX2 __attribute__((target("avx2")))
#endif

namespace toolkit {

// 64 bytes loaded once and asked for several bytes.
// Example: chunk64(p).where('\n') has bit i set when p[i] == '\n'.
class chunk64 {
 public:
  // Reads exactly the 64 bytes at `at`.
  explicit chunk64(const char* at) {
#ifdef TOOLKIT_HAVE_SSE2
    for (int i = 0; i < 4; ++i) {
      part_[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * i));
    }
#else
    at_ = at;
#endif
  }

  // Bit i is set when byte i equals `ch`.
  std::uint64_t where(char ch) const {
#ifdef TOOLKIT_HAVE_SSE2
    const __m128i wanted = _mm_set1_epi8(ch);
    std::uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
      const auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(part_[i], wanted)));
      mask |= static_cast<std::uint64_t>(hits) << (16 * i);
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i) mask |= static_cast<std::uint64_t>(at_[i] == ch) << i;
    return mask;
#endif
  }

  // Bit i is set when byte i, with the bits of `fold` set, equals `want`:
  // with ascii_fold_bits(q) and ascii_lower(q), byte q in either case.
  std::uint64_t where_folded(char fold, char want) const {
#ifdef TOOLKIT_HAVE_SSE2
    const __m128i folds = _mm_set1_epi8(fold), wanted = _mm_set1_epi8(want);
    std::uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
      const __m128i folded = _mm_or_si128(part_[i], folds);
      const auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(folded, wanted)));
      mask |= static_cast<std::uint64_t>(hits) << (16 * i);
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i) {
      mask |= static_cast<std::uint64_t>(static_cast<char>(at_[i] | fold) == want) << i;
    }
    return mask;
#endif
  }

 private:
#ifdef TOOLKIT_HAVE_SSE2
  __m128i part_[4];
#else
  const char* at_;
#endif
};

#ifdef TOOLKIT_HAVE_AVX2
// True when the processor has AVX2. TOOLKIT_NO_AVX2 in the environment
// says no on any processor, so that the tests reach the other forms too.
inline bool cpu_has_avx2() {
  static const bool has_avx2 =
      __builtin_cpu_supports("avx2") && std::getenv("TOOLKIT_NO_AVX2") == nullptr;
  return has_avx2;
}

// chunk64 for a processor with AVX2: two loads instead of four.
class chunk64_avx2 {
 public:
  TOOLKIT_TARGET_AVX2 explicit chunk64_avx2(const char* at)
      : low_(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at))),
        high_(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32))) {}

  TOOLKIT_TARGET_AVX2 std::uint64_t where(char ch) const {
    const __m256i wanted = _mm256_set1_epi8(ch);
    return mask(_mm256_cmpeq_epi8(low_, wanted), _mm256_cmpeq_epi8(high_, wanted));
  }

  TOOLKIT_TARGET_AVX2 std::uint64_t where_folded(char fold, char want) const {
    const __m256i folds = _mm256_set1_epi8(fold), wanted = _mm256_set1_epi8(want);
    return mask(_mm256_cmpeq_epi8(_mm256_or_si256(low_, folds), wanted),
                _mm256_cmpeq_epi8(_mm256_or_si256(high_, folds), wanted));
  }

 private:
  TOOLKIT_TARGET_AVX2 static std::uint64_t mask(__m256i low_hits, __m256i high_hits) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(low_hits)) |
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high_hits)))
               << 32;
  }

  __m256i low_, high_;
};
#endif

// The position of the lowest and the highest set bit of a non-zero mask.
inline int lowest_bit(std::uint64_t mask) { return __builtin_ctzll(mask); }
inline int highest_bit(std::uint64_t mask) { return 63 - __builtin_clzll(mask); }

}  // namespace toolkit

#endif  // TOOLKIT_DETAIL_BYTE_MASK_H_
