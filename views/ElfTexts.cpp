/*
 * Turns the raw numbers of ELF headers, sections, segments and symbols into the wide text shown
 * for them. Small value-to-name tables feed one lookup, and a value with no name falls back to its
 * number in decimal or hex. The field functions build on that, and the Get...Texts functions at
 * the end call them to fill one whole record at a time. Their results pair with the label arrays
 * by position alone, so a label and its text must move together.
 */
#include "views/ElfTexts.h"

#include "elf/SymbolTable.h"
#include "framework/Text.h"

using Framework::FormatValue;

namespace {

struct NamedValue
{
    uint32_t value;
    const wchar_t* name;
};

// A linear scan that returns the first match, or null when the value has no entry. The table size
// is deduced from the array, so adding a row needs no other change. The names are string literals,
// so the returned pointer stays valid.
template <size_t N>
const wchar_t* Lookup(const NamedValue (&table)[N], uint32_t value)
{
    for (const NamedValue& entry : table)
    {
        if (entry.value == value)
            return entry.name;
    }
    return nullptr;
}

const NamedValue FileTypes[] = {
    {0, L"ET_NONE"}, {1, L"ET_REL"}, {2, L"ET_EXEC"}, {3, L"ET_DYN"}, {4, L"ET_CORE"},
};

// 6 (EM_486 in some old headers) has no name here.
const NamedValue Machines[] = {
    {0, L"EM_NONE"}, {1, L"EM_M32"}, {2, L"EM_SPARC"}, {3, L"EM_386"},
    {4, L"EM_68K"},  {5, L"EM_88K"}, {7, L"EM_860"},   {8, L"EM_MIPS"},
};

const NamedValue Versions[] = {
    {0, L"EV_NONE"},
    {1, L"EV_CURRENT"},
};

const NamedValue SectionTypes[] = {
    {0, L"SHT_NULL"}, {1, L"SHT_PROGBITS"}, {2, L"SHT_SYMTAB"}, {3, L"SHT_STRTAB"}, {8, L"SHT_NOBITS"}, {9, L"SHT_REL"},
};

// Single-bit masks, tested one by one rather than through Lookup. Their order here is the order of
// the names in the text.
const NamedValue SectionFlags[] = {
    {0x1, L"SHF_WRITE"},
    {0x2, L"SHF_ALLOC"},
    {0x4, L"SHF_EXECINSTR"},
};

const NamedValue SegmentTypes[] = {
    {0, L"PT_NULL"}, {1, L"PT_LOAD"},  {2, L"PT_DYNAMIC"}, {3, L"PT_INTERP"},
    {4, L"PT_NOTE"}, {5, L"PT_SHLIB"}, {6, L"PT_PHDR"},
};

const NamedValue SymbolTypes[] = {
    {0, L"STT_NOTYPE"}, {1, L"STT_OBJECT"}, {2, L"STT_FUNC"}, {3, L"STT_SECTION"}, {4, L"STT_FILE"},
};

const NamedValue SymbolBindings[] = {
    {0, L"STB_LOCAL"},
    {1, L"STB_GLOBAL"},
    {2, L"STB_WEAK"},
};

// Ordinary section indexes are not listed, so they come out as plain numbers.
const NamedValue SpecialSections[] = {
    {0, L"SHN_UNDEF"},
    {0xFFF1, L"SHN_ABS"},
};

// The fallbacks, each read with the value in the type its conversion takes.
const wchar_t UnknownDecimal[] = L"Unknown (%i)";
const wchar_t UnknownHex[] = L"Unknown (0x%0.8X)";
const wchar_t Decimal[] = L"%i";

// The table's name for the value, else the value through the fallback format.
// "%i" reads a signed 32-bit number, so those callers pass the value as one.
template <size_t N, typename T>
std::wstring NameOr(const NamedValue (&table)[N], T value, const wchar_t* fallback)
{
    // Converting back to unsigned restores the original bits, so signed and unsigned callers share
    // the same tables.
    if (const wchar_t* name = Lookup(table, static_cast<uint32_t>(value)))
        return name;
    return FormatValue(fallback, value);
}

// Keeps the 32 bits but reads them as signed: 0xFFFFFFFF becomes -1. Fields of 16 bits or fewer
// are widened with zeros first and so never turn negative.
int32_t Signed(uint32_t value)
{
    return static_cast<int32_t>(value);
}

} // namespace

const std::array<const wchar_t*, HeaderRowCount> HeaderLabels = {
    L"Type:",
    L"Machine:",
    L"Version:",
    L"Entry Point:",
    L"Flags:",
    L"Header Size:",
    L"Program Header Table Offset:",
    L"Program Header Size:",
    L"Program Header Count:",
    L"Section Header Table Offset:",
    L"Section Header Size:",
    L"Section Header Count:",
    L"Section Header String Table Index:",
};

// Same order as the initializers in GetSectionTexts.
const std::array<const wchar_t*, SectionRowCount> SectionLabels = {
    L"Type:",         L"Flags:", L"Address:",   L"File Offset:", L"Size:",
    L"Section Link:", L"Info:",  L"Alignment:", L"Entry Size:",
};

const std::array<const wchar_t*, SegmentRowCount> SegmentLabels = {
    L"Type:",      L"Offset:",      L"Virtual Address:", L"Physical Address:",
    L"File Size:", L"Memory Size:", L"Flags:",           L"Alignment:",
};

const std::array<const wchar_t*, SymbolColumnCount> SymbolColumnHeaders = {
    L"Name", L"Address", L"Size", L"Type", L"Binding", L"Section",
};

std::wstring HexFieldText(uint32_t value)
{
    // The same text as "0x%0.8X", without a pass through the format parser:
    // the symbol list makes two of these per row.
    std::wstring text;
    // Two characters of prefix and eight digits.
    text.reserve(10);
    text = L"0x";
    Framework::AppendHex(text, value, 8);
    return text;
}

std::wstring SignedFieldText(uint32_t value)
{
    return FormatValue(Decimal, Signed(value));
}

std::wstring FileTypeText(uint16_t type)
{
    return NameOr(FileTypes, Signed(type), UnknownDecimal);
}

std::wstring MachineText(uint16_t machine)
{
    return NameOr(Machines, Signed(machine), UnknownDecimal);
}

std::wstring VersionText(uint32_t version)
{
    return NameOr(Versions, Signed(version), UnknownDecimal);
}

std::wstring SectionTypeText(uint32_t type)
{
    return NameOr(SectionTypes, type, UnknownHex);
}

// The hex value comes first, then the names of the known bits: 0x6 gives "0x00000006 (SHF_ALLOC |
// SHF_EXECINSTR)". Bits without a name show only in the number, and with no known bit set the
// parentheses are left out.
std::wstring SectionFlagsText(uint32_t flags)
{
    std::wstring text = HexFieldText(flags);
    std::wstring names;
    for (const NamedValue& flag : SectionFlags)
    {
        if (flags & flag.value)
        {
            if (!names.empty())
                names += L" | ";
            names += flag.name;
        }
    }
    if (!names.empty())
        text += L" (" + names + L")";
    return text;
}

std::wstring SegmentTypeText(uint32_t type)
{
    return NameOr(SegmentTypes, type, UnknownHex);
}

// The low four bits of the info byte hold the type: 0x12 gives 2, "STT_FUNC". An unnamed type such
// as 13 shows as the bare number.
std::wstring SymbolTypeText(uint8_t info)
{
    return NameOr(SymbolTypes, Signed(info & 0xFu), Decimal);
}

// The high four bits of the same byte hold the binding: 0x12 gives 1, "STB_GLOBAL".
std::wstring SymbolBindingText(uint8_t info)
{
    return NameOr(SymbolBindings, Signed(static_cast<uint32_t>(info) >> 4), Decimal);
}

// Index 0 and 0xFFF1 get names; 5 shows as "5" and 0xFFF2 as "65522".
std::wstring SymbolSectionText(uint16_t shndx)
{
    return NameOr(SpecialSections, Signed(shndx), Decimal);
}

// Follows the order of HeaderLabels, which is not that of the ELF structure: the flags and header
// size come before the program header offset. Counts and the string table index are decimal, while
// sizes, offsets and the entry point are hex.
HeaderTexts GetHeaderTexts(const ELFHEADER& header)
{
    return HeaderTexts{
        FileTypeText(header.e_type),
        MachineText(header.e_machine),
        VersionText(header.e_version),
        HexFieldText(header.e_entry),
        HexFieldText(header.e_flags),
        HexFieldText(header.e_ehsize),
        HexFieldText(header.e_phoff),
        HexFieldText(header.e_phentsize),
        Framework::DecimalText(header.e_phnum),
        HexFieldText(header.e_shoff),
        HexFieldText(header.e_shentsize),
        Framework::DecimalText(header.e_shnum),
        Framework::DecimalText(header.e_shstrndx),
    };
}

// Link and info are shown as signed decimals, so an info of 0xFFFFFFFF reads "-1"; the other
// numeric fields are hex.
SectionTexts GetSectionTexts(const ELFSECTIONHEADER& section)
{
    return SectionTexts{
        SectionTypeText(section.sh_type), SectionFlagsText(section.sh_flags), HexFieldText(section.sh_addr),
        HexFieldText(section.sh_offset),  HexFieldText(section.sh_size),      SignedFieldText(section.sh_link),
        SignedFieldText(section.sh_info), HexFieldText(section.sh_addralign), HexFieldText(section.sh_entsize),
    };
}

SegmentTexts GetSegmentTexts(const ELFPROGRAMHEADER& segment)
{
    return SegmentTexts{
        SegmentTypeText(segment.p_type), HexFieldText(segment.p_offset), HexFieldText(segment.p_vaddr),
        HexFieldText(segment.p_paddr),   HexFieldText(segment.p_filesz), HexFieldText(segment.p_memsz),
        HexFieldText(segment.p_flags),   HexFieldText(segment.p_align),
    };
}

SymbolTexts GetSymbolTexts(const ELFSYMBOL& symbol, const std::string& name)
{
    return SymbolTexts{
        Framework::ToWide(name),        HexFieldText(symbol.st_value),     HexFieldText(symbol.st_size),
        SymbolTypeText(symbol.st_info), SymbolBindingText(symbol.st_info), SymbolSectionText(symbol.st_shndx),
    };
}

// Takes the symbol and its name by the same index, so both describe one table entry, and leaves
// the formatting to the overload above.
SymbolTexts GetSymbolTexts(const CSymbolTable& table, unsigned index)
{
    return GetSymbolTexts(table.GetSymbol(index), table.GetName(index));
}
