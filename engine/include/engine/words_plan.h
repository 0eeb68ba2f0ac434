// What a query under the words rule (words_query.h) tells a search before
// any entry is judged: which texts a scan looks for, whether a query only
// narrows the one before it, and what every name that matches holds (its
// byte kinds, its ending), so that most names are passed over unread.
#ifndef ENGINE_WORDS_PLAN_H_
#define ENGINE_WORDS_PLAN_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/words_query.h"
#include "toolkit/ascii.h"

namespace engine {

// What a scan sees of each entry: its whole line (name and path), or its
// name alone.
enum class scanned_part { lines, names };

// The texts a scan of `part` looks for to find the entries that may match
// the terms: every entry that matches holds one of them in either case in
// that part. Empty when no positive term gives such texts: then every entry
// is a candidate. For a term that is a single literal, its text; for a
// wildcard, its longest literal piece (for file:TEXT and folder:TEXT, of the
// TEXT; a filter without text gives none); for a term of alternatives (at most
// toolkit::max_byte_pairs), one text for each. A scan of names alone takes
// no term with an alternative on the path. The term chosen is the one most
// likely to be rare.
// Example: choose_scan_texts(parse_words("report 2014"), scanned_part::lines) => {"2014"}
std::vector<std::string> choose_scan_texts(const std::vector<words_term>& terms, scanned_part part);

// True when every entry that matches `narrower` matches `wider`: each term
// of the wider query is a term of the narrower one, or a literal that one
// of its literals holds. A query that only grew is not always narrower:
// `a` to `a|b`, `!a` to `!ab` or an opened quote give more. May answer
// false for a narrower query whose terms changed in many places.
// Example: narrows(words_query("report 2014", false), words_query("repo", false)) => true
bool narrows(const words_query& narrower, const words_query& wider);

// What every name that matches a query holds, read from its terms once, for
// a search over names kept with their kinds (name_kinds.h): checks that
// pass over most names before the query judges them.
struct words_name_plan {
  explicit words_name_plan(const words_query& query);

  // True when the name [name, name_end) ends with `suffix` in either case.
  bool ends_with_suffix(const char* name, const char* name_end) const {
    const std::size_t size = suffix.size();
    if (static_cast<std::size_t>(name_end - name) < size) return false;
    const char* tail = name_end - size;
    for (std::size_t i = 0; i < size; ++i) {
      if (toolkit::ascii_lower(tail[i]) != suffix[i]) return false;
    }
    return true;
  }

  // choose_scan_texts for a scan of the names.
  std::vector<std::string> scan_texts;
  // The kinds every matching name holds: those of the literal pieces of each
  // positive term of one alternative on the name.
  std::uint32_t kinds = 0;
  // A single term, one ASCII letter on the name and no filter: the kinds of
  // a name answer alone, but for names with bytes above 0x7F.
  bool one_letter = false;
  // For a query of one positive term, the letters of its alternatives that
  // are one ASCII letter on the name, without a filter: a name that holds any of them in
  // either case matches. Zero otherwise.
  std::uint32_t deciding_letters = 0;
  // For a query of one positive term, the kinds of each of its alternatives
  // (none for one on the path): a name matches only if it holds every kind
  // of one of them. Empty otherwise.
  std::vector<std::uint32_t> alternative_kinds;
  // The lower-cased bytes every matching name ends with: the last literal of
  // a positive wildcard term on the name that ends without `*`, when a match
  // of it always takes those bytes (in a Unicode list ASCII text without k
  // or s, which the Kelvin sign and the long s fold to). Empty when there is
  // none. For `*.PDF !draft`: ".pdf".
  std::string suffix;
  // The query is `*` and the suffix, no filter: a name that ends with it
  // matches.
  bool suffix_decides = false;
  // A term compares the path.
  bool reads_path = false;
};

}  // namespace engine

#endif  // ENGINE_WORDS_PLAN_H_
