// The keeper's command line: every folder must reach the keeper exactly as
// the finder holds it, whatever its name holds. On Windows each line is
// also read back by the system's own parser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keeper_command.h"

#ifdef _WIN32
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include "toolkit/detail/utf8.h"
#endif

namespace {

struct quoting_case {
  const char* argument;
  const char* quoted;
};

// Backslashes count only before a quote or at the end.
const quoting_case quoting_cases[] = {
    {"", R"("")"},
    {"C:\\", R"("C:\\")"},
    {"D:\\data", R"("D:\data")"},
    {"Z:\\tmp\\my tree", R"("Z:\tmp\my tree")"},
    {"Z:\\my tree\\", R"("Z:\my tree\\")"},
    {"Z:\\two\\\\", R"("Z:\two\\\\")"},
    {"say \"hi\"", R"("say \"hi\"")"},
    {"a\\\"b", R"("a\\\"b")"},
    {"a\\\\\"b", R"("a\\\\\"b")"},
    {"\"", R"("\"")"},
    {"\\\\server\\share", R"("\\server\share")"},
    {"tab\there", "\"tab\there\""},
    {"\xC3\x9C"
     "ber uns\\",
     "\"\xC3\x9C"
     "ber uns\\\\\""},
};

TEST(KeeperCommandTest, QuotesEveryArgumentSoItReadsBack) {
  for (const quoting_case& each : quoting_cases)
    EXPECT_EQ(finder::quoted_argument(each.argument), each.quoted) << each.argument;
}

TEST(KeeperCommandTest, GivesABareDriveAsItsTopFolder) {
  EXPECT_EQ(finder::root_argument({"C:", "C:"}), "C:\\");
  EXPECT_EQ(finder::root_argument({"C:\\", "C:"}), "C:\\");
  EXPECT_EQ(finder::root_argument({"Z:\\tmp", "Z:\\tmp"}), "Z:\\tmp");
  EXPECT_EQ(finder::root_argument({"\\\\server\\share", "\\\\server\\share"}), "\\\\server\\share");
}

TEST(KeeperCommandTest, StartsTheListerWatchingEveryRoot) {
  const std::string line = finder::keeper_command_line("C:\\Program Files\\lists\\lister.exe",
                                                       {{"C:", "C:"}, {"Z:\\my \"tree\"\\", "T:"}});
  EXPECT_EQ(line, R"("C:\Program Files\lists\lister.exe" "--watch" "C:\\" "Z:\my \"tree\"\\")");
}

#ifdef _WIN32
// The arguments the system reads from the UTF-8 command line `line`.
std::vector<std::string> read_back(const std::string& line) {
  std::wstring wide;
  toolkit::utf8::append_wtf8_as_utf16(line, &wide);
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(wide.c_str(), &count);
  std::vector<std::string> read;
  for (int i = 0; i < count; ++i) {
    std::string argument;
    const std::wstring each = arguments[i];
    toolkit::utf8::append_utf16_as_wtf8(each.data(), each.size(), &argument);
    read.push_back(argument);
  }
  LocalFree(arguments);
  return read;
}

TEST(KeeperCommandTest, TheSystemReadsBackEveryRootAsGiven) {
  std::vector<engine::list_root> roots;
  std::vector<std::string> expected = {"C:\\lists\\lister.exe", "--watch"};
  for (const quoting_case& each : quoting_cases) {
    if (*each.argument == '\0') continue;  // no root is empty
    roots.push_back({each.argument, each.argument});
    expected.push_back(finder::root_argument(roots.back()));
  }
  EXPECT_EQ(read_back(finder::keeper_command_line("C:\\lists\\lister.exe", roots)), expected);
}
#endif

}  // namespace
