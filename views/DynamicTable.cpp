// The Dynamic Section: the entries elf/ElfDynamic decodes, values written as
// readelf -d -W writes them.
#include <cstring>
#include <string>
#include <memory>

#include "elf/Elf.h"
#include "elf/ElfConstants.h"
#include "elf/ElfDynamic.h"
#include "elf/ElfNames.h"
#include "views/ElfTableModel.h"
#include "views/Tables.h"

namespace {

// These numbers index DynamicColumns below, so both must keep the same order: AppendCell and
// GetSortNumber choose by them.
enum DynamicColumn
{
    DynamicTag,
    DynamicType,
    DynamicValue
};

// Tag sorts by the number from GetSortNumber; the other two sort as text, since a value can be a
// library name, a flag list or a number, depending on the tag.
const TableColumn DynamicColumns[] = {
    {L"Tag", SortKind::Number},
    {L"Type", SortKind::Text},
    {L"Value", SortKind::Text},
};

void AppendAscii(std::wstring& out, const char* text)
{
    AppendWide(out, text, std::strlen(text));
}

// readelf's addresses and other plain values: "0x" and lower-case digits.
void AppendVma(std::wstring& out, uint32_t value)
{
    out += L"0x";
    AppendHexLower(out, value);
}

// Flag names by bit; after them readelf writes the bits it does not know.
void AppendFlagNames(std::wstring& out, uint32_t value, const char* const* names, unsigned count, bool unknownAsHex)
{
    // Starts true so that the separating blank goes before every item but the first. With Flags1
    // and 0x80000001, bit 0 gives "NOW", bit 31 has no name, and the text ends as "NOW 80000000".
    // With Flags, unknownAsHex false and 0x21, it is "ORIGIN unknown".
    bool first = true;
    for (unsigned bit = 0; bit < 32; ++bit)
    {
        const uint32_t flag = 1u << bit;
        if ((value & flag) == 0)
            continue;
        if (bit < count && names[bit] != nullptr)
        {
            // Named bits are taken out, so that what is left after the loop is the part without
            // names, written as one hex number. Later rounds test higher bits and are not
            // affected.
            value &= ~flag;
            if (!first)
                out += L' ';
            first = false;
            AppendAscii(out, names[bit]);
        }
        else if (!unknownAsHex)
        {
            if (!first)
                out += L' ';
            first = false;
            out += L"unknown";
        }
    }
    if (unknownAsHex && value != 0)
    {
        if (!first)
            out += L' ';
        AppendHexLower(out, value);
    }
}

// Seconds since 1970 as readelf's gmtime text, 1970-01-01T00:00:00.
void AppendTime(std::wstring& out, uint32_t seconds)
{
    // The 32-bit count ends at 49710 days, in the year 2106, so the day number cannot become
    // negative and the plain divisions below round down as the calendar steps need. Adding 719468
    // moves day 0 from 1970-01-01 to 0000-03-01; with years starting in March, the leap day is the
    // last day of its year.
    int64_t days = seconds / 86400;
    const unsigned daySeconds = seconds % 86400;
    // Civil date from the day count (proleptic Gregorian calendar).
    days += 719468;
    // 146097 is the number of days in 400 Gregorian years, after which the leap pattern repeats.
    const int64_t era = days / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    // The terms remove the leap days before dividing by 365. For 1970-01-01 the day number 719468
    // gives era 4 and day 135080, hence (135080 - 92 + 3 - 0) / 365 = 369. The last term matters
    // on the final day of an era: 2000-02-29 is day 146096 and must stay in year 399, not become
    // 400.
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // From March on, five months take 153 days (31, 30, 31, 30, 31), which the two formulas use in
    // both directions. Day 306 gives month index 10, and 306 - 306 + 1 = day 1: January 1st.
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const unsigned month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    // January and February close the March-based year but belong to the next calendar year: 369 +
    // 1600 + 1 = 1970.
    const uint64_t year = static_cast<uint64_t>(yearOfEra + era * 400) + (month <= 2 ? 1 : 0);
    const auto two = [&out](unsigned value) {
        out += static_cast<wchar_t>(L'0' + value / 10);
        out += static_cast<wchar_t>(L'0' + value % 10);
    };
    AppendDecimal(out, year);
    out += L'-';
    two(month);
    out += L'-';
    two(day);
    out += L'T';
    two(daySeconds / 3600);
    out += L':';
    two(daySeconds / 60 % 60);
    out += L':';
    two(daySeconds % 60);
}

// In these name arrays the position is the bit number, so a name can't be moved or left out; a
// null entry would mark an unnamed bit. AppendValue passes the lengths as plain numbers, which
// must change together with the arrays.
const char* const Flags[] = {"ORIGIN", "SYMBOLIC", "TEXTREL", "BIND_NOW", "STATIC_TLS"};
const char* const Flags1[] = {"NOW",       "GLOBAL",     "GROUP",      "NODELETE",  "LOADFLTR",  "INITFIRST", "NOOPEN",
                              "ORIGIN",    "DIRECT",     "TRANS",      "INTERPOSE", "NODEFLIB",  "NODUMP",    "CONFALT",
                              "ENDFILTEE", "DISPRELDNE", "DISPRELPND", "NODIRECT",  "IGNMULDEF", "NOKSYMS",   "NOHDR",
                              "EDITED",    "NORELOC",    "SYMINTPOSE", "GLOBAUDIT", "SINGLETON", "STUB",      "PIE",
                              "KMOD",      "WEAKFILTER", "NOCOMMON"};
const char* const Feature[] = {"PARINIT", "CONFEXP"};
const char* const PositionFlags[] = {"LAZYLOAD", "GROUPPERM"};
const char* const GnuFlags1[] = {"UNIQUE"};
// Read by AppendMipsFlags, which takes the length from the array itself, so a name added at the
// end needs no other change.
const char* const MipsFlags[] = {"QUICKSTART",
                                 "NOTPOT",
                                 "NO_LIBRARY_REPLACEMENT",
                                 "NO_MOVE",
                                 "SGI_ONLY",
                                 "GUARANTEE_INIT",
                                 "DELTA_C_PLUS_PLUS",
                                 "GUARANTEE_START_INIT",
                                 "PIXIE",
                                 "DEFAULT_DELAY_LOAD",
                                 "REQUICKSTART",
                                 "REQUICKSTARTED",
                                 "CORD",
                                 "NO_UNRES_UNDEF",
                                 "RLD_ORDER_SAFE"};

// Formats cells on demand: m_dynamic supplies the decoded entry of a row, AppendCell picks the
// column, and AppendValue turns the raw value into text by tag and machine. No text is stored, and
// a row past the end adds nothing to the output.
class CDynamicTable : public CElfTableModel
{
public:
    explicit CDynamicTable(const CELF& elf)
        : CElfTableModel(elf, DynamicColumns)
        , m_dynamic(elf)
    {
    }

    unsigned GetRowCount() const override { return m_dynamic.GetCount(); }

    void AppendCellText(unsigned row, unsigned column, std::wstring& out) const override
    {
        if (row < m_dynamic.GetCount())
            AppendCell(m_dynamic.Read(row), column, out);
    }

    void AppendRowTexts(unsigned row, std::wstring* cells) const override
    {
        if (row >= m_dynamic.GetCount())
            return;
        // Read once and used for all the columns, where AppendCellText reads the entry again for
        // one cell. The caller supplies one string per column.
        const ElfDynamicEntry entry = m_dynamic.Read(row);
        for (unsigned column = 0; column < GetColumnCount(); ++column)
            AppendCell(entry, column, cells[column]);
    }

    uint64_t GetSortNumber(unsigned row, unsigned column) const override
    {
        // Columns without a numeric key, and rows past the end, give 0.
        return row < m_dynamic.GetCount() && column == DynamicTag ? m_dynamic.Read(row).tag : 0;
    }

private:
    void AppendCell(const ElfDynamicEntry& entry, unsigned column, std::wstring& out) const
    {
        const uint16_t machine = m_elf.GetHeader()->e_machine;
        switch (column)
        {
        case DynamicTag:
            AppendHex8(out, entry.tag);
            break;
        case DynamicType:
            // A tag without a name shows the same hex digits here as in the Tag column.
            if (const char* name = DynamicTagName(machine, entry.tag))
                AppendAscii(out, name);
            else
                AppendHex8(out, entry.tag);
            break;
        case DynamicValue:
            AppendValue(machine, entry.tag, entry.value, out);
            break;
        default:
            break;
        }
    }

    void AppendName(std::wstring& out, uint32_t offset) const
    {
        out += L'[';
        AppendWide(out, m_dynamic.GetString(offset));
        out += L']';
    }

    // Works in three stages: tags whose value is a string offset, then the MIPS processor range,
    // then the general tags. The first stage that accepts the tag writes the text and returns.
    void AppendValue(uint16_t machine, uint32_t tag, uint32_t value, std::wstring& out) const
    {
        const char* label = nullptr;
        // Decides what happens when the offset has no string. A NEEDED entry then shows just the
        // "0x" number, while an AUDIT entry keeps its "Audit library: " in front of it.
        bool labelWithoutName = false;
        switch (tag)
        {
        case ElfDynamicNeeded:
            label = "Shared library: ";
            break;
        case ElfDynamicSoName:
            label = "Library soname: ";
            break;
        case ElfDynamicRPath:
            label = "Library rpath: ";
            break;
        case ElfDynamicRunPath:
            label = "Library runpath: ";
            break;
        case ElfDynamicUsed:
            label = "Not needed object: ";
            break;
        case ElfDynamicAuxiliary:
            label = "Auxiliary library: ";
            labelWithoutName = true;
            break;
        case ElfDynamicFilter:
            label = "Filter library: ";
            labelWithoutName = true;
            break;
        case ElfDynamicConfig:
            label = "Configuration file: ";
            labelWithoutName = true;
            break;
        case ElfDynamicDependencyAudit:
            label = "Dependency audit library: ";
            labelWithoutName = true;
            break;
        case ElfDynamicAudit:
            label = "Audit library: ";
            labelWithoutName = true;
            break;
        default:
            break;
        }
        if (label != nullptr)
        {
            if (m_dynamic.HasString(value))
            {
                AppendAscii(out, label);
                AppendName(out, value);
            }
            else
            {
                if (labelWithoutName)
                    AppendAscii(out, label);
                AppendVma(out, value);
            }
            // Must come before the MIPS test: ELF places AUXILIARY, USED and FILTER at 0x7FFFFFFD
            // to 0x7FFFFFFF, inside the processor range, and on MIPS they would otherwise end as
            // plain addresses.
            return;
        }
        // The same numbers mean other things on other machines, whose processor tags go on to the
        // default below and show as "0x" values.
        if (machine == ElfMachineMips && tag >= ElfDynamicProcessorLow && tag <= ElfDynamicProcessorHigh)
        {
            AppendMipsValue(tag, value, out);
            return;
        }
        switch (tag)
        {
        case ElfDynamicPltRelSize:
        case ElfDynamicRelaSize:
        case ElfDynamicRelaEntry:
        case ElfDynamicStringSize:
        case ElfDynamicSymbolEntry:
        case ElfDynamicRelSize:
        case ElfDynamicRelEntry:
        case ElfDynamicInitArraySize:
        case ElfDynamicFiniArraySize:
        case ElfDynamicPreinitArraySize:
        case ElfDynamicRelrSize:
        case ElfDynamicRelrEntry:
        case ElfDynamicGnuConflictSize:
        case ElfDynamicGnuLiblistSize:
        case ElfDynamicPltPadSize:
        case ElfDynamicMoveEntry:
        case ElfDynamicMoveSize:
            AppendDecimal(out, value);
            out += L" (bytes)";
            break;
        case ElfDynamicRelaCount:
        case ElfDynamicRelCount:
        case ElfDynamicVersionDefinitionCount:
        case ElfDynamicVersionNeedCount:
            AppendDecimal(out, value);
            break;
        case ElfDynamicPltRel: // the tag it names
            // The value is itself a tag number: 0x7 gives "RELA" and 0x11 gives "REL".
            if (const char* name = DynamicTagName(machine, value))
                AppendAscii(out, name);
            else
                AppendUnknownTag(value, out);
            break;
        case ElfDynamicBindNow: // readelf writes no value
            break;
        case ElfDynamicFlags:
            // False gives the word "unknown" for each bit without a name, unlike the "Flags: "
            // lines below, which end in a hex rest.
            AppendFlagNames(out, value, Flags, 5, false);
            break;
        case ElfDynamicFlags1:
            AppendFlagsLine(out, value, Flags1, 31);
            break;
        case ElfDynamicFeature:
            AppendFlagsLine(out, value, Feature, 2);
            break;
        case ElfDynamicPositionFlags1:
            AppendFlagsLine(out, value, PositionFlags, 2);
            break;
        case ElfDynamicGnuFlags1:
            AppendFlagsLine(out, value, GnuFlags1, 1);
            break;
        case ElfDynamicGnuPrelinked:
            AppendTime(out, value);
            break;
        default:
            AppendVma(out, value);
            break;
        }
    }

    static void AppendFlagsLine(std::wstring& out, uint32_t value, const char* const* names, unsigned count)
    {
        out += L"Flags: ";
        // Zero needs its own word, since AppendFlagNames adds nothing for it.
        if (value == 0)
            out += L"None";
        else
            AppendFlagNames(out, value, names, count, true);
    }

    // readelf's text for a tag it has no name for.
    static void AppendUnknownTag(uint32_t tag, std::wstring& out)
    {
        if (tag >= ElfDynamicProcessorLow && tag <= ElfDynamicProcessorHigh)
            out += L"Processor Specific: ";
        else if (tag >= ElfDynamicOsLow && tag <= ElfDynamicOsHigh)
            out += L"Operating System specific: ";
        else
            out += L"<unknown>: ";
        AppendHexLower(out, tag);
    }

    void AppendMipsValue(uint32_t tag, uint32_t value, std::wstring& out) const
    {
        switch (tag)
        {
        case ElfDynamicMipsFlags:
            if (value == 0)
                out += L"NONE";
            else
                AppendMipsFlags(value, out);
            break;
        case ElfDynamicMipsInterfaceVersion:
            out += L"Interface Version: ";
            // The value is a string table offset, so it is checked before the string is fetched;
            // without a string the offset itself is shown.
            if (m_dynamic.HasString(value))
                AppendWide(out, m_dynamic.GetString(value));
            else
            {
                out += L"<corrupt: ";
                AppendHexLower(out, value);
                out += L'>';
            }
            break;
        case ElfDynamicMipsTimeStamp:
            out += L"Time Stamp: ";
            AppendTime(out, value);
            break;
        case ElfDynamicMipsRldVersion:
        case ElfDynamicMipsLocalGotCount:
        case ElfDynamicMipsConflictCount:
        case ElfDynamicMipsLiblistCount:
        case ElfDynamicMipsSymbolCount:
        case ElfDynamicMipsUnrefExternCount:
        case ElfDynamicMipsHiPageCount:
        case ElfDynamicMipsDeltaClassCount:
        case ElfDynamicMipsDeltaInstanceCount:
        case ElfDynamicMipsDeltaRelocCount:
        case ElfDynamicMipsDeltaSymbolCount:
        case ElfDynamicMipsDeltaClassSymbolCount:
        case ElfDynamicMipsCompactSize:
            AppendDecimal(out, value);
            break;
        default:
            AppendVma(out, value);
            break;
        }
    }

    // Bits above the last name leave no trace in the text, unlike in AppendFlagNames: 0x8003 gives
    // "QUICKSTART NOTPOT".
    static void AppendMipsFlags(uint32_t value, std::wstring& out)
    {
        bool first = true;
        for (unsigned bit = 0; bit < sizeof(MipsFlags) / sizeof(MipsFlags[0]); ++bit)
        {
            if ((value & (1u << bit)) == 0)
                continue;
            if (!first)
                out += L' ';
            first = false;
            AppendAscii(out, MipsFlags[bit]);
        }
    }

    CElfDynamic m_dynamic;
};

} // namespace

std::unique_ptr<CTableModel> MakeDynamicTable(const CELF& elf)
{
    return std::make_unique<CDynamicTable>(elf);
}
