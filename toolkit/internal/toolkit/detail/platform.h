// The Windows C runtime functions the toolkit and the programs rely on.
// On Windows they come from the runtime itself; elsewhere the toolkit
// provides its own with the same arguments and results.
#ifndef TOOLKIT_DETAIL_PLATFORM_H_
#define TOOLKIT_DETAIL_PLATFORM_H_

#ifdef _WIN32
#include <stdlib.h>
#include <string.h>
#else
extern "C" {
// Upper-cases the letters a-z of `text` in place; every other byte, those
// above 127 included, stays. Returns `text`.
// Example: _strupr("a1z") => "A1Z"
char* _strupr(char* text);
// Writes `value` in `radix` (2..36) with lower-case digits into `buffer` and
// returns it. Radix 10 writes a minus sign for a negative value; every other
// radix writes the 32-bit two's-complement pattern as unsigned. buffer holds
// 33 bytes at most (32 binary digits and the terminator). A radix outside
// 2..36 leaves the empty text.
// Example: _itoa(-1, buf, 16) => "ffffffff"; _itoa(-10, buf, 10) => "-10"
char* _itoa(int value, char* buffer, int radix);
}
#endif

#endif  // TOOLKIT_DETAIL_PLATFORM_H_
