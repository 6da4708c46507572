// Figures, not a test: the version suffixes of a 200,000-symbol ".dynsym"
// (the map built once, then every suffix) and Go to Address over 1,000,000
// rows, one lookup per typed key of an eight-digit address.
#include <chrono>
#include <cstdio>

#include "elf/Elf.h"
#include "elf/SymbolVersions.h"
#include "tests/common/ElfBuilder.h"
#include "views/AddressLookup.h"

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the system time during a run cannot distort a figure.
double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Writes value in little-endian order, so 20 becomes 14 00 00 00. The bytes must already exist,
// since at() throws past the end.
void Put32(TestSupport::Bytes& bytes, size_t at, uint32_t value)
{
    for (unsigned i = 0; i < 4; ++i)
        bytes.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

// A table model that computes its rows on demand, so a million of them need no storage and the
// lookup's own cost dominates.
class CRows : public CTableModel
{
public:
    explicit CRows(unsigned count)
        : m_count(count)
    {
    }
    unsigned GetColumnCount() const override { return 1; }
    const wchar_t* GetColumnHeader(unsigned) const override { return L"Name"; }
    SortKind GetSortKind(unsigned) const override { return SortKind::Text; }
    unsigned GetRowCount() const override { return m_count; }
    void AppendCellText(unsigned, unsigned, std::wstring& out) const override { out += L"row"; }
    uint64_t GetSortNumber(unsigned, unsigned) const override { return 0; }
    bool HasAddresses() const override { return true; }
    // Rows are adjacent 16-byte spans in ascending order without gaps: row 0 starts at 0x08048000,
    // row 1 at 0x08048010.
    bool GetAddressSpan(unsigned row, AddressSpan& span) const override
    {
        span.start = 0x08048000 + row * 16;
        span.size = 16;
        return true;
    }
    std::wstring GetAddressName(unsigned) const override { return L"row"; }

private:
    unsigned m_count;
};

} // namespace

int main()
{
    const unsigned symbols = 200000, versions = 64;
    TestSupport::CStringTable strings;
    std::vector<ELFSYMBOL> table(symbols, ELFSYMBOL());
    TestSupport::Bytes versym(symbols * 2);
    // Each record takes 28 bytes: a 20-byte version definition followed by its 8-byte name entry.
    TestSupport::Bytes verdef(versions * 28, 0);
    for (unsigned v = 0; v < versions; ++v)
    {
        verdef[v * 28] = 1;
        verdef[v * 28 + 4] = static_cast<uint8_t>(v + 1);
        // Only the first definition carries flag 1, which marks the file's own base version.
        verdef[v * 28 + 2] = v == 0;
        // Offset from the definition to its name entry, which follows directly.
        Put32(verdef, v * 28 + 12, 20);
        // Distance to the next definition; 0 ends the chain at the last one.
        Put32(verdef, v * 28 + 16, v + 1 < versions ? 28 : 0);
        Put32(verdef, v * 28 + 20, strings.Add("VERSION_" + std::to_string(v)));
    }
    for (unsigned i = 1; i < symbols; ++i)
    {
        table[i].st_name = strings.Add("symbol_" + std::to_string(i));
        table[i].st_shndx = 5;
        // Indices cycle through 2 to 64, so the base version 1 is never used: i = 62 gives 64 and
        // i = 63 gives 2. The high byte stays 0, which leaves the hidden bit clear.
        versym[i * 2] = static_cast<uint8_t>(2 + i % (versions - 1));
    }
    TestSupport::CElfBuilder builder;
    // Symbol and version names share this string table, so it is added only after both loops have
    // filled it.
    const unsigned dynstr = builder.AddSection(".dynstr", ElfSectionStringTable, strings.GetBytes());
    const unsigned dynsym = builder.AddSection(".dynsym", 11, TestSupport::ToBytes(table));
    builder.Section(dynsym).sh_link = dynstr;
    builder.Section(builder.AddSection(".gnu.version", 0x6FFFFFFF, versym)).sh_link = dynsym;
    builder.Section(builder.AddSection(".gnu.version_d", 0x6FFFFFFD, verdef)).sh_link = dynstr;
    const TestSupport::CElfImage image = builder.Build();
    const CELF elf(image.bytes.data(), image.bytes.size());

    Clock::time_point start = Clock::now();
    const CSymbolVersions map(elf, dynsym);
    const double built = Seconds(start);
    start = Clock::now();
    // The sum gives every suffix a use and is printed as a check on the work done.
    size_t characters = 0;
    for (unsigned i = 0; i < symbols; ++i)
        characters += map.GetSuffix(i).size();
    const double suffixes = Seconds(start);
    std::printf("versions: %u symbols, map built in %.6f s, every suffix in %.6f s (%zu characters)\n", symbols, built,
                suffixes, characters);

    const unsigned rows = 1000000;
    const CRows model(rows);
    // This address is the start of row 981,568, as (0x08F42400 - 0x08048000) / 16 shows. It lies
    // near the end, where a scan from the first row would be slow.
    const std::wstring typed = L"08F42400";
    start = Clock::now();
    int found = 0;
    for (size_t keys = 1; keys <= typed.size(); ++keys)
    {
        // Reset for each key, so a prefix without a match cannot keep the row of the one before.
        int row = -1;
        DescribeAddress(model, {}, typed.substr(0, keys), row);
        found = row;
    }
    const double lookups = Seconds(start);
    std::printf("go to address: %u rows, %zu keys typed in %.6f s (%.6f s a key), row %d\n", rows, typed.size(),
                lookups, lookups / typed.size(), found);
    return 0;
}
