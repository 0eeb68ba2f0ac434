# Renders a manual page as plain text for the Windows zip: groff's UTF-8
# output without bold or underline, runs of empty lines (the page's top and
# bottom margins) cut to one, with CR LF line ends. Fails on any
# warning of groff's, so that a page that renders badly stops the build.
# Usage: cmake -DGROFF=<groff> -DPAGE=<page.1> -DOUTPUT=<page.txt> -P render_manual_page.cmake
execute_process(
  COMMAND ${GROFF} -ww -man -Tutf8 -P-cbou ${PAGE}
  OUTPUT_VARIABLE text
  ERROR_VARIABLE warnings
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff on ${PAGE} (status ${status}):\n${warnings}")
endif()
string(REGEX REPLACE "\n\n\n+" "\n\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
