/*
 * Puts a query and the matches of a search session into two output files. The query leaves as one
 * piece; the matched paths gather in a buffer that is written out whenever the next line would not
 * fit, and what remains goes out before the list is closed. Each result also depends on closing
 * the file.
 */
#include "outputs.h"

#include <cstdio>
#include <new>

#include "engine/output.h"

namespace finder {

bool write_query_file(const std::string& query) {
  std::FILE* file = engine::open_output_file("searchquery.txt");
  if (file == nullptr) return false;
  const std::string line = query + engine::line_end;
  const bool written = engine::write_piece(file, line.data(), line.size());
  // The close comes first in the condition, so it happens even after a failed write.
  return std::fclose(file) == 0 && written;
}

bool write_results_file(const search_session& session) {
  std::FILE* file = engine::open_output_file("results.txt");
  if (file == nullptr) return false;
  engine::result_list results(file, session.unicode());
  // The paths leave in large pieces, gathered without ever growing the
  // buffer: where memory ran out (a list read up to there), in small ones.
  std::string pending;
  try {
    pending.reserve(engine::default_piece_size);
  } catch (const std::bad_alloc&) {
  }
  session.for_each_match([&](const entry& match) {
    const std::size_t line_size = match.path.size() + engine::line_end_size;
    if (!pending.empty() && pending.size() + line_size > pending.capacity()) {
      results.write(pending.data(), pending.size());
      pending.clear();
    }
    // Any gathered lines have just left, so writing this one directly keeps list order.
    if (line_size > pending.capacity()) {
      results.write(match.path.data(), match.path.size());
      results.write(engine::line_end, engine::line_end_size);
      return;
    }
    pending.append(match.path.data(), match.path.size());
    pending.append(engine::line_end, engine::line_end_size);
  });
  if (!pending.empty()) results.write(pending.data(), pending.size());
  return results.close();
}

}  // namespace finder
