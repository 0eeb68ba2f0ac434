// What a words query tells a search before any entry is judged.
#include "engine/words_plan.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "engine/name_kinds.h"
#include "engine/name_query.h"
#include "toolkit/detail/byte_scan.h"

namespace engine {
namespace {

// ---- Scan texts ----------------------------------------------------------

// How likely a text is to be rare in paths: its two least common bytes'
// commonness, lowest for the rarest.
int commonness_of(const std::string& text) {
  const auto commonness = [&text](std::size_t i) {
    return byte_commonness(toolkit::ascii_upper(text[i]));
  };
  const auto [least, next] = two_least_common(text.size(), commonness);
  return commonness(least) * 64 + commonness(next);
}

// The text a scan looks for to find an alternative's entries: the literal,
// or a wildcard's longest literal piece; empty when it has none.
std::string scan_text_of(const words_alternative& alternative) {
  std::string longest;
  for (const words_piece& piece : alternative.pieces) {
    if (piece.kind == words_piece::literal && piece.text.size() > longest.size()) {
      longest = piece.text;
    }
  }
  return longest;
}

// How many entries a scan for an alternative's text is likely to find, in
// no particular unit, fewest lowest: by its two least common bytes, less for
// each byte more (up to eight), more on the path, where folder names repeat
// from line to line.
long expected_hits(const words_alternative& alternative, const std::string& text) {
  const std::size_t counted_size = std::min<std::size_t>(text.size(), 8);
  return commonness_of(text) - 8 * static_cast<long>(counted_size) +
         (alternative.on_path ? 256 : 0);
}

// ---- Narrowing -----------------------------------------------------------

// True when `text` holds `part`, found in time linear in both (by the
// failure table of `part`), whatever either repeats.
bool holds_text(const std::string& text, const std::string& part) {
  if (part.empty()) return true;
  std::vector<std::size_t> fallback(part.size(), 0);
  for (std::size_t i = 1, k = 0; i < part.size(); ++i) {
    while (k > 0 && part[i] != part[k]) k = fallback[k - 1];
    if (part[i] == part[k]) ++k;
    fallback[i] = k;
  }
  std::size_t matched = 0;
  for (const char ch : text) {
    while (matched > 0 && ch != part[matched]) matched = fallback[matched - 1];
    if (ch == part[matched] && ++matched == part.size()) return true;
  }
  return false;
}

// True when the positive literal term `wider` matches every entry that
// `narrower` does: both one literal on the same part, the narrower's text
// holding the wider's. In a Unicode list the wider text is ASCII, so that it
// stands for whole characters of the narrower one.
bool literal_holds(const words_term& narrower, const words_term& wider, bool unicode) {
  const auto single_literal = [](const words_term& term) {
    return !term.negated && term.alternatives.size() == 1 && !term.alternatives.front().wildcard &&
           term.alternatives.front().filter.empty();
  };
  if (!single_literal(narrower) || !single_literal(wider)) return false;
  const words_alternative& in = narrower.alternatives.front();
  const words_alternative& of = wider.alternatives.front();
  if (in.on_path != of.on_path) return false;
  const std::string& text = of.pieces.front().text;
  if (unicode && std::any_of(text.begin(), text.end(),
                             [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; })) {
    return false;
  }
  return holds_text(in.pieces.front().text, text);
}

// How many terms of the wider query narrows() looks for in the literals of
// the narrower one, where they are not among its terms as they are. Typing
// changes one term at a time; each such term is compared with every term,
// so a few keep the check linear in the queries' size. Past them the query
// is searched afresh, which is never wrong.
constexpr std::size_t most_changed_terms = 4;

// ---- What a matching name holds ------------------------------------------

// The one alternative of a positive term that has only one; null otherwise.
const words_alternative* sole_alternative(const words_term& term) {
  if (term.negated || term.alternatives.size() != 1) return nullptr;
  return &term.alternatives.front();
}

// The kinds of the literal pieces of each positive term of one alternative
// on the name (whose characters every match holds, compared one by one
// under folding).
std::uint32_t kinds_of_words(const words_query& words) {
  std::uint32_t kinds = 0;
  for (const words_term& term : words.terms()) {
    const words_alternative* alternative = sole_alternative(term);
    if (alternative == nullptr || alternative->on_path) continue;
    for (const words_piece& piece : alternative->pieces) {
      if (piece.kind == words_piece::literal) kinds |= kinds_of_query(piece.text);
    }
  }
  return kinds;
}

std::string name_suffix(const words_query& words) {
  for (const words_term& term : words.terms()) {
    const words_alternative* alternative = sole_alternative(term);
    if (alternative == nullptr || alternative->on_path || !alternative->wildcard) continue;
    const words_piece& last = alternative->pieces.back();
    if (last.kind != words_piece::literal) continue;
    std::string suffix;
    for (const char ch : last.text) suffix += toolkit::ascii_lower(ch);
    const bool fixed = !words.unicode() || std::none_of(suffix.begin(), suffix.end(), [](char ch) {
      return static_cast<unsigned char>(ch) >= 0x80 || ch == 'k' || ch == 's';
    });
    if (fixed) return suffix;
  }
  return std::string();
}

// True when the alternative is one ASCII letter on the name (and no filter).
bool is_one_letter(const words_alternative& alternative) {
  if (alternative.on_path || alternative.wildcard || !alternative.filter.empty()) return false;
  const std::string& text = alternative.pieces.front().text;
  return text.size() == 1 && toolkit::is_ascii_lower(toolkit::ascii_lower(text[0]));
}

bool is_one_letter(const words_query& words) {
  if (words.terms().size() != 1) return false;
  const words_alternative* alternative = sole_alternative(words.terms().front());
  return alternative != nullptr && is_one_letter(*alternative);
}

// The one positive term of a query of one term; null otherwise.
const words_term* single_positive_term(const words_query& words) {
  if (words.terms().size() != 1 || words.terms().front().negated) return nullptr;
  return &words.terms().front();
}

std::uint32_t letters_that_decide(const words_query& words) {
  const words_term* term = single_positive_term(words);
  if (term == nullptr) return 0;
  std::uint32_t letters = 0;
  for (const words_alternative& alternative : term->alternatives) {
    if (!is_one_letter(alternative)) continue;
    letters |= std::uint32_t{1} << (toolkit::ascii_lower(alternative.pieces.front().text[0]) - 'a');
  }
  return letters;
}

std::vector<std::uint32_t> kinds_of_alternatives(const words_query& words) {
  std::vector<std::uint32_t> kinds;
  const words_term* term = single_positive_term(words);
  if (term == nullptr) return kinds;
  for (const words_alternative& alternative : term->alternatives) {
    std::uint32_t each = 0;
    for (const words_piece& piece : alternative.pieces) {
      if (!alternative.on_path && piece.kind == words_piece::literal) {
        each |= kinds_of_query(piece.text);
      }
    }
    kinds.push_back(each);
  }
  return kinds;
}

bool reads_path_of(const words_query& words) {
  for (const words_term& term : words.terms()) {
    for (const words_alternative& alternative : term.alternatives) {
      if (alternative.on_path) return true;
    }
  }
  return false;
}

}  // namespace

std::vector<std::string> choose_scan_texts(const std::vector<words_term>& terms,
                                           scanned_part part) {
  std::vector<std::string> best;
  long best_cost = 0;
  for (const words_term& term : terms) {
    // One pass of the block scan looks for at most max_byte_pairs texts.
    if (term.negated || term.alternatives.size() > toolkit::max_byte_pairs) continue;
    std::vector<std::string> texts;
    long cost = 0;
    for (const words_alternative& alternative : term.alternatives) {
      if (part == scanned_part::names && alternative.on_path) break;
      std::string text = scan_text_of(alternative);
      if (text.empty()) break;
      // Several alternatives find the entries of each: the commonest counts,
      // and each one more adds a little.
      cost = std::max(cost, expected_hits(alternative, text)) + 16;
      texts.push_back(std::move(text));
    }
    if (texts.size() != term.alternatives.size()) continue;
    if (best.empty() || cost < best_cost) {
      best = std::move(texts);
      best_cost = cost;
    }
  }
  return best;
}

bool narrows(const words_query& narrower, const words_query& wider) {
  std::unordered_set<std::string> narrower_terms;
  for (const words_term& term : narrower.terms()) narrower_terms.insert(words_term_key(term));
  std::size_t changed = 0;
  for (const words_term& wide : wider.terms()) {
    if (narrower_terms.count(words_term_key(wide)) != 0) continue;
    if (++changed > most_changed_terms) return false;
    const auto& terms = narrower.terms();
    const bool implied = std::any_of(terms.begin(), terms.end(), [&](const words_term& t) {
      return literal_holds(t, wide, narrower.unicode());
    });
    if (!implied) return false;
  }
  return true;
}

words_name_plan::words_name_plan(const words_query& query)
    : scan_texts(choose_scan_texts(query.terms(), scanned_part::names)),
      kinds(kinds_of_words(query)),
      one_letter(is_one_letter(query)),
      deciding_letters(letters_that_decide(query)),
      alternative_kinds(kinds_of_alternatives(query)),
      suffix(name_suffix(query)),
      reads_path(reads_path_of(query)) {
  // `*` and the suffix alone: the suffix decides.
  const auto& terms = query.terms();
  suffix_decides = !suffix.empty() && terms.size() == 1 &&
                   terms.front().alternatives.front().filter.empty() &&
                   terms.front().alternatives.front().pieces.size() == 2 &&
                   terms.front().alternatives.front().pieces.front().kind == words_piece::any_run;
}

}  // namespace engine
