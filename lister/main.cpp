// lister: lists every folder and file below the folders given into the
// source list "file.txt" and the arranged list "file_arranged.txt" in the
// working directory.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "console/cut_text.h"
#include "console/status_line.h"
#include "console/terminal_text.h"
#include "engine/command_line.h"
#include "engine/list_lock.h"
#include "engine/output.h"
#include "engine/tree_list.h"
#include "help.h"
#include "listing_report.h"
#include "toolkit/decode.h"
#include "toolkit/text.h"
#include "watch.h"

namespace {

// The folders read at once: LISTER_THREADS when set (for tests), else one
// per core.
unsigned threads_asked() {
  const char* value = std::getenv("LISTER_THREADS");
  return value == nullptr ? 0 : static_cast<unsigned>(std::strtoul(value, nullptr, 10));
}

int finish(int code) {
  if (console::console_is_own()) {
    std::cerr << "Press Enter to close this window." << std::endl;
    toolkit::wait_for_enter();
  }
  return code;
}

// Takes "--watch" away from the arguments; true when it was the first.
bool take_watch_option(int* argc, char** argv) {
  if (*argc < 2 || std::strcmp(argv[1], "--watch") != 0) return false;
  for (int i = 1; i + 1 < *argc; ++i) argv[i] = argv[i + 1];
  --*argc;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (engine::answered_help_or_version(argc, argv, "lister", lister::help_text, std::cout)) {
    return 0;
  }
  const bool keep = take_watch_option(&argc, argv);
  engine::list_request listing;
  std::string error;
  if (!engine::list_roots_from_arguments(argc, argv, &listing.roots, &error)) {
    console::write_status("lister: " + lister::shown_message(error) + "\nTry 'lister --help'.\n");
    return finish(2);
  }
  listing.threads = threads_asked();
  if (keep) return finish(lister::keep_lists(listing));
  const std::string keeper = engine::lock_holder(engine::lock_path_for(listing.arranged_path));
  if (!keeper.empty()) {
    console::write_status("lister: the lists here are kept by " + lister::shown_message(keeper) +
                          ": they are current; stop it to list anew.\n");
    return finish(1);
  }
  std::atomic<bool> interrupted{false};
  // A second Ctrl+C ends the lister at once, with the same words.
  engine::catch_interruptions(&interrupted,
                              std::string("\nlister: interrupted.") + lister::lists_kept + "\n");
  listing.cancel = &interrupted;
  const auto start = std::chrono::steady_clock::now();
  lister::show_progress(&listing, start);
  const engine::list_outcome outcome = engine::list_trees(listing);
  return finish(lister::report_listing(outcome, start) ? 0 : 1);
}
