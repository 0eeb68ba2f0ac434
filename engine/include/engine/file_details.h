// The size and last write time of one file or folder by its path (UTF-8, or
// WTF-8 on Windows), from the system. One implementation per platform
// (src/platform/).
#ifndef ENGINE_FILE_DETAILS_H_
#define ENGINE_FILE_DETAILS_H_

#include "engine/entry_details.h"

namespace engine {

// The details of the entry at `path` as the system has them now; `known`
// false when the system could not be asked. A folder's size is 0 here (the
// lister adds up its files).
entry_details file_details(const char* path);

}  // namespace engine

#endif  // ENGINE_FILE_DETAILS_H_
