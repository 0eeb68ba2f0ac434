// What the finder leaves when the user takes a query: the query file and the
// result list, byte for byte as the searcher writes them for that query.
#ifndef FINDER_OUTPUTS_H_
#define FINDER_OUTPUTS_H_

#include <string>

#include "session.h"

namespace finder {

// Writes `query` and the platform's line end to "searchquery.txt". Returns
// false when the file could not be written.
bool write_query_file(const std::string& query);

// Writes every match of the session's search to "results.txt": after the
// UTF-8 mark for a Unicode list, each path with the platform's line end, in
// list order. Returns false when the file could not be written.
bool write_results_file(const search_session& session);

}  // namespace finder

#endif  // FINDER_OUTPUTS_H_
