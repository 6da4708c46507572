// Attributes, as readelf -A -W lists them.
#include "elf/Attributes.h"
#include "views/DecodedTable.h"
#include "views/Tables.h"

namespace {

const TableColumn AttributeColumns[] = {
    {L"Section", SortKind::Text},
    {L"Vendor", SortKind::Text},
    {L"Tag", SortKind::Text},
    {L"Value", SortKind::Text},
};

std::vector<DecodedCells> AttributeRows(const CELF& elf)
{
    std::vector<DecodedCells> rows;
    // The texts are moved in the order of AttributeColumns: a cell belongs to a column by its
    // position alone.
    for (AttributeRow& row : DecodeAttributes(elf))
        rows.push_back({std::move(row.section), std::move(row.vendor), std::move(row.tag), std::move(row.value)});
    return rows;
}

// AttributeRows runs as a constructor argument, so the attributes are decoded once, when the table
// is made, and later reads of a cell just index the stored texts.
class CAttributeTable : public CDecodedTable
{
public:
    explicit CAttributeTable(const CELF& elf)
        : CDecodedTable(elf, AttributeColumns, AttributeRows(elf))
    {
    }
};

} // namespace

std::unique_ptr<CTableModel> MakeAttributeTable(const CELF& elf)
{
    return std::make_unique<CAttributeTable>(elf);
}
