// The Windows C runtime functions the toolkit and the programs rely on.
// On Windows they come from the runtime itself; elsewhere the toolkit
// provides its own with the same arguments and results.
#ifndef TOOLKIT_PLATFORM_H_
#define TOOLKIT_PLATFORM_H_

#ifdef _WIN32
#include <stdlib.h>
#include <string.h>
#else
extern "C" {
// Upper-cases the letters a-z of `text` in place; every other byte stays.
// Returns `text`.
char* _strupr(char* text);
// Writes `value` in `radix` (2..36) with lower-case digits into `buffer` and
// returns it. Radix 10 writes a minus sign for negative values; every other
// radix writes the 32-bit two's-complement pattern as unsigned.
// buffer holds 34 bytes at most. An invalid radix leaves the empty text.
char* _itoa(int value, char* buffer, int radix);
}
#endif

#endif  // TOOLKIT_PLATFORM_H_
