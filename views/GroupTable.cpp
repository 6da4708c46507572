// Section Groups, as readelf -g -W lists them.
#include <cstdio>

#include "elf/Elf.h"
#include "elf/SectionGroups.h"
#include "views/DecodedTable.h"
#include "views/Tables.h"

namespace {

const TableColumn GroupColumns[] = {
    {L"Group Section", SortKind::Text},
    {L"Signature", SortKind::Text},
    {L"Flags", SortKind::Text},
    {L"Members", SortKind::Text},
};

// The four strings of a row must stay in the order of GroupColumns. A group whose member list is
// empty gives an empty last cell.
std::vector<DecodedCells> GroupRows(const CELF& elf)
{
    std::vector<DecodedCells> rows;
    for (const SectionGroup& group : DecodeSectionGroups(elf))
    {
        // readelf's "[    1] `.group'": the index padded, so that the text
        // sorts by it.
        char index[16];
        // Index 7 gives "[    7] " and so sorts before "[   12] ". Even a ten-digit index takes 13
        // characters and the terminator, which 16 hold.
        std::snprintf(index, sizeof index, "[%5u] ", group.section);
        std::string members;
        for (unsigned member : group.members)
            members += (members.empty() ? "" : " ") + elf.GetSectionName(member);
        // The inner parentheses build a std::string first; index + "`" alone would try to add two
        // character pointers.
        rows.push_back({index + ("`" + elf.GetSectionName(group.section) + "'"), group.signature,
                        GroupFlagsText(group.flags), members});
    }
    return rows;
}

class CGroupTable : public CDecodedTable
{
public:
    explicit CGroupTable(const CELF& elf)
        : CDecodedTable(elf, GroupColumns, GroupRows(elf))
    {
    }
};

} // namespace

std::unique_ptr<CTableModel> MakeSectionGroupTable(const CELF& elf)
{
    return std::make_unique<CGroupTable>(elf);
}
