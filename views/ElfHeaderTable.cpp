// The ELF Header: one row per line of readelf -h -W, and the interpreter.
#include "elf/HeaderFields.h"
#include "views/DecodedTable.h"
#include "views/Tables.h"

namespace {

const TableColumn HeaderColumns[] = {
    {L"Field", SortKind::Text},
    {L"Value", SortKind::Text},
};

std::vector<DecodedCells> HeaderRows(const CELF& elf)
{
    std::vector<DecodedCells> rows;
    for (HeaderField& field : DecodeHeaderFields(elf))
        rows.push_back({field.name, std::move(field.value)});
    return rows;
}

class CElfHeaderTable : public CDecodedTable
{
public:
    explicit CElfHeaderTable(const CELF& elf)
        : CDecodedTable(elf, HeaderColumns, HeaderRows(elf))
    {
    }
};

} // namespace

std::unique_ptr<CTableModel> MakeElfHeaderTable(const CELF& elf)
{
    return std::make_unique<CElfHeaderTable>(elf);
}
