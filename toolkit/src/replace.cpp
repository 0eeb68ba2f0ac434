// Replacing and removing occurrences of a pattern, with the replace trace.
#include <cstddef>
#include <cstring>
#include <iostream>
#include <memory>

#include "toolkit/text.h"

namespace toolkit {
namespace {

// Writes text with its first occurrence of pattern replaced by `replacement`
// to out, tracing the result when asked. The text is cut into two scratch
// copies first, so out may be the text's own buffer.
void rebuild_first(const char* text, const char* pattern, const char* replacement, char* out,
                   bool trace) {
  const int pos = find_next(-1, text, pattern);
  if (pos == -1) {
    if (out != text) copy_text(out, text);
    return;
  }
  const std::size_t size = std::strlen(text) + 1;
  std::unique_ptr<char[]> head(new char[size]);
  std::unique_ptr<char[]> tail(new char[size]);
  copy_first(text, head.get(), pos);
  copy_from(text, tail.get(), pos + text_length(pattern));
  if (trace) std::cout << "\n#: " << head.get() << replacement << tail.get() << std::endl;
  copy_text(out, head.get());
  append_text(out, replacement);
  append_text(out, tail.get());
}

// Runs `pass` (working text in, next working text out) from position 0 again
// while the pattern occurs, in two work buffers of n + 500 bytes. A pass that
// would grow the working text beyond n + 499 characters is not run. When the
// passes change nothing (a replacement equal to the pattern) only one is run:
// every later one would repeat it.
template <typename Pass>
void repeat_passes(const char* text, const char* pattern, long long growth, bool changes_text,
                   char* out, Pass pass) {
  if (find_next(-1, text, pattern) == -1) return;

  const long long n = text_length(text);
  const long long longest = n + 499;
  std::unique_ptr<char[]> current(new char[n + 500]);
  std::unique_ptr<char[]> next(new char[n + 500]);
  copy_text(current.get(), text);
  long long length = n;
  while (find_next(-1, current.get(), pattern) != -1 && length + growth <= longest) {
    pass(current.get(), next.get());
    if (!changes_text) break;
    copy_text(current.get(), next.get());
    length += growth;
  }
  copy_text(out, current.get());
}

}  // namespace

void replace_first(const char* text, const char* pattern, const char* replacement, char* out) {
  rebuild_first(text, pattern, replacement, out, /*trace=*/true);
}

void replace_all(const char* text, const char* pattern, const char* replacement, char* out) {
  const long long growth = text_length(replacement) - static_cast<long long>(text_length(pattern));
  const bool changes_text = std::strcmp(pattern, replacement) != 0;
  repeat_passes(text, pattern, growth, changes_text, out, [&](const char* current, char* next) {
    replace_first(current, pattern, replacement, next);
  });
}

void remove_first(const char* text, char* out, const char* pattern) {
  rebuild_first(text, pattern, "", out, /*trace=*/false);
}

void remove_all(const char* text, char* out, const char* pattern) {
  const long long growth = -static_cast<long long>(text_length(pattern));
  repeat_passes(text, pattern, growth, /*changes_text=*/true, out,
                [&](const char* current, char* next) { remove_first(current, next, pattern); });
}

}  // namespace toolkit
