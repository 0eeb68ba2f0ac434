// Names made safe for a terminal: a sift for the few bytes that can begin a
// character that acts on a terminal, sixteen bytes at a time, then a close
// look at each byte the sift stops at.
#include "console/terminal_text.h"

#include "toolkit/detail/byte_mask.h"
#include "toolkit/detail/utf8.h"

namespace console {
namespace {

// The lead bytes of the Unicode characters a terminal must not get: C2 for
// the C1 controls, D8 for U+061C, E2 for the other bidi controls.
constexpr unsigned char c1_lead = 0xC2, arabic_mark_lead = 0xD8, bidi_lead = 0xE2;

bool may_begin_unsafe(unsigned char byte, bool unicode, bool lines) {
  if (byte == '\n') return !lines;
  if (byte < 0x20 || byte == 0x7F) return true;
  return unicode && (byte == c1_lead || byte == arabic_mark_lead || byte == bidi_lead);
}

// The first byte at or after `at` that may begin an unsafe character.
const char* next_candidate(const char* at, const char* end, bool unicode, bool lines) {
#ifdef TOOLKIT_HAVE_SSE2
  const __m128i top_bits = _mm_set1_epi8(static_cast<char>(0xE0));
  const __m128i zero = _mm_setzero_si128();
  const __m128i del = _mm_set1_epi8(0x7F);
  // Line feeds pass where lines are written; otherwise this matches DEL again.
  const __m128i kept = _mm_set1_epi8(lines ? '\n' : 0x7F);
  // Without Unicode the three leads are DEL once more, which changes nothing.
  const __m128i lead1 = _mm_set1_epi8(static_cast<char>(unicode ? c1_lead : 0x7F));
  const __m128i lead2 = _mm_set1_epi8(static_cast<char>(unicode ? arabic_mark_lead : 0x7F));
  const __m128i lead3 = _mm_set1_epi8(static_cast<char>(unicode ? bidi_lead : 0x7F));
  for (; end - at >= 16; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i controls = _mm_andnot_si128(_mm_cmpeq_epi8(bytes, kept),
                                              _mm_cmpeq_epi8(_mm_and_si128(bytes, top_bits), zero));
    const __m128i leads =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, lead1), _mm_cmpeq_epi8(bytes, lead2)),
                     _mm_cmpeq_epi8(bytes, lead3));
    const __m128i hits = _mm_or_si128(_mm_or_si128(controls, _mm_cmpeq_epi8(bytes, del)), leads);
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (mask != 0) return at + __builtin_ctz(mask);
  }
#endif
  for (; at < end; ++at) {
    if (may_begin_unsafe(static_cast<unsigned char>(*at), unicode, lines)) return at;
  }
  return end;
}

// How many bytes of the character at `at` show as one placeholder: 0 when
// it may go to a terminal as it is.
std::size_t unsafe_size(const char* at, const char* end, bool unicode, bool lines) {
  const auto byte = static_cast<unsigned char>(*at);
  if (lines && byte == '\n') return 0;
  if (lines && byte == '\r' && end - at > 1 && at[1] == '\n') return 0;
  if (byte < 0x20 || byte == 0x7F) return 1;
  if (!unicode || byte < 0x80) return 0;
  const toolkit::utf8::character ch = toolkit::utf8::decode(at, end);
  if (ch.form != toolkit::utf8::form::whole) return 0;
  const bool c1_control = ch.code_point >= 0x80 && ch.code_point <= 0x9F;
  return c1_control || is_bidi_control(ch.code_point) ? ch.size : 0;
}

// The first unsafe character at or after `at` and its size; `end` when none.
const char* next_unsafe(const char* at, const char* end, bool unicode, bool lines,
                        std::size_t* size) {
  for (;; ++at) {
    at = next_candidate(at, end, unicode, lines);
    if (at == end) return end;
    *size = unsafe_size(at, end, unicode, lines);
    if (*size != 0) return at;
  }
}

std::string made_safe(std::string_view text, bool unicode, bool lines) {
  const char* run = text.data();
  const char* end = run + text.size();
  std::string safe;
  safe.reserve(text.size());
  std::size_t size = 0;
  for (const char* at = next_unsafe(run, end, unicode, lines, &size); at != end;
       at = next_unsafe(run, end, unicode, lines, &size)) {
    safe.append(run, at);
    safe += terminal_placeholder;
    run = at + size;
  }
  safe.append(run, end);
  return safe;
}

}  // namespace

bool is_bidi_control(char32_t code_point) {
  return code_point == 0x061C || code_point == 0x200E || code_point == 0x200F ||
         (code_point >= 0x202A && code_point <= 0x202E) ||
         (code_point >= 0x2066 && code_point <= 0x2069);
}

std::string terminal_text(std::string_view text, bool unicode) {
  return made_safe(text, unicode, /*lines=*/false);
}

std::string terminal_lines(std::string_view lines, bool unicode) {
  return made_safe(lines, unicode, /*lines=*/true);
}

bool terminal_lines_unchanged(std::string_view lines, bool unicode) {
  const char* end = lines.data() + lines.size();
  std::size_t size = 0;
  return next_unsafe(lines.data(), end, unicode, /*lines=*/true, &size) == end;
}

}  // namespace console
