// Which Windows reparse points the lister's walk leaves unentered: those that
// stand for another name (symbolic links, junctions, mount points), told by
// the tag alone, so that no file is opened to list a folder.
#ifndef ENGINE_REPARSE_TAG_H_
#define ENGINE_REPARSE_TAG_H_

#include <cstdint>

namespace engine {

// The bit of a reparse tag that marks a name surrogate (Windows'
// IsReparseTagNameSurrogate).
constexpr std::uint32_t name_surrogate_bit = 0x20000000;

// Whether a folder whose reparse tag is `tag` (WIN32_FIND_DATAW::dwReserved0)
// leads to another name and so is listed, not entered. Any other reparse
// point (a cloud placeholder, a deduplicated or compressed folder) holds its
// own entries and is entered. Tag 0, which no reparse point has, means the
// system did not tell (wine gives it for its links): counted as a link, so
// that no loop is followed.
// Example: reparse_tag_is_link(0xA000000C) => true (a symbolic link);
//          reparse_tag_is_link(0x9000601A) => false (a cloud folder)
constexpr bool reparse_tag_is_link(std::uint32_t tag) {
  return tag == 0 || (tag & name_surrogate_bit) != 0;
}

}  // namespace engine

#endif  // ENGINE_REPARSE_TAG_H_
