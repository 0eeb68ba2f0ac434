// Replacing and removing, first and all occurrences, with any text, pattern
// and replacement: replacements that contain the pattern, grow without end or
// form new occurrences included. Every call must return and write nothing
// outside the buffers it was given, each sized as its contract says; results
// and trace lines are compared with a plain model.
//
// Input: text NUL pattern NUL replacement, then one control byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "toolkit/text.h"

namespace {

using fuzz_support::expect_equal;
using fuzz_support::expect_same;

// The first occurrence in the sense of the searches: the empty pattern never
// occurs below n.
std::size_t first_occurrence(const std::string& text, const std::string& pattern) {
  return pattern.empty() ? std::string::npos : text.find(pattern);
}

struct model_result {
  std::string out;
  std::string trace;
  bool cycles = false;  // the passes come back to an earlier working text
};

// Repeated replacement from position 0; a pass that would make the working
// text longer than n + 499 characters is not done. `trace` is what
// replace_all prints.
model_result replace_all_model(const std::string& text, const std::string& pattern,
                               const std::string& replacement) {
  model_result result;
  result.out = text;
  const std::size_t longest = text.size() + 499;
  std::set<std::string> seen;
  for (std::size_t at; (at = first_occurrence(result.out, pattern)) != std::string::npos;) {
    if (result.out.size() - pattern.size() + replacement.size() > longest) break;
    if (replacement.size() == pattern.size() && !seen.insert(result.out).second) {
      result.cycles = true;
      break;
    }
    result.out.replace(at, pattern.size(), replacement);
    result.trace += "\n#: " + result.out + "\n";
  }
  return result;
}

// Captures what the toolkit prints to std::cout while it lives.
class captured_output {
 public:
  captured_output() : saved_(std::cout.rdbuf(text_.rdbuf())) {}
  ~captured_output() { std::cout.rdbuf(saved_); }
  std::string text() const { return text_.str(); }

 private:
  std::ostringstream text_;
  std::streambuf* saved_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  fuzz_support::fields in(data, size);
  const std::string text = in.text();
  const std::string pattern = in.text();
  const std::string replacement = in.text();
  const bool in_place = in.byte() % 2 == 1;
  const auto t = fuzz_support::exact_text(text);
  const auto p = fuzz_support::exact_text(pattern);
  const auto r = fuzz_support::exact_text(replacement);
  const std::size_t at = first_occurrence(text, pattern);
  const bool occurs = at != std::string::npos;

  // replace_first and remove_first: into a buffer of n - m + r + 1 bytes (n + 1
  // without an occurrence), or in place in the text's own buffer.
  std::string replaced = text;
  if (occurs) replaced.replace(at, pattern.size(), replacement);
  {
    captured_output trace;
    const std::size_t room = std::max(replaced.size(), in_place ? text.size() : 0) + 1;
    auto out = fuzz_support::exact_buffer(room);
    if (in_place) std::memcpy(out.get(), text.c_str(), text.size() + 1);
    toolkit::replace_first(in_place ? out.get() : t.get(), p.get(), r.get(), out.get());
    expect_same("replace_first", out.get(), replaced, input);
    expect_same("replace_first's trace", trace.text(), occurs ? "\n#: " + replaced + "\n" : "",
                input);
  }
  std::string removed = text;
  if (occurs) removed.erase(at, pattern.size());
  {
    captured_output trace;
    auto out = fuzz_support::exact_buffer((in_place ? text.size() : removed.size()) + 1);
    if (in_place) std::memcpy(out.get(), text.c_str(), text.size() + 1);
    toolkit::remove_first(in_place ? out.get() : t.get(), out.get(), p.get());
    expect_same("remove_first", out.get(), removed, input);
    expect_same("remove_first prints nothing", trace.text(), "", input);
  }

  // replace_all: out holds the result's length + 1 bytes (at most n + 500);
  // without an occurrence it is left untouched.
  const model_result all = replace_all_model(text, pattern, replacement);
  {
    captured_output trace;
    const std::size_t room = all.cycles ? text.size() + 500 : all.out.size() + 1;
    auto out = fuzz_support::exact_buffer(room);
    toolkit::replace_all(t.get(), p.get(), r.get(), out.get());
    if (!occurs) {
      expect_same("replace_all without an occurrence", std::string(out.get(), room),
                  std::string(room, '\x7f'), input);
    } else if (!all.cycles) {
      expect_same("replace_all", out.get(), all.out, input);
      expect_same("replace_all's trace", trace.text(), all.trace, input);
    }
  }

  // remove_all: out holds n + 1 bytes; removals that form a new occurrence
  // are followed by another pass.
  std::string cleared = text;
  for (std::size_t found; (found = first_occurrence(cleared, pattern)) != std::string::npos;) {
    cleared.erase(found, pattern.size());
  }
  {
    captured_output trace;
    auto out = fuzz_support::exact_buffer(text.size() + 1);
    toolkit::remove_all(t.get(), out.get(), p.get());
    if (!occurs) {
      expect_same("remove_all without an occurrence", std::string(out.get(), text.size() + 1),
                  std::string(text.size() + 1, '\x7f'), input);
    } else {
      expect_same("remove_all", out.get(), cleared, input);
    }
    expect_same("remove_all prints nothing", trace.text(), "", input);
  }
  expect_same("the text is left as it was", t.get(), text, input);
  return 0;
}
