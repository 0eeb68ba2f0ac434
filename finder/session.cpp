#include "session.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>

#include "engine/folded_name_query.h"
#include "engine/line_walk.h"
#include "engine/name_query.h"
#include "engine/name_search.h"
#include "engine/thread_pool.h"
#include "engine/words_query.h"
#include "list_chunk.h"
#include "list_file.h"
#include "toolkit/ascii.h"
#include "toolkit/detail/byte_scan.h"
#include "toolkit/lines.h"

namespace finder {
namespace {

// The text of the list is held in chunks of whole lines, each searched by one
// task: small at first so that the first screen comes at once, larger later.
constexpr std::size_t first_chunk_size = std::size_t{1} << 18;
constexpr std::size_t largest_chunk_size = std::size_t{1} << 24;

// A chunk's offsets are 32-bit: a chunk never holds more bytes than this. Only
// a single line longer than it could ask for more; the list is read up to it.
constexpr std::uint64_t chunk_size_limit = std::numeric_limits<std::uint32_t>::max();

// What the count line says when the list was read only in part, or a
// search ended before the list's end.
constexpr char long_line_note[] = "A line longer than 4 GiB: the list is read up to it.";
constexpr char read_failed_note[] = "The list could not be read whole.";
constexpr char list_memory_note[] = "The list is read up to where memory ran out.";
constexpr char search_memory_note[] =
    "The search ran out of memory: the matches are those found before.";

// How many of the previous matches one narrowing task checks.
constexpr std::size_t narrowing_slice = std::size_t{1} << 16;

// Narrowing checks each previous match on its own; a scan of the names is
// quicker once more than this share of the entries are to be checked.
constexpr std::uint64_t narrowing_share = 8;

// How often a task looks whether its search was cancelled, in entries.
constexpr std::size_t cancel_check_mask = 0xfff;

// After engine::dense_hits candidates in consecutive names, the next
// `dense_run` names are checked one by one without a scan.
constexpr int dense_run = 256;

// What one task of a search found: entries of a single chunk, since a task
// either scans one chunk or checks a slice of one earlier task's matches.
struct task_result {
  const chunk* holder = nullptr;
  std::vector<std::uint32_t> found;  // indexes in holder, in list order
  // Every entry of the chunk, for the empty query: a count, not a list.
  std::uint32_t every_count = 0;
  std::atomic<bool> done{false};  // final; set only for a task run to its end

  std::size_t size() const { return found.size() + every_count; }
  std::uint32_t index_at(std::size_t i) const {
    return every_count != 0 ? static_cast<std::uint32_t>(i) : found[i];
  }
};

// Among the tasks of a search, how many form a run of finished ones from the
// first: the matches known in list order.
template <typename Results>
std::size_t finished_run(const Results& results) {
  std::size_t run = 0;
  while (run < results.size() && results[run]->done.load()) ++run;
  return run;
}

// The kinds every name that matches the query holds: those of the literal
// pieces of each positive term of one alternative on the name (whose
// characters every match holds, compared one by one under folding).
std::uint32_t kinds_of_words(const engine::words_query& words) {
  std::uint32_t kinds = 0;
  for (const engine::words_term& term : words.terms()) {
    if (term.negated || term.alternatives.size() != 1) continue;
    const engine::words_alternative& alternative = term.alternatives.front();
    if (alternative.on_path) continue;
    for (const engine::words_piece& piece : alternative.pieces) {
      if (piece.kind == engine::words_piece::literal) kinds |= kinds_of_query(piece.text);
    }
  }
  return kinds;
}

// The longest literal piece of an alternative: every name it matches holds
// it; empty when it has none.
std::string longest_literal(const engine::words_alternative& alternative) {
  std::string longest;
  for (const engine::words_piece& piece : alternative.pieces) {
    if (piece.kind == engine::words_piece::literal && piece.text.size() > longest.size()) {
      longest = piece.text;
    }
  }
  return longest;
}

// How many names a scan for `text` is likely to stop at, fewest lowest: by
// its two least common bytes, less for each byte more (up to eight).
long expected_stops(const std::string& text) {
  const auto commonness = [&text](std::size_t i) {
    return engine::byte_commonness(toolkit::ascii_upper(text[i]));
  };
  const auto rare = engine::two_least_common(text.size(), commonness);
  return commonness(rare.first) * 64L + commonness(rare.second) -
         8L * static_cast<long>(std::min<std::size_t>(text.size(), 8));
}

// The texts a scan of the packed names looks for: one for each alternative
// of the positive term on the name most likely to be rare, so that every
// matching name holds one of them. Empty when no term gives such texts (a
// term on the path, or a wildcard without literal text): then every entry
// is judged.
std::vector<std::string> name_scan_texts(const engine::words_query& words) {
  std::vector<std::string> best;
  long best_cost = 0;
  for (const engine::words_term& term : words.terms()) {
    if (term.negated || term.alternatives.size() > toolkit::max_byte_pairs) continue;
    std::vector<std::string> texts;
    long cost = 0;
    for (const engine::words_alternative& alternative : term.alternatives) {
      std::string text = longest_literal(alternative);
      if (alternative.on_path || text.empty()) break;
      cost = std::max(cost, expected_stops(text)) + 16;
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
bool literal_holds(const engine::words_term& narrower, const engine::words_term& wider,
                   bool unicode) {
  const auto single_literal = [](const engine::words_term& term) {
    return !term.negated && term.alternatives.size() == 1 && !term.alternatives.front().wildcard;
  };
  if (!single_literal(narrower) || !single_literal(wider)) return false;
  const engine::words_alternative& in = narrower.alternatives.front();
  const engine::words_alternative& of = wider.alternatives.front();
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

// True when every entry that matches `narrower` matches `wider`: each term
// of the wider query is a term of the narrower one, or a literal that one
// of its literals holds. A query that only grew is not always narrower:
// `a` to `a|b`, `!a` to `!ab` or an opened quote give more. May answer
// false for a narrower query whose terms changed in many places.
bool narrows(const engine::words_query& narrower, const engine::words_query& wider) {
  std::unordered_set<std::string> narrower_terms;
  for (const engine::words_term& term : narrower.terms()) {
    narrower_terms.insert(engine::words_term_key(term));
  }
  std::size_t changed = 0;
  for (const engine::words_term& wide : wider.terms()) {
    if (narrower_terms.count(engine::words_term_key(wide)) != 0) continue;
    if (++changed > most_changed_terms) return false;
    const auto& terms = narrower.terms();
    const bool implied = std::any_of(terms.begin(), terms.end(), [&](const engine::words_term& t) {
      return literal_holds(t, wide, narrower.unicode());
    });
    if (!implied) return false;
  }
  return true;
}

// The lower-cased bytes every matching name ends with: the last literal of
// a positive wildcard term on the name that ends without `*`, when a match
// of it always takes those bytes (in a Unicode list ASCII text without k or
// s, which the Kelvin sign and the long s fold to). Empty when there is none.
// Example: name_suffix(words_query("*.PDF !draft", false)) => ".pdf"
std::string name_suffix(const engine::words_query& words) {
  for (const engine::words_term& term : words.terms()) {
    if (term.negated || term.alternatives.size() != 1) continue;
    const engine::words_alternative& alternative = term.alternatives.front();
    if (alternative.on_path || !alternative.wildcard) continue;
    const engine::words_piece& last = alternative.pieces.back();
    if (last.kind != engine::words_piece::literal) continue;
    std::string suffix;
    for (const char ch : last.text) suffix += toolkit::ascii_lower(ch);
    const bool fixed = !words.unicode() || std::none_of(suffix.begin(), suffix.end(), [](char ch) {
      return static_cast<unsigned char>(ch) >= 0x80 || ch == 'k' || ch == 's';
    });
    if (fixed) return suffix;
  }
  return std::string();
}

// A single term, one ASCII letter on the name: the kinds of a name answer
// alone, but for names with bytes above 0x7F.
bool is_one_letter(const engine::words_query& words) {
  if (words.terms().size() != 1) return false;
  const engine::words_term& term = words.terms().front();
  if (term.negated || term.alternatives.size() != 1) return false;
  const engine::words_alternative& alternative = term.alternatives.front();
  if (alternative.on_path || alternative.wildcard) return false;
  const std::string& text = alternative.pieces.front().text;
  return text.size() == 1 && toolkit::is_ascii_lower(toolkit::ascii_lower(text[0]));
}

// For a query of one positive term, the letters of its alternatives that
// are one ASCII letter on the name: a name that holds any of them in either
// case matches. Zero otherwise.
// Example: letters_that_decide(words_query("pdf|d", false)) => 1 << ('d' - 'a')
std::uint32_t letters_that_decide(const engine::words_query& words) {
  if (words.terms().size() != 1 || words.terms().front().negated) return 0;
  std::uint32_t letters = 0;
  for (const engine::words_alternative& alternative : words.terms().front().alternatives) {
    if (alternative.on_path || alternative.wildcard) continue;
    const char lower = toolkit::ascii_lower(alternative.pieces.front().text[0]);
    if (alternative.pieces.front().text.size() == 1 && toolkit::is_ascii_lower(lower)) {
      letters |= std::uint32_t{1} << (lower - 'a');
    }
  }
  return letters;
}

// For a query of one positive term, the kinds of each of its alternatives
// (those of its literal pieces, none for one on the path): a name matches
// only if it holds every kind of one of them. Empty otherwise.
std::vector<std::uint32_t> kinds_of_alternatives(const engine::words_query& words) {
  std::vector<std::uint32_t> kinds;
  if (words.terms().size() != 1 || words.terms().front().negated) return kinds;
  for (const engine::words_alternative& alternative : words.terms().front().alternatives) {
    std::uint32_t each = 0;
    for (const engine::words_piece& piece : alternative.pieces) {
      if (!alternative.on_path && piece.kind == engine::words_piece::literal) {
        each |= kinds_of_query(piece.text);
      }
    }
    kinds.push_back(each);
  }
  return kinds;
}

// One query's search. Tasks are numbered in list order: first those that
// check the matches of a previous search (`slices`), then one per chunk from
// `first_chunk` on, as the chunks are read.
struct job {
  job(const std::string& text, toolkit::text_encoding encoding)
      : query(text),
        words(text, toolkit::is_unicode(encoding)),
        kinds(kinds_of_words(words)),
        one_letter(is_one_letter(words)),
        suffix(name_suffix(words)),
        deciding_letters(letters_that_decide(words)),
        alternative_kinds(kinds_of_alternatives(words)) {
    // `*` and the suffix alone: the suffix decides.
    const auto& terms = words.terms();
    suffix_decides =
        !suffix.empty() && terms.size() == 1 &&
        terms.front().alternatives.front().pieces.size() == 2 &&
        terms.front().alternatives.front().pieces.front().kind == engine::words_piece::any_run;
    for (const engine::words_term& term : words.terms()) {
      for (const engine::words_alternative& alternative : term.alternatives) {
        reads_path = reads_path || alternative.on_path;
      }
    }
    // Each scan text by the searcher's rule for this list and text, which
    // finds a text exactly where the words rule's literal does.
    for (const std::string& scan_text : name_scan_texts(words)) {
      if (engine::uses_folding(encoding, scan_text)) {
        folded_texts.push_back(std::make_unique<engine::folded_name_query>(scan_text));
      } else {
        ascii_texts.push_back(std::make_unique<engine::name_query>(scan_text));
      }
    }
  }

  struct slice {
    std::size_t task;  // of the base
    std::size_t begin, end;
  };

  std::size_t narrowing() const { return slices.size(); }
  bool empty() const { return words.terms().empty(); }
  bool scans_names() const { return !ascii_texts.empty() || !folded_texts.empty(); }

  // True when the entry numbered `index` in `holder` matches the query.
  bool accepts(const chunk& holder, std::uint32_t index) const {
    const std::uint32_t name_kinds = holder.kinds[index];
    if ((name_kinds & kinds) != kinds) return false;
    if ((name_kinds & deciding_letters) != 0 && name_kinds != every_kind) return true;
    if (!alternative_kinds.empty() &&
        std::none_of(alternative_kinds.begin(), alternative_kinds.end(),
                     [name_kinds](std::uint32_t each) { return (name_kinds & each) == each; })) {
      return false;
    }
    const char* name_end;
    const char* name = holder.name_of(index, &name_end);
    if (!ends_with_suffix(name, name_end)) return false;
    if (suffix_decides) return true;
    if (!reads_path) return words.matches(name, name_end, name_end, name_end);
    const entry whole = holder.entry_at(index);
    const char* path = whole.path.data();
    return words.matches(name, name_end, path, path + whole.path.size());
  }

  // True when the name [name, name_end) ends with the suffix in either case.
  bool ends_with_suffix(const char* name, const char* name_end) const {
    const std::size_t size = suffix.size();
    if (static_cast<std::size_t>(name_end - name) < size) return false;
    const char* tail = name_end - size;
    for (std::size_t i = 0; i < size; ++i) {
      if (toolkit::ascii_lower(tail[i]) != suffix[i]) return false;
    }
    return true;
  }

  // Where the query matched an entry that matches it: the same judgement,
  // its places kept.
  std::vector<match_span> spans_in(const entry& shown) const {
    std::vector<match_span> spans;
    if (empty()) return spans;
    const char* name = shown.name.data();
    const char* path = shown.path.data();
    std::vector<engine::words_span> name_spans, path_spans;
    words.matched_spans(name, name + shown.name.size(), path, path + shown.path.size(), &name_spans,
                        &path_spans);
    const auto add = [&spans](entry_part part, const char* base,
                              const std::vector<engine::words_span>& found) {
      for (const engine::words_span& span : found) {
        if (span.begin == span.end) continue;
        spans.push_back({part, static_cast<std::size_t>(span.begin - base),
                         static_cast<std::size_t>(span.end - base)});
      }
    };
    add(entry_part::name, name, name_spans);
    add(entry_part::path, path, path_spans);
    return spans;
  }

  // The places in names [names, names_end) (each ending with an LF) where
  // one of the scan texts may be, in order: the names before a candidate
  // hold none of them.
  class candidates {
   public:
    candidates(const job& searched, const char* names_end) : end_(names_end) {
      for (const auto& text : searched.ascii_texts) sources_.push_back({text.get(), {}});
      for (const auto& text : searched.folded_texts) {
        sources_.push_back({nullptr, {}});
        sources_.back().folded.emplace(*text, names_end);
      }
    }
    // The first candidate from the name that starts at `from` on; null when
    // no name from there on holds a scan text. `from` never goes back.
    const char* next(const char* from) {
      const char* first = nullptr;
      for (source& each : sources_) {
        if (!each.exhausted && (each.at == nullptr || each.at < from)) {
          each.at = each.ascii != nullptr ? each.ascii->next_candidate(from, end_)
                                          : each.folded->next(from);
          each.exhausted = each.at == nullptr;
        }
        if (each.at != nullptr && (first == nullptr || each.at < first)) first = each.at;
      }
      return first;
    }

   private:
    struct source {
      const engine::name_query* ascii;
      std::optional<engine::folded_name_query::block_candidates> folded;
      const char* at = nullptr;  // its last candidate, kept until the names pass it
      bool exhausted = false;
    };
    const char* end_;
    std::vector<source> sources_;
  };

  bool cancelled_now() const { return cancelled.load(std::memory_order_relaxed); }

  std::string query;
  engine::words_query words;
  std::uint32_t kinds;      // what every name that matches holds
  bool one_letter = false;  // one ASCII letter: the kinds decide alone
  bool reads_path = false;  // a term compares the path
  // What every matching name ends with: checked first, and where it is
  // known every entry is judged, which is quicker than a scan that stops at
  // nearly every name (`*.` while `*.pdf` is typed).
  std::string suffix;
  bool suffix_decides = false;                   // the query is `*` and the suffix
  std::uint32_t deciding_letters;                // a name with one of these letters matches
  std::vector<std::uint32_t> alternative_kinds;  // a name holds those of one, or no match
  // The scan texts, by the rule the searcher takes for each.
  std::vector<std::unique_ptr<engine::name_query>> ascii_texts;
  std::vector<std::unique_ptr<engine::folded_name_query>> folded_texts;
  std::shared_ptr<job> base;  // whose matches the slices hold
  std::vector<slice> slices;
  std::size_t first_chunk = 0;
  std::atomic<bool> cancelled{false};
  std::atomic<bool> out_of_memory{false};  // a task could not get memory: no more are taken
  std::atomic<std::size_t> next_task{0};
  mutable std::mutex results_mutex;
  std::vector<std::unique_ptr<task_result>> results;
  unsigned active_workers = 0;  // under the session's jobs_mutex
};

// The ways one task answers, each into `result`.

// Checks the matches of a slice of the base's task: the query grew.
void narrow_slice(const job& current, const job::slice& slice, task_result& result) {
  const task_result& previous = *current.base->results[slice.task];
  const chunk& holder = *previous.holder;
  result.holder = &holder;
  for (std::size_t i = slice.begin; i < slice.end; ++i) {
    if ((i & cancel_check_mask) == 0 && current.cancelled_now()) return;
    const std::uint32_t index = previous.index_at(i);
    if (current.accepts(holder, index)) result.found.push_back(index);
  }
}

// A one-letter query: the kinds of each name answer alone, but for names
// with bytes above 0x7F, which hold every kind: those are compared.
void scan_kinds(const job& current, const chunk& scanned, task_result& result) {
  const auto count = static_cast<std::uint32_t>(scanned.count());
  result.found.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t kinds = scanned.kinds[i];
    if ((kinds & current.kinds) == 0) continue;
    if (kinds == every_kind && !current.accepts(scanned, i)) continue;
    result.found.push_back(i);
  }
}

// Any other query: the names are scanned for candidates, and the name that
// holds one is compared; where nearly every name holds one, the scan only
// adds work and the next names are compared one by one.
void scan_names(const job& current, const chunk& scanned, task_result& result) {
  const auto count = static_cast<std::uint32_t>(scanned.count());
  const char* names = scanned.names.get();
  const char* names_end = names + scanned.names_size;
  const std::vector<std::uint32_t>& name_starts = scanned.name_starts;
  // Room for every entry: pages that are not written never take memory,
  // and a dense answer is never copied as it grows.
  result.found.reserve(count);
  std::uint32_t index = 0;  // the next name to look at
  int consecutive_hits = 0;
  job::candidates candidates(current, names_end);
  const auto check_name = [&] {
    if (current.accepts(scanned, index)) result.found.push_back(index);
    ++index;
  };
  while (index < count && !current.cancelled_now()) {
    if (consecutive_hits == engine::dense_hits) {
      for (int i = 0; i < dense_run && index < count; ++i) check_name();
      consecutive_hits = 0;
      continue;
    }
    const char* candidate = candidates.next(names + name_starts[index]);
    if (candidate == nullptr) break;
    // The name that holds the candidate: the last that starts at or before it.
    const auto offset = static_cast<std::uint32_t>(candidate - names);
    const auto holder = static_cast<std::uint32_t>(
        std::upper_bound(name_starts.begin() + index, name_starts.end(), offset) -
        name_starts.begin() - 1);
    consecutive_hits = holder == index ? consecutive_hits + 1 : 0;
    index = holder;
    check_name();
  }
}

// Every entry judged: for a query without a name term to scan for, and for
// those whose cheap checks (a name's ending, its letters) come before a scan
// that would stop at nearly every name.
void judge_each(const job& current, const chunk& scanned, task_result& result) {
  const auto count = static_cast<std::uint32_t>(scanned.count());
  result.found.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    if ((i & cancel_check_mask) == 0 && current.cancelled_now()) return;
    if (current.accepts(scanned, i)) result.found.push_back(i);
  }
}

void scan_chunk(const job& current, const chunk& scanned, task_result& result) {
  result.holder = &scanned;
  if (current.empty()) {
    result.every_count = static_cast<std::uint32_t>(scanned.count());
  } else if (current.one_letter) {
    scan_kinds(current, scanned, result);
  } else if (!current.scans_names() || !current.suffix.empty() || current.deciding_letters != 0) {
    judge_each(current, scanned, result);
  } else {
    scan_names(current, scanned, result);
  }
}

}  // namespace

struct search_session::impl {
  impl(unsigned workers, const engine::thread_starter& start, list_read read)
      : pool(workers, start), read_bytes(std::move(read)) {}

  // Hands `task` to the pool; where there is no memory to queue it, runs it
  // at once, as a pool without threads does. Tasks catch std::bad_alloc.
  template <typename Task>
  void hand_over(const Task& task) {
    try {
      pool.submit(task);
    } catch (const std::bad_alloc&) {
      task();
    }
  }

  // --- the list ---
  bool start_loading();
  void read_list(list_text_reader& reader);
  const char* read_chunks_of(list_text_reader& reader);
  void index_chunk(std::size_t number);
  void publish_indexed();
  void give_back_unpublished();
  void note_stopped_reading(const char* why);
  void stop_reading(const char* why);
  void drop_list();

  const chunk* chunk_at(std::size_t index) const {
    std::lock_guard<std::mutex> lock(chunks_mutex);
    return chunks[index].get();
  }

  // --- the searches ---
  void start_workers(const std::shared_ptr<job>& searching);
  void run_worker(job& current);
  task_result* result_of(job& current, std::size_t task);
  void run_task(job& current, std::size_t task, task_result& result);
  bool claim_task(job& current, std::size_t* task);
  void stop(job& current);
  bool is_complete(const job& current) const;
  bool has_ended(const job& current) const;
  void tell_progress();

  engine::thread_pool pool;
  list_read read_bytes;
  std::string path;
  file_stamp stamp;  // of the file when it was opened
  toolkit::text_encoding encoding = toolkit::text_encoding::bytes;

  // A chunk read, waiting for its index to be published.
  struct read_chunk {
    std::unique_ptr<chunk> held;  // null once published or given up
    bool indexed = false;         // or given up for want of memory
  };

  // The chunks read, in list order, as the loader reads and the pool indexes
  // them; those indexed are published to `chunks` in order, up to the first
  // that memory ran out for.
  std::mutex reading_mutex;
  std::vector<read_chunk> read_chunks;
  std::size_t next_to_publish = 0;
  std::size_t publish_limit = SIZE_MAX;  // the first chunk memory ran out for
  bool reading_done = false;
  std::uint64_t entries_published = 0;

  mutable std::mutex chunks_mutex;
  std::vector<std::unique_ptr<chunk>> chunks;
  std::atomic<std::size_t> published{0};
  std::atomic<std::uint64_t> entries{0};
  std::atomic<std::uint64_t> bytes_read{0};
  std::atomic<bool> loaded{false};
  std::atomic<bool> closing{false};
  const char* stopped_reading = nullptr;  // one of the notes, under chunks_mutex

  // Jobs: current is set by the session's caller; workers and the loader
  // read it under jobs_mutex.
  mutable std::mutex jobs_mutex;
  std::condition_variable workers_done;
  std::shared_ptr<job> current;
  std::shared_ptr<job> previous;  // the last search that can be narrowed

  // Progress, for wait().
  std::mutex progress_mutex;
  std::condition_variable progressed;
};

bool search_session::impl::start_loading() {
  stamp = stamp_of(path);
  std::FILE* file = toolkit::open_list_file(path.c_str());
  if (file == nullptr) {
    // An empty list, until the file is there again and read.
    {
      std::lock_guard<std::mutex> lock(chunks_mutex);
      stopped_reading = "The list could not be opened.";
    }
    loaded = true;
    tell_progress();
    return false;
  }
  auto reader = std::make_shared<list_text_reader>(file, read_bytes);
  encoding = reader->encoding();
  hand_over([this, reader] { read_list(*reader); });
  return true;
}

// The list is read up to where memory ran out, as far as it was indexed.
void search_session::impl::read_list(list_text_reader& reader) {
  const char* why;
  try {
    why = read_chunks_of(reader);
  } catch (const std::bad_alloc&) {
    why = list_memory_note;
  }
  stop_reading(why);
}

// Reads the list into chunks, each handed to the pool to be indexed. Returns
// why it stopped before the list's end; null when it did not.
const char* search_session::impl::read_chunks_of(list_text_reader& reader) {
  std::size_t chunk_size = first_chunk_size;
  std::vector<char> carried;    // the start of a line the last chunk did not end
  std::uint64_t file_read = 0;  // bytes the reader gave, to tell what is left
  for (std::size_t number = 0; !closing; ++number) {
    auto filling = std::make_unique<chunk>();
    std::size_t capacity = std::max(chunk_size, 2 * carried.size());
    const std::uint64_t left = stamp.size > file_read ? stamp.size - file_read : 0;
    filling->text = take_list_memory(
        capacity,
        carried.size() + static_cast<std::size_t>(std::min<std::uint64_t>(left, capacity)));
    if (!carried.empty()) std::memcpy(filling->text.get(), carried.data(), carried.size());
    std::size_t size = carried.size();
    bool at_end = false;
    const char* last_feed = nullptr;
    for (;;) {
      const std::size_t got = reader.read(filling->text.get() + size, capacity - size);
      file_read += got;
      at_end = got < capacity - size;
      last_feed = toolkit::find_last_byte(filling->text.get() + size,
                                          filling->text.get() + size + got, '\n');
      size += got;
      if (last_feed != nullptr || at_end) break;
      // One line fills the chunk: it grows until the line ends.
      if (capacity >= chunk_size_limit) return long_line_note;
      const std::size_t grown = static_cast<std::size_t>(
          std::min<std::uint64_t>(2 * std::uint64_t{capacity}, chunk_size_limit));
      list_memory larger = take_list_memory(grown, grown);
      std::memcpy(larger.get(), filling->text.get(), size);
      filling->text = std::move(larger);
      capacity = grown;
    }
    const std::size_t lines_size =
        last_feed != nullptr ? static_cast<std::size_t>(last_feed + 1 - filling->text.get()) : 0;
    // At the end, a last line without its line feed is the list's own only
    // while the file is as it was opened and read whole: a list cut shorter
    // as it was read (the arranger empties and refills it in place), or a
    // read that failed, may end inside a line.
    const bool cut_line =
        at_end && lines_size < size && (reader.failed() || !(stamp_of(path) == stamp));
    const std::size_t text_size = at_end && !cut_line ? size : lines_size;
    carried.assign(filling->text.get() + text_size, filling->text.get() + size);
    if (text_size == 0) break;
    filling->size = text_size;
    {
      std::lock_guard<std::mutex> lock(reading_mutex);
      if (publish_limit != SIZE_MAX) return list_memory_note;  // an index ran out of it
      read_chunks.push_back({std::move(filling), false});
    }
    hand_over([this, number] { index_chunk(number); });
    if (at_end) break;
    chunk_size = std::min(chunk_size * 2, largest_chunk_size);
  }
  return reader.failed() ? read_failed_note : nullptr;
}

void search_session::impl::index_chunk(std::size_t number) {
  chunk* filling;
  {
    std::lock_guard<std::mutex> lock(reading_mutex);
    filling = number < publish_limit ? read_chunks[number].held.get() : nullptr;
  }
  bool memory_ran_out = false;
  if (filling != nullptr && !closing) {
    try {
      index_lines(*filling);
    } catch (const std::bad_alloc&) {
      memory_ran_out = true;
    }
  }
  {
    std::lock_guard<std::mutex> lock(reading_mutex);
    read_chunks[number].indexed = true;
    if (memory_ran_out) publish_limit = std::min(publish_limit, number);
  }
  if (memory_ran_out) note_stopped_reading(list_memory_note);
  publish_indexed();
}

// Publishes, in list order, the chunks indexed so far; then the loading is
// over once the loader has read the last, or memory ran out for one.
void search_session::impl::publish_indexed() {
  bool grew = false;
  bool finished = false;
  bool memory_ran_out = false;
  {
    std::lock_guard<std::mutex> reading(reading_mutex);
    while (next_to_publish < std::min(read_chunks.size(), publish_limit) &&
           read_chunks[next_to_publish].indexed) {
      chunk& done = *read_chunks[next_to_publish].held;
      done.first_entry = entries_published;
      {
        std::lock_guard<std::mutex> lock(chunks_mutex);
        try {
          chunks.push_back(std::move(read_chunks[next_to_publish].held));
        } catch (const std::bad_alloc&) {
          publish_limit = next_to_publish;  // the chunk stays where it was, unpublished
          memory_ran_out = true;
          break;
        }
        published = chunks.size();
        entries += done.count();
        bytes_read += done.size;
      }
      entries_published += done.count();
      ++next_to_publish;
      grew = true;
    }
    if (publish_limit != SIZE_MAX) give_back_unpublished();
    if (reading_done && next_to_publish == std::min(read_chunks.size(), publish_limit) && !loaded) {
      loaded = true;
      finished = true;
    }
  }
  if (memory_ran_out) note_stopped_reading(list_memory_note);
  if (grew || finished) {
    std::shared_ptr<job> searching;
    {
      std::lock_guard<std::mutex> lock(jobs_mutex);
      searching = current;
    }
    if (searching && grew) start_workers(searching);
    tell_progress();
  }
}

// The memory of the chunks past the publish limit that no index task holds:
// they are never published. Under reading_mutex.
void search_session::impl::give_back_unpublished() {
  for (std::size_t number = publish_limit; number < read_chunks.size(); ++number) {
    if (read_chunks[number].indexed) read_chunks[number].held.reset();
  }
}

// Keeps the first reason the list was read only in part.
void search_session::impl::note_stopped_reading(const char* why) {
  std::lock_guard<std::mutex> lock(chunks_mutex);
  if (stopped_reading == nullptr) stopped_reading = why;
}

void search_session::impl::stop_reading(const char* why) {
  if (why != nullptr) note_stopped_reading(why);
  {
    std::lock_guard<std::mutex> lock(reading_mutex);
    reading_done = true;
  }
  publish_indexed();
}

void search_session::impl::drop_list() {
  closing = true;
  if (current) stop(*current);
  pool.wait_idle();
  {
    std::lock_guard<std::mutex> lock(jobs_mutex);
    current.reset();
  }
  previous.reset();
  read_chunks.clear();
  next_to_publish = 0;
  publish_limit = SIZE_MAX;
  reading_done = false;
  entries_published = 0;
  {
    std::lock_guard<std::mutex> lock(chunks_mutex);
    chunks.clear();
    stopped_reading = nullptr;
  }
  published = 0;
  entries = 0;
  bytes_read = 0;
  loaded = false;
  closing = false;
}

void search_session::impl::tell_progress() {
  { std::lock_guard<std::mutex> lock(progress_mutex); }
  progressed.notify_all();
}

// Hands the job to every thread of the pool (one at the least); a worker that
// finds no task ready returns, and the next chunk published starts it again.
void search_session::impl::start_workers(const std::shared_ptr<job>& searching) {
  const unsigned count = std::max(1u, pool.threads());
  for (unsigned i = 0; i < count; ++i) {
    {
      std::lock_guard<std::mutex> lock(jobs_mutex);
      if (searching->cancelled) return;
      ++searching->active_workers;
    }
    hand_over([this, searching] {
      run_worker(*searching);
      {
        std::lock_guard<std::mutex> lock(jobs_mutex);
        --searching->active_workers;
      }
      workers_done.notify_all();
      if (searching->out_of_memory) tell_progress();  // wait() waits for its last worker
    });
  }
}

// Takes the next task of the job when it can run now: a narrowing task, or a
// chunk that is published. False when there is none yet (or none at all).
bool search_session::impl::claim_task(job& current, std::size_t* task) {
  std::size_t next = current.next_task.load();
  for (;;) {
    if (current.cancelled || current.out_of_memory) return false;
    if (next >= current.narrowing() &&
        current.first_chunk + (next - current.narrowing()) >= published.load()) {
      return false;
    }
    if (current.next_task.compare_exchange_weak(next, next + 1)) {
      *task = next;
      return true;
    }
  }
}

void search_session::impl::run_worker(job& current) {
  std::size_t task;
  while (claim_task(current, &task)) {
    task_result* result = nullptr;
    try {
      result = result_of(current, task);
      run_task(current, task, *result);
    } catch (const std::bad_alloc&) {
      // The search ends at this task: the matches of those before it stand.
      if (result != nullptr) std::vector<std::uint32_t>().swap(result->found);
      current.out_of_memory = true;
      tell_progress();
      return;
    }
    if (current.cancelled) return;  // a cut-short answer is never taken as one
    result->done.store(true);
    tell_progress();
  }
}

// The result of the job's task numbered `task`, made with those before it.
task_result* search_session::impl::result_of(job& current, std::size_t task) {
  std::lock_guard<std::mutex> lock(current.results_mutex);
  while (current.results.size() <= task) {
    current.results.push_back(std::make_unique<task_result>());
  }
  return current.results[task].get();
}

void search_session::impl::run_task(job& current, std::size_t task, task_result& result) {
  if (task < current.narrowing()) {
    narrow_slice(current, current.slices[task], result);
  } else {
    scan_chunk(current, *chunk_at(current.first_chunk + (task - current.narrowing())), result);
  }
}

void search_session::impl::stop(job& current) {
  std::unique_lock<std::mutex> lock(jobs_mutex);
  current.cancelled = true;
  workers_done.wait(lock, [&] { return current.active_workers == 0; });
}

bool search_session::impl::is_complete(const job& current) const {
  if (!loaded) return false;
  const std::size_t tasks = current.narrowing() + (published - current.first_chunk);
  std::lock_guard<std::mutex> lock(current.results_mutex);
  return current.results.size() >= tasks && finished_run(current.results) >= tasks;
}

// The search has its answer: every match, or, once the list is read and no
// worker adds to them, those found before it ran out of memory.
bool search_session::impl::has_ended(const job& current) const {
  if (is_complete(current)) return true;
  if (!loaded || !current.out_of_memory) return false;
  std::lock_guard<std::mutex> lock(jobs_mutex);
  return current.active_workers == 0;
}

// One thread more than the searching ones: the reader of the list, which
// keeps one while it reads, waiting on the disk or copying in the kernel.
search_session::search_session(unsigned workers, engine::thread_starter start, list_read read)
    : impl_(std::make_unique<impl>(
          (workers != 0 ? workers : std::max(1u, std::thread::hardware_concurrency())) + 1, start,
          std::move(read))) {}

search_session::~search_session() { impl_->drop_list(); }

bool search_session::load(const char* path) {
  impl_->path = path;
  // The empty query's search waits for the first chunk.
  search(std::string());
  return impl_->start_loading();
}

bool search_session::reload() {
  impl_->drop_list();
  search(std::string());
  return impl_->start_loading();
}

bool search_session::list_changed() const { return !(stamp_of(impl_->path) == impl_->stamp); }

bool search_session::unicode() const { return toolkit::is_unicode(impl_->encoding); }

unsigned search_session::threads() const { return impl_->pool.threads(); }

void search_session::search(const std::string& query) {
  impl& self = *impl_;
  if (self.current) {
    job& stopped = *self.current;
    self.stop(stopped);
    const std::size_t run = finished_run(stopped.results);
    if (run >= stopped.narrowing() && run > 0) {
      stopped.base.reset();
      self.previous = self.current;
    }
  }
  auto next = std::make_shared<job>(query, self.encoding);
  if (self.previous && narrows(next->words, self.previous->words)) {
    // Every match of the query is a match of the previous one: check only
    // those, in the chunks the previous search finished.
    const job& base = *self.previous;
    const std::size_t run = finished_run(base.results);
    const std::size_t covered = base.first_chunk + (run - base.narrowing());
    std::uint64_t base_found = 0;
    for (std::size_t t = 0; t < run; ++t) base_found += base.results[t]->size();
    const chunk* last = covered > 0 ? self.chunk_at(covered - 1) : nullptr;
    const std::uint64_t covered_entries = last != nullptr ? last->first_entry + last->count() : 0;
    if (covered > 0 && base_found * narrowing_share <= covered_entries) {
      for (std::size_t t = 0; t < run; ++t) {
        const std::size_t found = base.results[t]->size();
        for (std::size_t at = 0; at < found; at += narrowing_slice) {
          next->slices.push_back({t, at, std::min(found, at + narrowing_slice)});
        }
      }
      next->base = self.previous;
      next->first_chunk = covered;
    }
  }
  {
    std::lock_guard<std::mutex> lock(self.jobs_mutex);
    self.current = next;
  }
  self.start_workers(next);
}

session_status search_session::status() const {
  const impl& self = *impl_;
  session_status now;
  now.loaded = self.loaded;
  now.entries = self.entries;
  now.bytes_read = self.bytes_read;
  {
    std::lock_guard<std::mutex> lock(self.chunks_mutex);
    if (self.stopped_reading != nullptr) now.stopped_reading = self.stopped_reading;
  }
  if (!self.current) return now;
  now.complete = self.is_complete(*self.current);
  if (self.current->out_of_memory) now.stopped_searching = search_memory_note;
  std::lock_guard<std::mutex> lock(self.current->results_mutex);
  const std::size_t run = finished_run(self.current->results);
  for (std::size_t t = 0; t < run; ++t) now.found += self.current->results[t]->size();
  return now;
}

std::vector<entry> search_session::matches(std::uint64_t first, std::size_t count) const {
  std::vector<entry> shown;
  const std::shared_ptr<job>& current = impl_->current;
  if (!current) return shown;
  std::lock_guard<std::mutex> lock(current->results_mutex);
  const std::size_t run = finished_run(current->results);
  std::uint64_t skip = first;
  for (std::size_t t = 0; t < run && shown.size() < count; ++t) {
    const task_result& found = *current->results[t];
    if (skip >= found.size()) {
      skip -= found.size();
      continue;
    }
    const std::size_t take =
        std::min(found.size() - static_cast<std::size_t>(skip), count - shown.size());
    for (std::size_t i = static_cast<std::size_t>(skip); i < skip + take; ++i) {
      entry match = found.holder->entry_at(found.index_at(i));
      match.spans = current->spans_in(match);
      shown.push_back(std::move(match));
    }
    skip = 0;
  }
  return shown;
}

void search_session::wait() {
  impl& self = *impl_;
  std::unique_lock<std::mutex> lock(self.progress_mutex);
  self.progressed.wait(lock, [&] { return !self.current || self.has_ended(*self.current); });
}

void search_session::for_each_match(const std::function<void(const entry&)>& take) const {
  const std::shared_ptr<job>& current = impl_->current;
  if (!current) return;
  std::lock_guard<std::mutex> lock(current->results_mutex);
  const std::size_t run = finished_run(current->results);
  for (std::size_t t = 0; t < run; ++t) {
    const task_result& result = *current->results[t];
    for (std::size_t i = 0; i < result.size(); ++i) {
      take(result.holder->entry_at(result.index_at(i)));
    }
  }
}

}  // namespace finder
