# One wineserver for a whole CTest run of the cross-built tests: CTest starts
# it (preparing the prefix first) before the first test and stops it after the
# last, however the tests are selected. The commands are the emulator's own
# (cmake/wine-run.sh with this build tree's prefix).
set(toolkit_emulator_program "")
if(CMAKE_CROSSCOMPILING_EMULATOR)
  list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 toolkit_emulator_program)
endif()
if(toolkit_emulator_program MATCHES "wine-run\\.sh$")
  set(toolkit_emulator_command "")
  foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
    string(APPEND toolkit_emulator_command "\\\"${word}\\\" ")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/CTestCustom.cmake
    "set(CTEST_CUSTOM_PRE_TEST \"${toolkit_emulator_command}--start\")\n"
    "set(CTEST_CUSTOM_POST_TEST \"${toolkit_emulator_command}--stop\")\n")
endif()
