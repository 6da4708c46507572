// Arbitrary bytes as an ELF file, then readelf's blocks beyond the section,
// segment, dynamic, relocation and note tables: the ELF header's fields, the
// version definitions and needs, the build attributes, the section groups, the RELR addresses and
// their names, and the tables' every cell and sort key. Header-table counts are kept in proportion to the input
// (BoundedTables.h).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "elf/Attributes.h"
#include "elf/Elf.h"
#include "elf/HeaderFields.h"
#include "elf/Relr.h"
#include "elf/SectionGroups.h"
#include "elf/VersionTables.h"
#include "tests/fuzz/BoundedTables.h"
#include "views/Tables.h"

namespace {

volatile size_t g_sink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes = FuzzInput::BoundTables(data, size);
    std::unique_ptr<CELF> elf;
    try
    {
        elf.reset(new CELF(bytes.data(), bytes.size()));
    }
    catch (const std::exception&)
    {
        return 0;
    }
    for (const HeaderField& field : DecodeHeaderFields(*elf))
        g_sink = g_sink + field.value.size();
    for (const VersionDefinition& definition : DecodeVersionDefinitions(*elf))
        g_sink = g_sink + definition.name.size() + definition.parents.size();
    for (const VersionNeed& need : DecodeVersionNeeds(*elf))
        g_sink = g_sink + need.file.size() + need.name.size() + need.hash;
    const AttributeRows attributes = DecodeAttributes(*elf);
    for (const AttributeRow& row : attributes.rows)
        g_sink =
            g_sink + attributes.Section(row).size() + attributes.Vendor(row).size() + row.tag.size() + row.value.size();
    for (const SectionGroup& group : DecodeSectionGroups(*elf))
        g_sink = g_sink + group.signature.size() + group.members.size();
    // Every RELR section's first and last addresses, with their names.
    const CSymbolicAddresses names(*elf);
    for (unsigned i = 0; i < elf->GetSectionCount(); ++i)
    {
        const CRelrSection relr(*elf, i);
        const uint32_t count = relr.GetCount();
        for (uint32_t at = 0; at < count; at = at < 16 || at + 16 >= count ? at + 1 : count - 16)
            g_sink = g_sink + names.Name(relr.Read(at).offset).size();
        g_sink = g_sink + relr.GetAddress(count);
    }
    std::wstring text;
    for (ElfTable kind : {ElfTable::Header, ElfTable::Groups, ElfTable::VersionDefinitions, ElfTable::VersionNeeds,
                          ElfTable::Attributes})
    {
        g_sink = g_sink + HasTable(*elf, kind);
        const std::unique_ptr<CTableModel> table = MakeTable(*elf, kind);
        const unsigned rows = table->GetRowCount();
        for (unsigned row = 0; row <= rows; ++row)
            for (unsigned column = 0; column <= table->GetColumnCount(); ++column)
            {
                text.clear();
                table->AppendCellText(row, column, text);
                g_sink = g_sink + text.size() + static_cast<size_t>(table->GetSortNumber(row, column));
            }
    }
    return 0;
}
