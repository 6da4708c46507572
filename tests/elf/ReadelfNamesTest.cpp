// readelf's names as elf/ElfNames looks them up: a machine's own names over
// the generic ones, values named for other machines only, and the section
// flag letters with the ranges readelf folds into one letter. That every
// name is readelf's own is checked against readelf itself, by
// readelf_names_current (the tables) and table_models_tests (every cell).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "elf/ElfConstants.h"
#include "elf/ElfNames.h"

namespace {

std::string Text(const char* name)
{
    return name != nullptr ? name : "(none)";
}

TEST(ReadelfNames, MachinesOverTheGenericNames)
{
    const struct
    {
        const char* (*lookup)(uint16_t, uint32_t);
        uint16_t machine;
        uint32_t value;
        const char* name;
    } cases[] = {
        {SectionTypeName, ElfMachine386, ElfSectionRela, "RELA"},
        {SectionTypeName, ElfMachineArm, ElfSectionArmAttributes, "ARM_ATTRIBUTES"},
        {SectionTypeName, ElfMachine386, ElfSectionArmAttributes, "(none)"},
        {SectionTypeName, ElfMachineMips, 0x70000006, "MIPS_REGINFO"},
        {SectionTypeName, ElfMachine386, 0x12345, "(none)"},
        {SegmentTypeName, ElfMachine386, ElfSegmentGnuRelro, "GNU_RELRO"},
        {SegmentTypeName, ElfMachineArm, 0x70000001, "EXIDX"},
        {SegmentTypeName, ElfMachine386, 0x70000001, "(none)"},
        {DynamicTagName, ElfMachine386, ElfDynamicNeeded, "NEEDED"},
        {DynamicTagName, ElfMachineMips, ElfDynamicMipsFlags, "MIPS_FLAGS"},
        {DynamicTagName, ElfMachine386, ElfDynamicMipsFlags, "(none)"},
        {RelocationTypeName, ElfMachine386, 1, "R_386_32"},
        {RelocationTypeName, ElfMachineArm, 2, "R_ARM_ABS32"},
        {RelocationTypeName, ElfMachineSparc, 1, "(none)"}, // no table for the machine
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(c.lookup(c.machine, c.value)), c.name) << c.machine << " " << c.value;
}

TEST(ReadelfNames, SectionFlagLetters)
{
    const struct
    {
        uint16_t machine;
        uint8_t osabi;
        uint32_t flags;
        const char* letters;
    } cases[] = {
        {ElfMachine386, ElfOsAbiNone, ElfSectionFlagWrite | ElfSectionFlagAlloc | ElfSectionFlagExecute, "WAX"},
        {ElfMachine386, ElfOsAbiNone, ElfSectionFlagMerge | ElfSectionFlagStrings, "MS"},
        {ElfMachine386, ElfOsAbiNone, ElfSectionFlagTls | ElfSectionFlagGroup | ElfSectionFlagInfoLink, "IGT"},
        {ElfMachine386, ElfOsAbiNone, ElfSectionFlagExclude, "E"},
        {ElfMachine386, ElfOsAbiNone, 0x8, "x"},
        // The first unknown bit of a range writes its letter and hides the
        // rest of the range (the processor one, SHF_EXCLUDE too).
        {ElfMachine386, ElfOsAbiNone, 0x00300000, "o"},
        {ElfMachine386, ElfOsAbiNone, 0x30000000 | ElfSectionFlagExclude, "p"},
        {ElfMachineArm, ElfOsAbiNone, 0x20000000, "y"},
        {ElfMachineX8664, ElfOsAbiNone, 0x10000000, "l"},
        {ElfMachine386, ElfOsAbiGnu, ElfSectionFlagGnuRetain, "R"},
        {ElfMachine386, ElfOsAbiNone, ElfSectionFlagGnuRetain, "o"},
        {ElfMachine386, ElfOsAbiNone, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SectionFlagLetters(c.machine, c.osabi, c.flags), c.letters) << std::hex << c.flags;
}

} // namespace
