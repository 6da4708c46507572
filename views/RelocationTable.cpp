// Relocations: every whole entry of every SHT_REL and SHT_RELA section, and
// every address of every SHT_RELR section, in section order, with the symbol
// of the table the section links to, as readelf -r -W prints them. Rows are found through a per-section index;
// nothing per row is kept. A row is decoded (elf/ElfRelocations) once for
// whatever of it is asked: one cell, a copied row, a Find.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "elf/Elf.h"
#include "elf/ElfConstants.h"
#include "elf/ElfRelocations.h"
#include "elf/Relr.h"
#include "views/Demangle.h"
#include "views/ElfDocument.h"
#include "elf/ElfNames.h"
#include "views/ElfTableModel.h"
#include "views/TableText.h"
#include "views/Tables.h"

namespace {

// Rows are numbered in 32 bits; sections that claim more (overlapping
// copies of one large run of bytes) are cut there, and the total they claim
// is still told.
const uint64_t MaxRows = 0xFFFFFFFEu;
// Rows whose names are looked at to tell whether demangling changes any.
const uint64_t MaxLookedAtRows = 1000000;

enum RelocationColumn
{
    RelocationSection,
    RelocationOffset,
    RelocationInfo,
    RelocationType,
    RelocationSymbolValue,
    RelocationSymbolName,
    RelocationAddend,
    RelocationColumnCount
};

const TableColumn RelocationColumns[] = {
    {L"Section", SortKind::Text},  {L"Offset", SortKind::Number},       {L"Info", SortKind::Number},
    {L"Type", SortKind::Text},     {L"Symbol Value", SortKind::Number}, {L"Symbol Name", SortKind::Text},
    {L"Addend", SortKind::Number},
};

class CRelocationTable : public CElfTableModel
{
public:
    CRelocationTable(const CELF& elf, CElfDocument* document)
        : CElfTableModel(elf, RelocationColumns)
        , m_relocations(elf)
    {
        // The RELR sections' words counted once for all of them: sections
        // may share their bytes.
        std::shared_ptr<const CRelrWords> words;
        for (unsigned i = 0; i < elf.GetSectionCount(); ++i)
            if (elf.GetSectionHeader(i)->sh_type == ElfSectionRelr)
            {
                if (!words)
                    words = std::make_shared<CRelrWords>(elf);
                m_relr.emplace_back(words, elf, i);
            }
        // RELR rows are named through the document's index of the symbols.
        if (!m_relr.empty() && document != nullptr)
            m_addresses.reset(
                new CSymbolicAddresses(elf, document->GetSymbolIndex(CSymbolicAddresses::NamingTableName(elf))));
        else if (!m_relr.empty())
            m_addresses.reset(new CSymbolicAddresses(elf));
        // Both kinds in section order.
        std::vector<std::pair<unsigned, Part>> parts;
        for (const CElfRelocationSection& section : m_relocations.GetSections())
            parts.push_back({section.GetSection(), Part{&section, nullptr, std::wstring(), 0, section.GetCount()}});
        for (const CRelrSection& section : m_relr)
            parts.push_back({section.GetSection(), Part{nullptr, &section, std::wstring(), 0, section.GetCount()}});
        std::stable_sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        uint64_t rows = 0;
        for (auto& [index, part] : parts)
        {
            m_totalRows += part.count;
            if (rows >= MaxRows)
                continue;
            part.count = static_cast<uint32_t>(std::min<uint64_t>(part.count, MaxRows - rows));
            if (part.count == 0)
                continue;
            part.firstRow = static_cast<uint32_t>(rows);
            // Once per section, not once per row.
            AppendWide(part.name, elf.GetSectionName(index));
            rows += part.count;
            m_parts.push_back(std::move(part));
        }
        m_rows = static_cast<unsigned>(rows);
        // A type is the low byte of r_info: each of the 256 named once.
        for (unsigned type = 0; type < TypeCount; ++type)
        {
            if (const char* name = RelocationTypeName(elf.GetHeader()->e_machine, type))
                AppendWide(m_typeNames[type], name, std::strlen(name));
            else
                AppendDecimal(m_typeNames[type], type);
        }
    }

    unsigned GetRowCount() const override { return m_rows; }
    uint64_t GetTotalRowCount() const override { return m_totalRows; }

    void AppendCellText(unsigned row, unsigned column, std::wstring& out) const override
    {
        Row decoded;
        if (Decode(row, column == RelocationSymbolValue || column == RelocationSymbolName, decoded))
            AppendCell(decoded, column, out);
    }

    void AppendRowTexts(unsigned row, std::wstring* cells) const override
    {
        Row decoded;
        if (!Decode(row, true, decoded))
            return;
        for (unsigned column = 0; column < RelocationColumnCount; ++column)
            AppendCell(decoded, column, cells[column]);
    }

    bool RowContains(unsigned row, const std::wstring& text, bool matchCase) const override
    {
        Row decoded;
        if (!Decode(row, true, decoded))
            return false;
        if (TextContains(decoded.part->name, text, matchCase))
            return true;
        // The number cells hold "-", "0x" and hexadecimal digits alone: a
        // text of other characters is not in them, and they are not made.
        const bool numeric = IsNumberText(text, matchCase);
        for (unsigned column = RelocationOffset; column < RelocationColumnCount; ++column)
        {
            switch (column)
            {
            case RelocationSymbolName:
                if (NameContains(decoded, text, matchCase))
                    return true;
                continue;
            case RelocationType:
                break;
            default:
                if (!numeric)
                    continue;
                break;
            }
            m_scratch.clear();
            AppendCell(decoded, column, m_scratch);
            if (TextContains(m_scratch, text, matchCase))
                return true;
        }
        return false;
    }

    uint64_t GetSortNumber(unsigned row, unsigned column) const override
    {
        Row decoded;
        if (!Decode(row, column == RelocationSymbolValue, decoded))
            return 0;
        const ElfRelocation& entry = decoded.entry;
        switch (column)
        {
        case RelocationOffset:
            return entry.offset;
        case RelocationInfo:
            return entry.info;
        case RelocationSymbolValue:
            return decoded.symbol.found ? decoded.symbol.entry.st_value : 0;
        case RelocationAddend:
            // Signed order above the empty cells of REL entries.
            return entry.HasAddend() ? static_cast<uint64_t>(static_cast<int64_t>(entry.addend) + 0x100000000LL) : 0;
        default:
            return 0;
        }
    }

    bool HasAddresses() const override { return true; }
    bool GetAddressSpan(unsigned row, AddressSpan& span) const override
    {
        Row decoded;
        if (!Decode(row, false, decoded))
            return false;
        span.start = decoded.entry.offset;
        span.size = 0;
        return true;
    }
    // Through an index of each run of entries (its offsets sorted):
    // sections over the same bytes share one, so that billions of rows over
    // one run are a search per section. Runs past kMaxIndexedEntries in all
    // are looked at entry by entry.
    bool FindAddressRow(uint32_t address, unsigned rows, unsigned& row, CWorkSteps& steps) const override
    {
        rows = std::min(rows, m_rows);
        if (m_runOf.empty())
            m_runOf.assign(m_parts.size(), kNoRun);
        for (size_t p = 0; p < m_parts.size() && m_parts[p].firstRow < rows; ++p)
        {
            steps.Step();
            const Part& part = m_parts[p];
            const uint32_t count = std::min<uint32_t>(part.count, rows - part.firstRow);
            uint32_t entry = 0;
            const std::vector<OffsetEntry>* index = RunIndex(p, steps);
            if (index != nullptr ? FindInRun(*index, address, entry) && entry < count
                                 : FindEntry(part, address, count, entry, steps))
            {
                row = part.firstRow + entry;
                return true;
            }
        }
        return false;
    }

    std::wstring GetAddressName(unsigned row) const override
    {
        std::wstring name;
        Row decoded;
        if (!Decode(row, true, decoded))
            return name;
        if (decoded.symbol.found)
            AppendSymbolName(decoded, name);
        if (name.empty())
            AppendType(decoded.entry, name);
        return name;
    }

    using CTableModel::SetDemangled;
    bool SetDemangled(bool demangled, CWorkSteps& steps) override
    {
        (void)steps;
        if (demangled == m_demangled)
            return false;
        m_demangled = demangled;
        return HasMangledName();
    }
    bool HasDemangledNames() const override { return true; }
    void ShareDemangledNames(CDemangledNames& names) override
    {
        m_names = &names;
        m_ownNames.reset();
    }

private:
    // One section's rows: of an SHT_REL or SHT_RELA section, or of an
    // SHT_RELR one.
    struct Part
    {
        const CElfRelocationSection* section;
        const CRelrSection* relr;
        std::wstring name;
        uint32_t firstRow;
        uint32_t count;
    };

    // A row as read from the file: the entry and, when asked for, its
    // symbol.
    struct Row
    {
        const Part* part = nullptr;
        ElfRelocation entry;
        ElfSymbolRef symbol;
    };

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

    bool Decode(unsigned row, bool withSymbol, Row& decoded) const
    {
        decoded.part = FindPart(row);
        if (decoded.part == nullptr)
            return false;
        if (decoded.part->relr != nullptr)
        {
            decoded.entry = decoded.part->relr->Read(row - decoded.part->firstRow);
            return true;
        }
        decoded.entry = decoded.part->section->Read(row - decoded.part->firstRow);
        if (withSymbol)
            decoded.symbol = decoded.part->section->ReadSymbol(decoded.entry);
        return true;
    }

    void AppendCell(const Row& decoded, unsigned column, std::wstring& out) const
    {
        const ElfRelocation& entry = decoded.entry;
        switch (column)
        {
        case RelocationSection:
            out += decoded.part->name;
            break;
        case RelocationOffset:
            AppendHex8(out, entry.offset);
            break;
        case RelocationInfo:
            if (entry.kind != ElfRelocationKind::Relr)
                AppendHex8(out, entry.info);
            break;
        case RelocationType:
            AppendType(entry, out);
            break;
        case RelocationSymbolValue:
            if (decoded.symbol.found)
                AppendHex8(out, decoded.symbol.entry.st_value);
            break;
        case RelocationSymbolName:
            if (entry.kind == ElfRelocationKind::Relr)
                AppendWide(out, m_addresses->Name(entry.offset));
            else
                AppendSymbolName(decoded, out);
            break;
        case RelocationAddend:
            if (entry.HasAddend())
            {
                if (entry.addend < 0)
                    out += L'-';
                const uint32_t magnitude = static_cast<uint32_t>(entry.addend);
                AppendHexShort(out, entry.addend < 0 ? 0u - magnitude : magnitude);
            }
            break;
        default:
            break;
        }
    }

    void AppendType(const ElfRelocation& entry, std::wstring& out) const
    {
        // A machine without a relative type: no type to name.
        if (entry.kind == ElfRelocationKind::Relr && entry.type == 0)
            return;
        if (entry.type < TypeCount)
            out += m_typeNames[entry.type];
        else
            AppendDecimal(out, entry.type);
    }

    // True when every character of text can stand in a number cell.
    static bool IsNumberText(const std::wstring& text, bool matchCase)
    {
        for (const wchar_t c : text)
        {
            const bool digit = (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F') || c == L'x' || c == L'-';
            const bool folded = !matchCase && ((c >= L'a' && c <= L'f') || c == L'X');
            if (!digit && !folded)
                return false;
        }
        return true;
    }

    // The name cell of a plain symbol is its bytes in the file, searched in
    // place; any other is searched in its text.
    bool NameContains(const Row& decoded, const std::wstring& text, bool matchCase) const
    {
        if (decoded.part->relr != nullptr)
        {
            m_scratch.clear();
            AppendCell(decoded, RelocationSymbolName, m_scratch);
            return TextContains(m_scratch, text, matchCase);
        }
        const CElfRelocationSection& section = *decoded.part->section;
        const CByteRange name = section.GetSymbolNameBytes(decoded.symbol);
        if (!m_demangled && !name.empty() && !name.cut && section.GetVersionSuffix(decoded.symbol).empty())
            return BytesContain(reinterpret_cast<const char*>(name.data), name.size, text, matchCase);
        m_scratch.clear();
        AppendSymbolName(decoded, m_scratch);
        return TextContains(m_scratch, text, matchCase);
    }

    void AppendSymbolName(const Row& decoded, std::wstring& out) const
    {
        if (decoded.entry.symbol == 0)
            return;
        const ElfSymbolRef& symbol = decoded.symbol;
        if (!symbol.found)
        {
            out += L'<';
            AppendDecimal(out, decoded.entry.symbol);
            out += L'>';
            return;
        }
        const CElfRelocationSection& section = *decoded.part->section;
        const CByteRange bytes = section.GetSymbolNameBytes(symbol);
        if (bytes.data == nullptr)
        {
            const std::string name = section.GetSymbolName(symbol);
            const std::string* readable = m_demangled ? Names().Find(name) : nullptr;
            AppendWide(out, readable != nullptr ? *readable : name);
        }
        else
        {
            // Read in place: a copy takes as long as the rest of the row.
            const char* data = reinterpret_cast<const char*>(bytes.data);
            if (const std::string* readable = m_demangled && !bytes.cut ? Names().Find(data, bytes.size) : nullptr)
                AppendWide(out, *readable);
            else
                AppendWide(out, data, bytes.size);
        }
        if (bytes.cut)
            out += L"...";
        // As readelf shows a dynamic symbol: its version after the name.
        AppendWide(out, section.GetVersionSuffix(symbol));
    }

    CDemangledNames& Names() const
    {
        if (m_names == nullptr)
        {
            m_ownNames.reset(new CDemangledNames);
            m_names = m_ownNames.get();
        }
        return *m_names;
    }

    // True when a row may show another name demangled. Sections may claim
    // billions of rows over the same bytes: past MaxLookedAtRows rows the
    // answer is yes, as a redraw too many costs less than the walk.
    bool HasMangledName() const
    {
        uint64_t looked = 0;
        for (const Part& part : m_parts)
        {
            if (part.section == nullptr)
                continue;
            for (uint32_t i = 0; i < part.count; ++i)
            {
                if (++looked > MaxLookedAtRows)
                    return true;
                const ElfSymbolRef symbol = part.section->ReadSymbol(part.section->Read(i));
                if (symbol.found && IsMangledName(part.section->GetSymbolName(symbol)))
                    return true;
            }
        }
        return false;
    }

    uint32_t EntryOffset(const Part& part, uint32_t entry) const
    {
        return part.relr != nullptr ? part.relr->GetAddress(entry) : part.section->Read(entry).offset;
    }

    bool FindEntry(const Part& part, uint32_t address, uint32_t count, uint32_t& entry, CWorkSteps& steps) const
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            steps.Step();
            if (EntryOffset(part, i) == address)
            {
                entry = i;
                return true;
            }
        }
        return false;
    }

    // A run's entries by offset, each offset with its first entry alone.
    struct OffsetEntry
    {
        uint32_t offset;
        uint32_t entry;
    };

    static bool FindInRun(const std::vector<OffsetEntry>& run, uint32_t address, uint32_t& entry)
    {
        const auto at = std::lower_bound(run.begin(), run.end(), address,
                                         [](const OffsetEntry& e, uint32_t offset) { return e.offset < offset; });
        if (at == run.end() || at->offset != address)
            return false;
        entry = at->entry;
        return true;
    }

    // The index of a part's run of entries, shared by the parts over the
    // same bytes; null past the budget or out of memory.
    const std::vector<OffsetEntry>* RunIndex(size_t p, CWorkSteps& steps) const
    {
        if (m_runOf[p] == kNoRun)
        {
            const Part& part = m_parts[p];
            const unsigned sectionIndex = part.relr != nullptr ? part.relr->GetSection() : part.section->GetSection();
            const ELFSECTIONHEADER* header = m_elf.GetSectionHeader(sectionIndex);
            const RunKey key = {header->sh_type, header->sh_offset, header->sh_entsize, part.count};
            auto run = std::find_if(m_runs.begin(), m_runs.end(), [&key](const Run& r) { return r.key == key; });
            if (run == m_runs.end())
            {
                Run made;
                made.key = key;
                if (m_indexedEntries + part.count <= kMaxIndexedEntries)
                {
                    try
                    {
                        std::unique_ptr<std::vector<OffsetEntry>> entries(new std::vector<OffsetEntry>(part.count));
                        for (uint32_t i = 0; i < part.count; ++i)
                        {
                            steps.Step();
                            (*entries)[i] = {EntryOffset(part, i), i};
                        }
                        // By offset, then entry: the first of an offset leads.
                        std::sort(entries->begin(), entries->end(),
                                  [&steps](const OffsetEntry& a, const OffsetEntry& b) {
                                      steps.Step();
                                      return a.offset != b.offset ? a.offset < b.offset : a.entry < b.entry;
                                  });
                        entries->erase(std::unique(entries->begin(), entries->end(),
                                                   [](const OffsetEntry& a, const OffsetEntry& b) {
                                                       return a.offset == b.offset;
                                                   }),
                                       entries->end());
                        entries->shrink_to_fit();
                        made.index = std::move(entries);
                        m_indexedEntries += part.count;
                    }
                    catch (const std::bad_alloc&)
                    {
                        made.index.reset();
                    }
                }
                m_runs.push_back(std::move(made));
                run = m_runs.end() - 1;
            }
            m_runOf[p] = static_cast<size_t>(run - m_runs.begin());
        }
        return m_runs[m_runOf[p]].index.get();
    }

    // The entries of a run of bytes: its section's type, place, entry size
    // and whole entries.
    struct RunKey
    {
        uint32_t type;
        uint32_t offset;
        uint32_t entrySize;
        uint32_t count;
        bool operator==(const RunKey& other) const
        {
            return type == other.type && offset == other.offset && entrySize == other.entrySize && count == other.count;
        }
    };
    struct Run
    {
        RunKey key;
        std::unique_ptr<std::vector<OffsetEntry>> index;
    };
    // Entries indexed at most, 8 bytes each.
    static constexpr uint64_t kMaxIndexedEntries = 1u << 24;
    static constexpr size_t kNoRun = ~size_t(0);
    // Part -> its run; filled as Go to Address first asks.
    mutable std::vector<size_t> m_runOf;
    mutable std::vector<Run> m_runs;
    mutable uint64_t m_indexedEntries = 0;

    CElfRelocations m_relocations;
    std::vector<CRelrSection> m_relr;
    // The names of RELR rows; made when the file has such a section.
    std::unique_ptr<CSymbolicAddresses> m_addresses;
    std::vector<Part> m_parts;
    mutable const Part* m_lastPart = nullptr;
    // One text reused by every comparison of a Find.
    mutable std::wstring m_scratch;
    static constexpr unsigned TypeCount = 256;
    std::wstring m_typeNames[TypeCount];
    unsigned m_rows = 0;
    uint64_t m_totalRows = 0;
    bool m_demangled = false;
    // The document's, or m_ownNames once needed.
    mutable CDemangledNames* m_names = nullptr;
    mutable std::unique_ptr<CDemangledNames> m_ownNames;
};

} // namespace

std::unique_ptr<CTableModel> MakeRelocationTable(const CELF& elf, CElfDocument* document)
{
    return std::make_unique<CRelocationTable>(elf, document);
}
