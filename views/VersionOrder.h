// Version names in the order their numbers give, as `sort -V` orders them:
// "GLIBC_2.6" before "GLIBC_2.36", "GLIBC_2.36" before "GLIBC_PRIVATE".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "framework/WorkSteps.h"

// Negative, 0 or positive as a sorts before, with or after b. Runs of
// digits compare by value (leading zeros aside), the rest character by
// character with letters before other characters, as Debian's version
// comparison orders them; names equal so far compare by length.
int CompareVersionNames(const char* a, size_t aLength, const char* b, size_t bLength);

// The name a version column's cell sorts by: its text without the "@" or
// "@@" a symbol's version is shown after.
std::string VersionSortKey(const std::string& cell);

// Rows 0 to keys.size() - 1 ordered by their keys with CompareVersionNames,
// ascending or descending; rows of equal keys stay in row order both ways.
// A step per key compared.
std::vector<unsigned> RowsByVersion(const std::vector<std::string>& keys, bool descending, CWorkSteps& steps);
