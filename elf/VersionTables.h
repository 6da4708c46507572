// The version definitions and needs as readelf -V -W lists them: every
// SHT_GNU_verdef and SHT_GNU_verneed section walked in its own way (sh_info
// entries, each step at least one record long, the last may be 0). One
// budget per section covers its entries and their auxiliary chains together,
// so that chains that point at the same bytes cannot make the work grow
// beyond the section's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CELF;

// The parents' names kept of one definition, in bytes: a hostile chain of
// 65,535 parents of 4 KB names would make 268 MB of names for one row. Real
// definitions have a parent or two.
constexpr size_t MaxVersionParentText = 0x10000;

struct VersionDefinition
{
    uint16_t index = 0;
    uint16_t flags = 0;
    std::string name;                 // readelf's text: the name, or "Name index: N"
    std::vector<std::string> parents; // the names of the auxiliary entries after the first
    // More parents follow those kept once their names passed
    // MaxVersionParentText bytes.
    bool parentsCut = false;
};

struct VersionNeed
{
    std::string file; // the library's name, or readelf's "File: %lx" number
    std::string name;
    uint32_t hash = 0;
    uint16_t flags = 0;
    uint16_t index = 0; // vna_other
};

std::vector<VersionDefinition> DecodeVersionDefinitions(const CELF& elf);
std::vector<VersionNeed> DecodeVersionNeeds(const CELF& elf);

// readelf's words for vd_flags and vna_flags: "none", "BASE | WEAK | INFO",
// "<unknown>" for other bits.
std::string VersionFlagsText(uint16_t flags);
