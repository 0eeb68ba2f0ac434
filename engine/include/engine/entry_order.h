// The orders the programs can show entries in: the list's own, by name, by
// size (biggest first) or by date (newest first), each also reversed.
#ifndef ENGINE_ENTRY_ORDER_H_
#define ENGINE_ENTRY_ORDER_H_

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/entry_details.h"

namespace engine {

enum class order_by { list, name, size, date };

struct entry_order {
  order_by by = order_by::list;
  bool reversed = false;
};

// What the order asks of the line `line` of the arranged list.
struct entry_fields {
  std::function<std::string_view(std::size_t line)> name;  // the arranged name
  std::function<std::string_view(std::size_t line)> path;
  std::function<entry_details(std::size_t line)> details;
};

// Puts `lines` (lines of the arranged list) in `order`; lines that tie keep
// the order they came in, also when reversed.
// - name: by name ignoring the case of A-Z (other bytes as they are), then
//   by path the same way; A to Z.
// - size: biggest first, folders by the total below them; date: newest
//   first. Lines whose details are unknown go last, whichever way.
// - list: as they came (reversed: last first).
// At most 2^32 lines.
// The list's own order is not by name: a folder's entries are sorted, but
// each folder's entries come before its subfolders'.
void sort_lines(std::vector<std::size_t>* lines, entry_order order, const entry_fields& fields);

}  // namespace engine

#endif  // ENGINE_ENTRY_ORDER_H_
