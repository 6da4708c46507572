// Version names in the order their numbers give, as `sort -V` orders them:
// "GLIBC_2.6" before "GLIBC_2.36", "GLIBC_2.36" before "GLIBC_PRIVATE".
#pragma once

#include <cstddef>

// Negative, 0 or positive as a sorts before, with or after b. Runs of
// digits compare by value (leading zeros aside), the rest character by
// character with letters before other characters, as Debian's version
// comparison orders them; names equal so far compare by length.
int CompareVersionNames(const char* a, size_t aLength, const char* b, size_t bLength);
