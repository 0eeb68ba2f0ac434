// file_name: prints the file name of each full Windows path given on the
// command line, one per line, cut out with the installed toolkit.
//   file_name 'C:\data\notes\plan.txt' '\\server\share\Report 2024.xlsx'
//   => plan.txt
//      Report 2024.xlsx
#include <toolkit/text.h>

#include <cstring>
#include <iostream>
#include <vector>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* path = argv[i];
    std::vector<char> name(std::strlen(path) + 1);
    toolkit::copy_from(path, name.data(), toolkit::find_last(path, "\\") + 1);
    std::cout << name.data() << '\n';
  }
  return 0;
}
