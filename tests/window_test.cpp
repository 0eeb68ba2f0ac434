// The window helpers against real windows: the platform's own where there is
// one, the toolkit's window system elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "toolkit/window.h"

// Windows' window procedures take its calling convention; the stand-ins
// elsewhere have none and define no CALLBACK.
#ifndef _WIN32
#define CALLBACK
#endif

namespace {

// Messages the tests post. Only these, WM_QUIT and the key messages are
// recorded, so the platform's own traffic stays out of the record.
constexpr UINT first_message = WM_APP + 1;
constexpr UINT second_message = WM_APP + 2;
constexpr UINT third_message = WM_APP + 3;
constexpr UINT posts_second_message = WM_APP + 4;  // its window posts second_message to itself

struct received_message {
  HWND window;
  UINT message;
  WPARAM wparam;
};
std::vector<received_message> received;

std::vector<UINT> received_messages() {
  std::vector<UINT> messages;
  for (const received_message& r : received) messages.push_back(r.message);
  return messages;
}

LRESULT CALLBACK recording_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message >= WM_APP || message == WM_QUIT || message == WM_KEYDOWN || message == WM_CHAR) {
    received.push_back(received_message{window, message, wparam});
    if (message == posts_second_message) PostMessageA(window, second_message, 0, 0);
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

// Windows that answer WM_GETTEXT themselves instead of with their stored text.
constexpr char answer_text[] = "Answered by the window";

LRESULT CALLBACK answering_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_GETTEXT) return DefWindowProcA(window, message, wparam, lparam);
  char* buffer = reinterpret_cast<char*>(lparam);
  std::string answer(answer_text);
  answer.resize(std::min<std::size_t>(answer.size(), wparam - 1));
  answer.copy(buffer, answer.size());
  buffer[answer.size()] = '\0';
  return static_cast<LRESULT>(answer.size());
}

// Writes nothing at all.
LRESULT CALLBACK silent_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_GETTEXT) return DefWindowProcA(window, message, wparam, lparam);
  return 0;
}

// Fills the whole buffer with 'z' and leaves out the terminator.
LRESULT CALLBACK overfilling_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_GETTEXT) return DefWindowProcA(window, message, wparam, lparam);
  std::string(wparam, 'z').copy(reinterpret_cast<char*>(lparam), wparam);
  return static_cast<LRESULT>(wparam);
}

void register_test_classes() {
  static const bool registered = [] {
    const struct {
      const char* name;
      WNDPROC procedure;
    } classes[] = {
        {"ToolkitTestFrame", recording_procedure},
        {"ToolkitTestPanel", recording_procedure},
        {"ToolkitTestEdit", recording_procedure},
        {"ToolkitTestAnswering", answering_procedure},
        {"ToolkitTestSilent", silent_procedure},
        {"ToolkitTestOverfilling", overfilling_procedure},
    };
    for (const auto& c : classes) {
      WNDCLASSA window_class{};
      window_class.lpfnWndProc = c.procedure;
      window_class.lpszClassName = c.name;
      EXPECT_NE(RegisterClassA(&window_class), 0) << c.name;
    }
    return true;
  }();
  (void)registered;
}

// A child of `parent`, below its existing siblings, or a top-level window
// when `parent` is null.
HWND create_window(const char* class_name, const char* text, HWND parent = nullptr) {
  register_test_classes();
  const DWORD style = parent == nullptr ? WS_OVERLAPPED : WS_CHILD;
  return CreateWindowExA(0, class_name, text, style, 0, 0, 100, 100, parent, nullptr, nullptr,
                         nullptr);
}

// Destroys a top-level window, and with it all its descendants.
class top_level_window {
 public:
  top_level_window(const char* class_name, const char* text)
      : handle_(create_window(class_name, text)) {}
  ~top_level_window() { DestroyWindow(handle_); }
  top_level_window(const top_level_window&) = delete;
  top_level_window& operator=(const top_level_window&) = delete;
  HWND get() const { return handle_; }

 private:
  HWND handle_;
};

// ---------------------------------------------------------------------------
// dispatch_pending_messages
// ---------------------------------------------------------------------------

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(window_.get(), nullptr);
    while (toolkit::dispatch_pending_messages() != 0) {
    }
    received.clear();
  }

  void post(UINT message) { ASSERT_NE(PostMessageA(window_.get(), message, 0, 0), 0); }

  top_level_window window_{"ToolkitTestFrame", "Recorder"};
};

TEST_F(DispatchTest, ReturnsZeroAtOnceWhenTheQueueIsEmpty) {
  EXPECT_EQ(toolkit::dispatch_pending_messages(), 0);
  EXPECT_TRUE(received.empty());
}

TEST_F(DispatchTest, StopsAtAPostedQuitAndLeavesWhatFollowsPending) {
  post(first_message);
  post(second_message);
  post(WM_QUIT);
  post(third_message);

  EXPECT_NE(toolkit::dispatch_pending_messages(), 0);
  EXPECT_EQ(received_messages(), (std::vector<UINT>{first_message, second_message}));

  // The quit message is gone; the one behind it is still there.
  EXPECT_EQ(toolkit::dispatch_pending_messages(), 0);
  EXPECT_EQ(received_messages(), (std::vector<UINT>{first_message, second_message, third_message}));
}

TEST_F(DispatchTest, QuitFromPostQuitMessageComesAfterThePostedMessages) {
  post(first_message);
  PostQuitMessage(3);
  post(second_message);

  EXPECT_NE(toolkit::dispatch_pending_messages(), 0);
  EXPECT_EQ(received_messages(), (std::vector<UINT>{first_message, second_message}));
  EXPECT_EQ(toolkit::dispatch_pending_messages(), 0);
  EXPECT_EQ(received_messages(), (std::vector<UINT>{first_message, second_message}));
}

TEST_F(DispatchTest, WorksOffThreadMessagesAndMessagesPostedWhileItRuns) {
  ASSERT_NE(PostMessageA(nullptr, third_message, 0, 0), 0);  // to the thread: reaches no procedure
  post(posts_second_message);

  EXPECT_EQ(toolkit::dispatch_pending_messages(), 0);
  EXPECT_EQ(received_messages(), (std::vector<UINT>{posts_second_message, second_message}));
  EXPECT_EQ(toolkit::dispatch_pending_messages(), 0);
  EXPECT_EQ(received.size(), 2u);
}

TEST_F(DispatchTest, TranslatesKeyMessagesIntoCharacters) {
  const LPARAM key_a_pressed = 0x001E0001;  // scan code of A, repeat count 1
  ASSERT_NE(PostMessageA(window_.get(), WM_KEYDOWN, 'A', key_a_pressed), 0);

  EXPECT_EQ(toolkit::dispatch_pending_messages(), 0);
  ASSERT_EQ(received_messages(), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR}));
  EXPECT_EQ(received[1].wparam, static_cast<WPARAM>('a'));
  EXPECT_EQ(received[1].window, window_.get());
}

// ---------------------------------------------------------------------------
// find_child_by_class, find_child_by_text
// ---------------------------------------------------------------------------

struct finder_case {
  const char* name;
  HWND (*find)(HWND parent, const char* text);
};
const finder_case finders[] = {
    {"find_child_by_class", toolkit::find_child_by_class},
    {"find_child_by_text", toolkit::find_child_by_text},
};

// A frame with three children, from the top of the Z order down:
//   panel  (ToolkitTestPanel, "Panel"), which has a grandchild
//          (ToolkitTestEdit, "Edit grandchild")
//   first  (ToolkitTestEdit,  "Edit first")
//   second (ToolkitTestEdit,  "Edit second")
class FinderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(frame_.get(), nullptr);
    panel_ = create_window("ToolkitTestPanel", "Panel", frame_.get());
    first_ = create_window("ToolkitTestEdit", "Edit first", frame_.get());
    second_ = create_window("ToolkitTestEdit", "Edit second", frame_.get());
    grandchild_ = create_window("ToolkitTestEdit", "Edit grandchild", panel_);
    ASSERT_TRUE(panel_ && first_ && second_ && grandchild_);
  }

  enum child_window { no_child, panel_child, first_child, second_child };
  HWND child(child_window which) const {
    const HWND children[] = {nullptr, panel_, first_, second_};
    return children[which];
  }

  top_level_window frame_{"ToolkitTestFrame", "Frame"};
  HWND panel_ = nullptr;
  HWND first_ = nullptr;
  HWND second_ = nullptr;
  HWND grandchild_ = nullptr;
};

TEST_F(FinderTest, FindsTheTopmostChildThatContainsTheText) {
  const struct {
    const char* text;
    child_window by_class;
    child_window by_text;
  } cases[] = {
      // The empty text matches the topmost child.
      {"", panel_child, panel_child},
      // Contained anywhere; the higher of two matches wins.
      {"Edit", first_child, first_child},
      {"dit", first_child, first_child},
      {"ToolkitTest", panel_child, no_child},
      {"second", no_child, second_child},
      {"Edit second", no_child, second_child},
      {"Edit second!", no_child, no_child},
      // Letter case is significant.
      {"edit", no_child, no_child},
      {"PANEL", no_child, no_child},
      // Neither the parent itself nor a grandchild is examined.
      {"Frame", no_child, no_child},
      {"grandchild", no_child, no_child},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toolkit::find_child_by_class(frame_.get(), c.text), child(c.by_class))
        << "class containing '" << c.text << "'";
    EXPECT_EQ(toolkit::find_child_by_text(frame_.get(), c.text), child(c.by_text))
        << "text containing '" << c.text << "'";
  }
}

TEST_F(FinderTest, FollowsTheZOrderAsItChanges) {
  for (const finder_case& finder : finders) {
    SCOPED_TRACE(finder.name);
    ASSERT_NE(BringWindowToTop(second_), 0);
    EXPECT_EQ(finder.find(frame_.get(), "Edit"), second_);
    EXPECT_EQ(finder.find(frame_.get(), ""), second_);

    ASSERT_NE(BringWindowToTop(first_), 0);
    EXPECT_EQ(finder.find(frame_.get(), "Edit"), first_);

    ASSERT_NE(BringWindowToTop(panel_), 0);  // back as created
    EXPECT_EQ(finder.find(frame_.get(), ""), panel_);
  }
}

TEST_F(FinderTest, NoLongerFindsADestroyedWindow) {
  ASSERT_NE(DestroyWindow(first_), 0);
  ASSERT_NE(DestroyWindow(panel_), 0);  // takes the grandchild with it
  for (const finder_case& finder : finders) {
    SCOPED_TRACE(finder.name);
    EXPECT_EQ(finder.find(frame_.get(), "Edit"), second_);
    EXPECT_EQ(finder.find(frame_.get(), ""), second_);
  }
  ASSERT_NE(DestroyWindow(second_), 0);
  for (const finder_case& finder : finders) {
    SCOPED_TRACE(finder.name);
    EXPECT_EQ(finder.find(frame_.get(), ""), nullptr);
  }
}

TEST_F(FinderTest, ParentWithoutChildrenOrNoWindowGivesNull) {
  const HWND destroyed_frame = create_window("ToolkitTestFrame", "Destroyed");
  ASSERT_NE(destroyed_frame, nullptr);
  ASSERT_NE(create_window("ToolkitTestEdit", "Edit", destroyed_frame), nullptr);
  ASSERT_NE(DestroyWindow(destroyed_frame), 0);

  for (const finder_case& finder : finders) {
    SCOPED_TRACE(finder.name);
    EXPECT_EQ(finder.find(grandchild_, ""), nullptr);  // a child window without children
    EXPECT_EQ(finder.find(destroyed_frame, ""), nullptr);
    EXPECT_EQ(finder.find(nullptr, ""), nullptr);
  }
}

TEST(FindChildByText, ComparesOnlyTheFirst499Characters) {
  const std::string needle = "needle";
  const struct {
    std::size_t filler;  // characters in front of the needle
    bool found;
  } cases[] = {
      {0, true},
      {493, true},   // the needle ends at the 499th character
      {494, false},  // its last character is the 500th
      {600, false},
  };
  for (const auto& c : cases) {
    const std::string text = std::string(c.filler, 'x') + needle;
    top_level_window frame("ToolkitTestFrame", "Frame");
    const HWND child = create_window("ToolkitTestEdit", text.c_str(), frame.get());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(toolkit::find_child_by_text(frame.get(), needle.c_str()), c.found ? child : nullptr)
        << c.filler << " characters before the needle";
  }
}

TEST(FindChildByText, ComparesWhatTheWindowAnswers) {
  // Each finder call is preceded by one that leaves "Created" followed by
  // 'z's in the fetch buffer, so a window that writes nothing would be
  // compared with that stale text unless the buffer is cleared.
  const std::string stale = "Created" + std::string(492, 'z');
  top_level_window primer("ToolkitTestFrame", "Primer");
  ASSERT_NE(create_window("ToolkitTestEdit", stale.c_str(), primer.get()), nullptr);

  const std::string all_z = std::string(499, 'z');
  const struct {
    const char* class_name;
    std::string text;
    bool found;
  } cases[] = {
      // The window's own answer counts, not the text it was created with.
      {"ToolkitTestAnswering", "Answered", true},
      {"ToolkitTestAnswering", "Created", false},
      // A window that writes nothing compares as the empty text.
      {"ToolkitTestSilent", "", true},
      {"ToolkitTestSilent", "Created", false},
      // An answer without a terminator is cut at 499 characters.
      {"ToolkitTestOverfilling", all_z, true},
      {"ToolkitTestOverfilling", all_z + "z", false},
  };
  for (const auto& c : cases) {
    top_level_window frame("ToolkitTestFrame", "Frame");
    const HWND child = create_window(c.class_name, "Created", frame.get());
    ASSERT_NE(child, nullptr) << c.class_name;
    ASSERT_EQ(toolkit::find_child_by_text(primer.get(), "not there"), nullptr);
    EXPECT_EQ(toolkit::find_child_by_text(frame.get(), c.text.c_str()), c.found ? child : nullptr)
        << c.class_name << " searched for '" << c.text << "'";
  }
}

}  // namespace
