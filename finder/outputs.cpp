#include "outputs.h"

#include <cstdio>

#include "engine/output.h"

namespace finder {

bool write_query_file(const std::string& query) {
  std::FILE* file = engine::open_output_file("searchquery.txt");
  if (file == nullptr) return false;
  const std::string line = query + engine::line_end;
  const bool written = engine::write_piece(file, line.data(), line.size());
  return std::fclose(file) == 0 && written;
}

bool write_results_file(const search_session& session) {
  std::FILE* file = engine::open_output_file("results.txt");
  if (file == nullptr) return false;
  engine::result_list results(file, session.unicode());
  std::string pending;
  session.for_each_match([&](const entry& match) {
    pending.append(match.path.data(), match.path.size());
    pending.append(engine::line_end, engine::line_end_size);
    if (pending.size() >= engine::default_piece_size) {
      results.write(pending.data(), pending.size());
      pending.clear();
    }
  });
  if (!pending.empty()) results.write(pending.data(), pending.size());
  return results.close();
}

}  // namespace finder
