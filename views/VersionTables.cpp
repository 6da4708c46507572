// Version Definitions and Version Needs, as readelf -V -W lists them.
#include <cstdio>

#include "elf/VersionTables.h"
#include "views/DecodedTable.h"
#include "views/Tables.h"

namespace {

const TableColumn DefinitionColumns[] = {
    {L"Index", SortKind::Number},
    {L"Flags", SortKind::Text},
    {L"Version", SortKind::Text},
    {L"Parents", SortKind::Text},
};

const TableColumn NeedColumns[] = {
    {L"Library", SortKind::Text}, {L"Version", SortKind::Text}, {L"Hash", SortKind::Number},
    {L"Flags", SortKind::Text},   {L"Index", SortKind::Number},
};

std::vector<DecodedCells> DefinitionRows(const CELF& elf)
{
    std::vector<DecodedCells> rows;
    for (const VersionDefinition& definition : DecodeVersionDefinitions(elf))
    {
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

std::vector<DecodedCells> NeedRows(const CELF& elf)
{
    std::vector<DecodedCells> rows;
    for (const VersionNeed& need : DecodeVersionNeeds(elf))
    {
        char hash[16];
        std::snprintf(hash, sizeof hash, "0x%08x", need.hash);
        rows.push_back({need.file, need.name, hash, VersionFlagsText(need.flags), std::to_string(need.index)});
    }
    return rows;
}

class CVersionDefinitionTable : public CDecodedTable
{
public:
    explicit CVersionDefinitionTable(const CELF& elf)
        : CDecodedTable(elf, DefinitionColumns, DefinitionRows(elf))
    {
    }
};

class CVersionNeedTable : public CDecodedTable
{
public:
    explicit CVersionNeedTable(const CELF& elf)
        : CDecodedTable(elf, NeedColumns, NeedRows(elf))
    {
    }
};

} // namespace

std::unique_ptr<CTableModel> MakeVersionDefinitionTable(const CELF& elf)
{
    return std::make_unique<CVersionDefinitionTable>(elf);
}

std::unique_ptr<CTableModel> MakeVersionNeedTable(const CELF& elf)
{
    return std::make_unique<CVersionNeedTable>(elf);
}
