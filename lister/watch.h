// `lister --watch`: lists as lister does, then keeps the lists in step with
// the disk until it is stopped.
#ifndef LISTER_WATCH_H_
#define LISTER_WATCH_H_

#include "engine/tree_list.h"

namespace lister {

// Keeps the lists `listing` describes; returns the exit code.
int keep_lists(engine::list_request listing);

}  // namespace lister

#endif  // LISTER_WATCH_H_
