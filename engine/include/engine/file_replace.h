// A file made in full under another name, then put in the place of the old
// one in one step: opened as a list being made, written through to the disk,
// renamed over the old file or linked beside it. One implementation per
// platform (src/platform/).
#ifndef ENGINE_FILE_REPLACE_H_
#define ENGINE_FILE_REPLACE_H_

#include <cstdio>

namespace engine {

// Puts the complete file `from` in the place of `to`, replacing any file
// there in one step. Returns false when it could not. On Windows a reader
// that lets others delete the file it reads (as the finder and the searcher
// do) does not stand in the way where the system renames with POSIX
// semantics; a file another program holds is tried again for a few seconds.
bool replace_file(const char* from, const char* to);

// Opens `path` for writing from its start, unbuffered, as a list being made
// (on Windows so that it can be deleted while open). Null when it cannot.
std::FILE* open_partial_file(const char* path);

// Writes `file` through to the disk (its buffers, then the system's), so that
// a list put in place is never found empty after a power cut. False on failure.
bool flush_to_disk(std::FILE* file);

// Makes `link_path` a second name of the file at `path` (a hard link), after
// taking away any file of that name. False when it could not: no file at
// `path`, or a file system without hard links.
bool link_file(const char* path, const char* link_path);

}  // namespace engine

#endif  // ENGINE_FILE_REPLACE_H_
