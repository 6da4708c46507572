// Relocations: every whole entry of every SHT_REL and SHT_RELA section, in
// section order, with the symbol of the table the section links to, as
// readelf -r -W prints them. Rows are found through a per-section index;
// nothing per row is kept.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "elf/Elf.h"
#include "elf/ElfConstants.h"
#include "elf/SymbolVersions.h"
#include "views/Demangle.h"
#include "views/ElfNames.h"
#include "views/TableCells.h"
#include "views/Tables.h"

namespace {

// Rows are numbered in 32 bits; sections that claim more (overlapping
// copies of one large run of bytes) are cut there.
const uint64_t MaxRows = 0xFFFFFFFEu;

enum RelocationColumn
{
    RelocationSection,
    RelocationOffset,
    RelocationInfo,
    RelocationType,
    RelocationSymbolValue,
    RelocationSymbolName,
    RelocationAddend
};

const TableColumn RelocationColumns[] = {
    {L"Section", SortKind::Text},  {L"Offset", SortKind::Number},       {L"Info", SortKind::Number},
    {L"Type", SortKind::Text},     {L"Symbol Value", SortKind::Number}, {L"Symbol Name", SortKind::Text},
    {L"Addend", SortKind::Number},
};

uint32_t Read32(const uint8_t* at)
{
    uint32_t value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

class CRelocationTable : public CElfTableModel
{
public:
    explicit CRelocationTable(const CELF& elf)
        : CElfTableModel(elf, RelocationColumns)
    {
        const ELFHEADER& header = *elf.GetHeader();
        uint64_t rows = 0;
        for (unsigned i = 0; i < header.e_shnum && rows < MaxRows; ++i)
        {
            const ELFSECTIONHEADER& section = *elf.GetSectionHeader(i);
            if (section.sh_type != ElfSectionRel && section.sh_type != ElfSectionRela)
                continue;
            Part part;
            part.section = i;
            // Once per section, not once per row.
            AppendWide(part.name, elf.GetSectionName(i));
            part.rela = section.sh_type == ElfSectionRela;
            part.entries = elf.GetSectionBytes(i);
            const unsigned entrySize = part.rela ? 12 : 8;
            const uint64_t count = std::min<uint64_t>(part.entries.size / entrySize, MaxRows - rows);
            if (count == 0)
                continue;
            part.firstRow = static_cast<uint32_t>(rows);
            part.count = static_cast<uint32_t>(count);
            // Symbols only from a symbol table; any other link leaves the
            // table empty, so every symbol index reads as outside it.
            const ELFSECTIONHEADER* symbols = elf.GetSectionHeader(section.sh_link);
            if (symbols != nullptr &&
                (symbols->sh_type == ElfSectionSymbolTable || symbols->sh_type == ElfSectionDynamicSymbols))
            {
                part.symbols = elf.GetSectionBytes(section.sh_link);
                part.symbolCount = part.symbols.size / ElfSymbolEntrySize;
                part.strings = symbols->sh_link;
                if (symbols->sh_type == ElfSectionDynamicSymbols)
                    part.versions = VersionsOf(section.sh_link);
            }
            m_parts.push_back(part);
            rows += count;
        }
        m_rows = static_cast<unsigned>(rows);
    }

    unsigned GetRowCount() const override { return m_rows; }

    void AppendCellText(unsigned row, unsigned column, std::wstring& out) const override
    {
        const Part* part = FindPart(row);
        if (part == nullptr)
            return;
        const Entry entry = ReadEntry(*part, row);
        switch (column)
        {
        case RelocationSection:
            out += part->name;
            break;
        case RelocationOffset:
            AppendHex8(out, entry.offset);
            break;
        case RelocationInfo:
            AppendHex8(out, entry.info);
            break;
        case RelocationType:
            AppendType(entry, out);
            break;
        case RelocationSymbolValue: {
            ELFSYMBOL symbol;
            if (ReadSymbol(*part, entry, symbol))
                AppendHex8(out, symbol.st_value);
            break;
        }
        case RelocationSymbolName:
            AppendSymbolName(*part, entry, out);
            break;
        case RelocationAddend:
            if (part->rela)
            {
                const int32_t addend = static_cast<int32_t>(entry.addend);
                if (addend < 0)
                    out += L'-';
                AppendHexShort(out, addend < 0 ? 0u - entry.addend : entry.addend);
            }
            break;
        default:
            break;
        }
    }

    uint64_t GetSortNumber(unsigned row, unsigned column) const override
    {
        const Part* part = FindPart(row);
        if (part == nullptr)
            return 0;
        const Entry entry = ReadEntry(*part, row);
        switch (column)
        {
        case RelocationOffset:
            return entry.offset;
        case RelocationInfo:
            return entry.info;
        case RelocationSymbolValue: {
            ELFSYMBOL symbol;
            return ReadSymbol(*part, entry, symbol) ? symbol.st_value : 0;
        }
        case RelocationAddend:
            // Signed order above the empty cells of REL entries.
            return part->rela
                       ? static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(entry.addend)) + 0x100000000LL)
                       : 0;
        default:
            return 0;
        }
    }

    bool HasAddresses() const override { return true; }
    bool GetAddressSpan(unsigned row, AddressSpan& span) const override
    {
        const Part* part = FindPart(row);
        if (part == nullptr)
            return false;
        span.start = ReadEntry(*part, row).offset;
        span.size = 0;
        return true;
    }
    std::wstring GetAddressName(unsigned row) const override
    {
        std::wstring name;
        const Part* part = FindPart(row);
        if (part == nullptr)
            return name;
        const Entry entry = ReadEntry(*part, row);
        ELFSYMBOL symbol;
        if (ReadSymbol(*part, entry, symbol))
            AppendSymbolName(*part, entry, name);
        if (name.empty())
            AppendType(entry, name);
        return name;
    }

    bool SetDemangled(bool demangled) override
    {
        if (demangled == m_demangled)
            return false;
        m_demangled = demangled;
        return HasMangledName();
    }
    bool HasDemangledNames() const override { return true; }

private:
    struct Part
    {
        unsigned section = 0;
        std::wstring name;
        bool rela = false;
        CByteRange entries;
        uint32_t firstRow = 0;
        uint32_t count = 0;
        CByteRange symbols;
        uint32_t symbolCount = 0;
        unsigned strings = 0;
        // The versions of a dynamic symbol table's names; null for others.
        const CSymbolVersions* versions = nullptr;
    };

    struct Entry
    {
        uint32_t offset;
        uint32_t info;
        uint32_t addend;
    };

    // One reading of each dynamic symbol table's versions, shared by the
    // relocation sections that link to it.
    const CSymbolVersions* VersionsOf(unsigned symbolTable)
    {
        for (const auto& versions : m_versions)
            if (versions.first == symbolTable)
                return versions.second.get();
        auto versions = std::make_unique<CSymbolVersions>(m_elf, symbolTable);
        if (!versions->HasVersions())
            versions.reset();
        m_versions.emplace_back(symbolTable, std::move(versions));
        return m_versions.back().second.get();
    }

    const Part* FindPart(unsigned row) const
    {
        if (row >= m_rows)
            return nullptr;
        // A row's cells, and a copy's rows, come one after another.
        if (m_lastPart != nullptr && row - m_lastPart->firstRow < m_lastPart->count)
            return m_lastPart;
        const auto after = std::upper_bound(m_parts.begin(), m_parts.end(), row,
                                            [](unsigned r, const Part& part) { return r < part.firstRow; });
        m_lastPart = &*(after - 1);
        return m_lastPart;
    }

    static Entry ReadEntry(const Part& part, unsigned row)
    {
        const unsigned entrySize = part.rela ? 12 : 8;
        const uint8_t* at = part.entries.data + static_cast<size_t>(row - part.firstRow) * entrySize;
        return Entry{Read32(at), Read32(at + 4), part.rela ? Read32(at + 8) : 0};
    }

    // False for symbol index 0 and for an index outside the table.
    static bool ReadSymbol(const Part& part, const Entry& entry, ELFSYMBOL& symbol)
    {
        const uint32_t index = ElfRelocationSymbol(entry.info);
        if (index == 0 || index >= part.symbolCount)
            return false;
        std::memcpy(&symbol, part.symbols.data + static_cast<size_t>(index) * ElfSymbolEntrySize, ElfSymbolEntrySize);
        return true;
    }

    void AppendType(const Entry& entry, std::wstring& out) const
    {
        const uint32_t type = ElfRelocationType(entry.info);
        if (const char* name = RelocationTypeName(m_elf.GetHeader()->e_machine, type))
            AppendWide(out, name, std::strlen(name));
        else
            AppendDecimal(out, type);
    }

    // A section symbol shows its section's name, as readelf shows it.
    std::string SymbolName(const Part& part, const ELFSYMBOL& symbol) const
    {
        if (ElfSymbolType(symbol.st_info) != ElfSymbolTypeSection)
            return m_elf.GetString(part.strings, symbol.st_name);
        if (symbol.st_shndx == ElfSectionIndexUndefined)
            return "UND";
        if (symbol.st_shndx == ElfSectionIndexAbsolute)
            return "ABS";
        if (symbol.st_shndx == ElfSectionIndexCommon)
            return "COMMON";
        if (symbol.st_shndx < m_elf.GetHeader()->e_shnum)
            return m_elf.GetSectionName(symbol.st_shndx);
        char text[24];
        std::snprintf(text, sizeof(text), "<section 0x%x>", static_cast<unsigned>(symbol.st_shndx));
        return text;
    }

    void AppendSymbolName(const Part& part, const Entry& entry, std::wstring& out) const
    {
        const uint32_t index = ElfRelocationSymbol(entry.info);
        if (index == 0)
            return;
        ELFSYMBOL symbol;
        if (!ReadSymbol(part, entry, symbol))
        {
            out += L'<';
            AppendDecimal(out, index);
            out += L'>';
            return;
        }
        if (m_demangled || ElfSymbolType(symbol.st_info) == ElfSymbolTypeSection)
        {
            const std::string name = SymbolName(part, symbol);
            AppendWide(out, m_demangled ? DemangleName(name) : name);
        }
        else
        {
            // Read in place: a copy takes as long as the rest of the row.
            const CByteRange name = m_elf.GetStringBytes(part.strings, symbol.st_name);
            AppendWide(out, reinterpret_cast<const char*>(name.data), name.size);
        }
        // As readelf shows a dynamic symbol: its version after the name.
        if (part.versions != nullptr && ElfSymbolType(symbol.st_info) != ElfSymbolTypeSection)
            AppendWide(out, part.versions->GetSuffix(index));
    }

    bool HasMangledName() const
    {
        for (const Part& part : m_parts)
        {
            for (uint32_t i = 0; i < part.count; ++i)
            {
                ELFSYMBOL symbol;
                if (ReadSymbol(part, ReadEntry(part, part.firstRow + i), symbol) &&
                    IsMangledName(SymbolName(part, symbol)))
                    return true;
            }
        }
        return false;
    }

    std::vector<Part> m_parts;
    mutable const Part* m_lastPart = nullptr;
    std::vector<std::pair<unsigned, std::unique_ptr<CSymbolVersions>>> m_versions;
    unsigned m_rows = 0;
    bool m_demangled = false;
};

} // namespace

std::unique_ptr<CTableModel> MakeRelocationTable(const CELF& elf)
{
    return std::make_unique<CRelocationTable>(elf);
}
