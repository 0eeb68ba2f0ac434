// The one loop that drives an engine over a list: block by block, collecting
// the output and handing it on in large pieces of whole lines.
#ifndef ENGINE_DRIVE_H_
#define ENGINE_DRIVE_H_

#include <cstddef>
#include <functional>

#include "engine/block_copy.h"
#include "engine/output.h"
#include "toolkit/lines.h"

namespace engine {

// Hands on one piece of output; false when it could not be written, which
// stops the drive.
using piece_writer = std::function<bool(const char* data, std::size_t size)>;

// Runs `engine` over every block `list` delivers and hands its output to
// `write` in pieces of whole lines, in list order, each once about
// `piece_size` bytes are pending (a piece may exceed it by one block's
// output). So an output on disk is complete up to its last line break at
// every moment, and never more than about one piece behind the list.
// Returns false as soon as `write` does, true when all was handed on.
//
// An engine has `static std::size_t output_room(std::size_t block_size)`,
// the most it writes for a block of that many bytes, and
// `char* operator()(const char* begin, const char* end, char* out)`, which
// writes a block's output to `out` and returns its end; it may write up to
// copy_slack bytes past that end.
template <typename Engine>
bool drive_engine(toolkit::block_reader& list, const Engine& engine, const piece_writer& write,
                  std::size_t piece_size = default_piece_size) {
  output_buffer pending;
  char* begin = nullptr;
  char* end = nullptr;
  while (list.next(&begin, &end)) {
    char* out = pending.room_for(Engine::output_room(static_cast<std::size_t>(end - begin)));
    pending.keep_until(engine(begin, end, out));
    if (pending.size() >= piece_size) {
      if (!write(pending.data(), pending.size())) return false;
      pending.clear();
    }
  }
  return pending.size() == 0 || write(pending.data(), pending.size());
}

}  // namespace engine

#endif  // ENGINE_DRIVE_H_
