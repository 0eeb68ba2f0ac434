#include "outputs.h"

#include <cstdio>

#include "toolkit/detail/output.h"

namespace finder {

bool write_query_file(const std::string& query) {
  std::FILE* file = toolkit::open_output_file("searchquery.txt");
  if (file == nullptr) return false;
  const std::string line = query + toolkit::line_end;
  const bool written = toolkit::write_piece(file, line.data(), line.size());
  return std::fclose(file) == 0 && written;
}

bool write_results_file(const search_session& session) {
  std::FILE* file = toolkit::open_output_file("results.txt");
  if (file == nullptr) return false;
  std::string pending;
  bool written = true;
  if (session.unicode()) pending = toolkit::utf8_mark;
  session.for_each_match([&](const entry& match) {
    pending.append(match.path.data(), match.path.size());
    pending.append(toolkit::line_end, toolkit::line_end_size);
    if (pending.size() >= toolkit::default_piece_size) {
      written = toolkit::write_piece(file, pending.data(), pending.size()) && written;
      pending.clear();
    }
  });
  if (!pending.empty())
    written = toolkit::write_piece(file, pending.data(), pending.size()) && written;
  return std::fclose(file) == 0 && written;
}

}  // namespace finder
