# Cross build of the Windows programs, library and tests with mingw-w64
# (Debian: g++-mingw-w64-x86-64). The programs and tests link statically, so
# they run on a plain Windows without extra DLLs; on this machine CTest runs
# them under wine (cmake/wine-run.sh) in a private prefix in the build tree.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOOLKIT_MINGW_TRIPLET x86_64-w64-mingw32)

# The posix threads variant first: with GCC 12 only it has std::thread and
# std::mutex. Distributions with a single variant name it without a suffix.
find_program(CMAKE_C_COMPILER NAMES ${TOOLKIT_MINGW_TRIPLET}-gcc-posix ${TOOLKIT_MINGW_TRIPLET}-gcc
             REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${TOOLKIT_MINGW_TRIPLET}-g++-posix ${TOOLKIT_MINGW_TRIPLET}-g++
             REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${TOOLKIT_MINGW_TRIPLET}-windres)

# Headers, libraries and packages come from the mingw-w64 tree only, never
# from the host (the host's GoogleTest is a Linux build); tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${TOOLKIT_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and winpthread go into each program.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Tests and other built programs run under wine, in this build tree's prefix.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${CMAKE_BINARY_DIR}/wineprefix)
endif()
