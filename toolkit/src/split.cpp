// Splitting a text into pieces at every occurrence of a pattern.
#include "toolkit/text.h"

namespace toolkit {

void split_text(const char* text, const char* pattern, string_list* list) {
  const int occurrences = count_occurrences(text, pattern);
  if (occurrences == -1) return;

  list->allocate(occurrences + 1);
  match_list cuts;
  collect_matches_forward(text, pattern, &cuts);

  // Each piece is built in one work buffer and stored in its own exact size.
  owned_text work = owned_text::with_room_for(text);
  int prev = 0;
  for (int i = 0; i < cuts.get_count(); ++i) {
    copy_range(text, work.get(), prev, cuts.positions[i]);
    list->items[i].assign(work.get());
    prev = cuts.positions[i];
  }
  copy_from(text, work.get(), prev);
  list->items[occurrences].assign(work.get());
}

}  // namespace toolkit
