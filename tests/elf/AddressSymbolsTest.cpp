// CAddressSymbols: the symbol Go to Address names for an address, from a
// table of nested, zero-sized, marker and Thumb symbols.
#include <gtest/gtest.h>

#include "elf/AddressSymbols.h"
#include "elf/Elf.h"
#include "elf/ElfConstants.h"
#include "tests/common/ElfBuilder.h"

using namespace TestSupport;

namespace {

struct Symbol
{
    const char* name;
    uint32_t value;
    uint32_t size;
    uint8_t type;
};

struct Lookup
{
    uint32_t address;
    const char* name; // "" when none holds it
};

CElfImage Image(uint16_t machine, const std::vector<Symbol>& symbols)
{
    CElfBuilder builder;
    builder.Header().e_type = 2;
    builder.Header().e_machine = machine;
    const unsigned text = builder.AddSection(".text", ElfSectionProgBits, Bytes(0x400, 0));
    builder.Section(text).sh_addr = 0x1000;
    builder.Section(text).sh_flags = ElfSectionFlagAlloc | ElfSectionFlagExecute;
    CStringTable names;
    std::vector<ELFSYMBOL> entries(1);
    for (const Symbol& symbol : symbols)
    {
        ELFSYMBOL entry = ELFSYMBOL();
        entry.st_name = names.Add(symbol.name);
        entry.st_value = symbol.value;
        entry.st_size = symbol.size;
        entry.st_info = symbol.type;
        entry.st_shndx = static_cast<uint16_t>(text);
        entries.push_back(entry);
    }
    const unsigned strtab = builder.AddSection(".strtab", ElfSectionStringTable, names.GetBytes());
    const unsigned symtab = builder.AddSection(".symtab", ElfSectionSymbolTable, ToBytes(entries));
    builder.Section(symtab).sh_link = strtab;
    return builder.Build();
}

TEST(AddressSymbols, NamesAsGoToAddress)
{
    const std::vector<Symbol> symbols = {
        {"outer", 0x1000, 0x100, ElfSymbolTypeFunction},
        {"inner", 0x1040, 0x10, ElfSymbolTypeFunction},
        {"$d", 0x1080, 0, ElfSymbolTypeNone},
        {"label", 0x10F0, 0, ElfSymbolTypeNone},
        {"alias", 0x1040, 0x10, ElfSymbolTypeFunction},
        {"$d", 0x1200, 0, ElfSymbolTypeNone},
        {"thumb", 0x1301, 0x20, ElfSymbolTypeFunction},
        {"resolver", 0x1341, 0x8, ElfSymbolTypeGnuIndirect},
    };
    const Lookup lookups[] = {
        {0x1000, "outer"},                              // its start
        {0x1044, "inner + 0x4"},                        // the narrowest, the first of equal spans
        {0x1080, "outer + 0x80"},                       // no marker where a function holds it
        {0x10F0, "label"},                              // a zero-sized symbol holds its value alone, and it is narrower
        {0x10F1, "outer + 0xF1"}, {0x1100, ""},         // past every size
        {0x1200, "$d"},                                 // a marker where nothing else holds it
        {0x1300, "thumb"},                              // an ARM function's Thumb bit cleared
        {0x131F, "thumb + 0x1F"}, {0x1340, "resolver"}, // an IFUNC's too
    };
    const CElfImage image = Image(ElfMachineArm, symbols);
    CELF elf(image.bytes.data(), image.bytes.size());
    CAddressSymbols index(elf);
    for (const Lookup& lookup : lookups)
        EXPECT_EQ(index.Name(lookup.address, 1), lookup.name) << std::hex << lookup.address;
}

} // namespace
