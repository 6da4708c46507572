// Version Definitions and Version Needs, as readelf -V -W lists them.
#include <cstdio>

#include "elf/VersionTables.h"
#include "views/DecodedTable.h"
#include "views/Tables.h"
#include "views/VersionOrder.h"

namespace {

// DefinitionRows fills its cells in this order, and MakeVersionDefinitionTable passes 2, the
// position of Version counted from 0, so a moved column must be moved in all three places.
const TableColumn DefinitionColumns[] = {
    {L"Index", SortKind::Number},
    {L"Flags", SortKind::Text},
    {L"Version", SortKind::Text},
    {L"Parents", SortKind::Text},
};

// NeedRows fills its cells in this order; MakeVersionNeedTable passes 1 for the Version column.
const TableColumn NeedColumns[] = {
    {L"Library", SortKind::Text}, {L"Version", SortKind::Text}, {L"Hash", SortKind::Number},
    {L"Flags", SortKind::Text},   {L"Index", SortKind::Number},
};

std::vector<DecodedCells> DefinitionRows(const CELF& elf)
{
    std::vector<DecodedCells> rows;
    for (const VersionDefinition& definition : DecodeVersionDefinitions(elf))
    {
        // Parents are joined by single spaces, and a list that was cut ends in dots: A and B give
        // "A B ...", no parent at all gives "...".
        std::string parents;
        for (const std::string& parent : definition.parents)
            parents += (parents.empty() ? "" : " ") + parent;
        if (definition.parentsCut)
            parents += parents.empty() ? "..." : " ...";
        rows.push_back(
            {std::to_string(definition.index), VersionFlagsText(definition.flags), definition.name, parents});
    }
    return rows;
}

bool HasDigit(const std::string& text)
{
    return text.find_first_of("0123456789") != std::string::npos;
}

constexpr char kFloorPrefix[] = "needs at least ";
// sizeof counts the terminating NUL, so 1 is taken off: 15 characters.
constexpr size_t kFloorPrefixLength = sizeof(kFloorPrefix) - 1;

// First, one row per library: the highest version needed from it, the
// floor a system must reach to run the file (names without a number, such
// as GLIBC_PRIVATE, name no floor). Then every need as readelf lists it.
std::vector<DecodedCells> NeedRows(const CELF& elf)
{
    const std::vector<VersionNeed> needs = DecodeVersionNeeds(elf);
    std::vector<DecodedCells> rows;
    for (const VersionNeed& need : needs)
    {
        // A library that is needed only by names without a digit gets no floor row.
        if (!HasDigit(need.name))
            continue;
        // During this loop rows holds floor rows only, so the library's name is enough to find its
        // floor. The pointer is looked up anew for each need, since push_back may move the rows.
        DecodedCells* floor = nullptr;
        for (DecodedCells& row : rows)
            if (row[0] == need.file)
                floor = &row;
        const std::string version = kFloorPrefix + need.name;
        // The names are compared without the prefix. With GLIBC_2.6 as the floor, GLIBC_2.36
        // replaces it, since 36 is more than 6 by value; an equal or lower version leaves the row
        // alone.
        if (floor == nullptr)
            rows.push_back({need.file, version, "", "", ""});
        else if (CompareVersionNames(need.name.data(), need.name.size(), (*floor)[1].data() + kFloorPrefixLength,
                                     (*floor)[1].size() - kFloorPrefixLength) > 0)
            (*floor)[1] = version;
    }
    for (const VersionNeed& need : needs)
    {
        char hash[16];
        std::snprintf(hash, sizeof hash, "0x%08x", need.hash);
        rows.push_back({need.file, need.name, hash, VersionFlagsText(need.flags), std::to_string(need.index)});
    }
    return rows;
}

// A version table whose version column sorts as versions do: GLIBC_2.36
// after GLIBC_2.6.
class CVersionTable : public CDecodedTable
{
public:
    template <unsigned Count>
    CVersionTable(const CELF& elf, const TableColumn (&columns)[Count], std::vector<DecodedCells> rows,
                  unsigned versionColumn)
        : CDecodedTable(elf, columns, std::move(rows))
        , m_versionColumn(versionColumn)
    {
    }

    using CTableModel::SortedRows;
    // Other columns sort as the base class does. For the version column one key is made per row,
    // in row order, so that the positions RowsByVersion returns are row numbers.
    std::vector<unsigned> SortedRows(unsigned column, bool descending, CWorkSteps& steps) const override
    {
        if (column != m_versionColumn)
            return CDecodedTable::SortedRows(column, descending, steps);
        std::vector<std::string> keys;
        for (const DecodedCells& row : Rows())
        {
            steps.Step();
            // "needs at least GLIBC_2.17" gives the key GLIBC_2.17, so a floor sorts beside the
            // need it came from.
            const std::string& cell = row[column];
            // A floor row sorts by the version it names.
            keys.push_back(cell.rfind(kFloorPrefix, 0) == 0 ? cell.substr(kFloorPrefixLength) : VersionSortKey(cell));
        }
        return RowsByVersion(keys, descending, steps);
    }

private:
    unsigned m_versionColumn;
};

} // namespace

std::unique_ptr<CTableModel> MakeVersionDefinitionTable(const CELF& elf)
{
    return std::make_unique<CVersionTable>(elf, DefinitionColumns, DefinitionRows(elf), 2);
}

std::unique_ptr<CTableModel> MakeVersionNeedTable(const CELF& elf)
{
    return std::make_unique<CVersionTable>(elf, NeedColumns, NeedRows(elf), 1);
}
