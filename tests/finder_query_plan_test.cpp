// The finder's plan of one query, without threads: each way it goes through
// a chunk of the list finds the entries the plain model of the words rule
// finds, in order, on random lists and on lists where nearly every name
// holds the scanned text.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "list_chunk.h"
#include "query_plan.h"
#include "support/bytes.h"
#include "support/words_model.h"
#include "toolkit/lines.h"

namespace {

using finder::query_plan;
using testing_support::shown;

// A chunk of the list text `lines`, read and indexed as the loader does.
finder::chunk chunk_of(const std::string& lines) {
  finder::chunk read;
  read.text = finder::take_list_memory(lines.size() + 1, lines.size());
  std::memcpy(read.text.get(), lines.data(), lines.size());
  read.size = lines.size();
  finder::index_lines(read);
  return read;
}

// The entries of the chunk that the model says match.
std::vector<std::uint32_t> model_matches(const std::string& query, bool unicode,
                                         const finder::chunk& searched) {
  std::vector<std::uint32_t> found;
  for (std::uint32_t i = 0; i < searched.count(); ++i) {
    const finder::entry each = searched.entry_at(i);
    if (testing_support::model_words_match(query, unicode, std::string(each.name),
                                           std::string(each.path))) {
      found.push_back(i);
    }
  }
  return found;
}

std::vector<std::uint32_t> plan_matches(const query_plan& plan, const finder::chunk& searched) {
  const std::atomic<bool> cancelled{false};
  std::vector<std::uint32_t> found;
  plan.find_in(searched, cancelled, found);
  if (plan.empty()) {
    for (std::uint32_t i = 0; i < searched.count(); ++i) found.push_back(i);
  }
  return found;
}

toolkit::text_encoding encoding_of(bool unicode) {
  return unicode ? toolkit::text_encoding::utf8 : toolkit::text_encoding::bytes;
}

TEST(FinderQueryPlan, GoesThroughAChunkTheQuickestWayThatFindsEveryMatch) {
  const struct {
    std::string query;
    query_plan::chunk_walk walk;
  } cases[] = {
      {"", query_plan::chunk_walk::none},
      {"e", query_plan::chunk_walk::kinds_alone},
      {"pdf|d", query_plan::chunk_walk::each_judged},  // a name with a d matches
      {"*.pdf", query_plan::chunk_walk::each_judged},  // the ending first
      {"!e", query_plan::chunk_walk::each_judged},
      {"\\Users\\", query_plan::chunk_walk::each_judged},
      {"report 2014", query_plan::chunk_walk::names_scanned},
      {"pdf|docx", query_plan::chunk_walk::names_scanned},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(query_plan(row.query, toolkit::text_encoding::bytes).walk(), row.walk)
        << shown(row.query);
  }
}

TEST(FinderQueryPlan, FindsWhatTheWordsModelFindsInAChunk) {
  std::mt19937 random(3);
  const auto below = [&random](std::size_t n) { return random() % n; };
  static const char* const pieces[] = {"a", "A",  "d", "e", "k", "K",      "s",      "S",    ".",
                                       "p", "df", "1", "é", "ß", "\u212A", "\u017F", "\xFF", "x"};
  static const char* const operators[] = {" ", "!", "|", "*", "?", "\"", "\\"};
  const auto text = [&](std::size_t most, bool with_operators) {
    std::string out;
    for (std::size_t n = below(most + 1); n > 0; --n) {
      out += with_operators && below(3) == 0 ? operators[below(std::size(operators))]
                                             : pieces[below(std::size(pieces))];
    }
    return out;
  };
  for (int round = 0; round < 400; ++round) {
    const bool unicode = round % 2 == 0;
    // Some lists hold a text in nearly every name, so that the scan of the
    // names gives way to judging them one by one, and back.
    const std::string common = text(2, false);
    std::string lines;
    for (std::size_t n = below(600); n > 0; --n) {
      const std::string name = (below(4) != 0 ? common : "") + text(5, false);
      lines += name + "|C:\\" + text(3, false) + "\\" + name + "\n";
    }
    const finder::chunk searched = chunk_of(lines);
    for (int each = 0; each < 20; ++each) {
      const std::string query = below(3) == 0 ? common + text(2, true) : text(5, true);
      const query_plan plan(query, encoding_of(unicode));
      ASSERT_EQ(plan_matches(plan, searched), model_matches(query, unicode, searched))
          << shown(query) << (unicode ? " (Unicode)" : " (8-bit)") << " in " << shown(lines);
    }
  }
}

}  // namespace
