// Attributes, as readelf -A -W lists them. The rows keep their section and
// vendor as indices into the decoder's texts, each text held once.
#include "elf/Attributes.h"
#include "views/ElfTableModel.h"
#include "views/Tables.h"

namespace {

// Presents the attributes decoded from an ELF image as a table of text columns. The constructor
// decodes once and keeps the result, from which the row count and the cell texts are then read.
// The enumerators must stay in the order of AttributeColumns, because AppendCellText picks the
// text by column number.
enum AttributeColumn
{
    AttributeSection,
    AttributeVendor,
    AttributeTag,
    AttributeValue
};

const TableColumn AttributeColumns[] = {
    {L"Section", SortKind::Text},
    {L"Vendor", SortKind::Text},
    {L"Tag", SortKind::Text},
    {L"Value", SortKind::Text},
};

class CAttributeTable : public CElfTableModel
{
public:
    explicit CAttributeTable(const CELF& elf)
        : CElfTableModel(elf, AttributeColumns)
        , m_decoded(DecodeAttributes(elf))
    {
    }

    unsigned GetRowCount() const override { return static_cast<unsigned>(m_decoded.rows.size()); }
    void AppendCellText(unsigned row, unsigned column, std::wstring& out) const override
    {
        // A row past the end adds nothing to out, as does an unknown column below.
        if (row >= m_decoded.rows.size())
            return;
        const AttributeRow& attribute = m_decoded.rows[row];
        switch (column)
        {
        case AttributeSection:
            AppendWide(out, m_decoded.Section(attribute));
            break;
        case AttributeVendor:
            AppendWide(out, m_decoded.Vendor(attribute));
            break;
        case AttributeTag:
            AppendWide(out, attribute.tag);
            break;
        case AttributeValue:
            AppendWide(out, attribute.value);
            break;
        default:
            break;
        }
    }
    // Each column is declared SortKind::Text, so no number carries an order; a numeric column
    // would need its value returned here.
    uint64_t GetSortNumber(unsigned, unsigned) const override { return 0; }

private:
    AttributeRows m_decoded;
};

} // namespace

std::unique_ptr<CTableModel> MakeAttributeTable(const CELF& elf)
{
    return std::make_unique<CAttributeTable>(elf);
}
