// The list pages' tables cell by cell against readelf -S, -l, -d, -r and -n
// (all -W) on the fixtures, on Debian's i386, ARM and MIPS files and on
// byte-built files; and the cases readelf cannot show: bounds, spans for Go
// to Address, demangled names, sort keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "elf/Elf.h"
#include "tests/common/ElfBuilder.h"
#include "tests/common/Fixtures.h"
#include "tests/common/OpenedElf.h"
#include "tests/common/ReadelfTables.h"
#include "views/SymbolTableModel.h"
#include "views/TableText.h"
#include "views/Tables.h"

using namespace TestSupport;

namespace {

// One of readelf's blocks and how to compare with it: the table it corresponds to, the options
// that make readelf print it, and the parser that turns that output into one list of cells for
// each row. A new kind of table joins both readelf suites by an entry in Blocks.
struct Block
{
    ElfTable table;
    const char* options;
    std::function<std::vector<ReadelfCells>(const std::string&)> parse;
};

const Block Blocks[] = {
    {ElfTable::Sections, "-S -W", ReadelfSectionRows}, {ElfTable::Segments, "-l -W", ReadelfSegmentRows},
    {ElfTable::Dynamic, "-d -W", ReadelfDynamicRows},  {ElfTable::Relocations, "-r -W", ReadelfRelocationRows},
    {ElfTable::Notes, "-n -W", ReadelfNoteRows},
};

// The two cells must be equal, with two exceptions. UnknownCell on readelf's side accepts whatever
// the table shows. A 15 character cell ending in '*' compares its first 14 characters alone, so
// "ABCDEFGHIJKLMN*" accepts every shown text that begins with those 14 letters, and a shown text
// shorter than that fails.
bool CellMatches(const std::string& expected, const std::string& shown)
{
    if (expected == UnknownCell)
        return true;
    // readelf's cut segment types.
    if (expected.size() == 15 && expected.back() == '*')
        return shown.compare(0, 14, expected, 0, 14) == 0;
    return expected == shown;
}

// Every table of the file against readelf's block; compared counts the rows.
void CompareWithReadelf(const std::string& path, const CELF& elf, unsigned& compared)
{
    // An ASSERT below returns from this function alone: the file's remaining blocks are then
    // skipped, while the calling test goes on to its own checks with the failure already recorded.
    for (const Block& block : Blocks)
    {
        SCOPED_TRACE(std::string(AsciiText(GetTableTitle(block.table))) + " of " + path);
        const std::vector<ReadelfCells> expected = block.parse(RunReadelf(block.options, path));
        // The table is made even when HasTable is about to say the file has none, so MakeTable has
        // to cope with every kind on every file. TableChoice checks that such a table has no rows.
        const std::unique_ptr<CTableModel> table = MakeTable(elf, block.table);
        // Both sides have to agree that the table is missing. Leaving the loop body here also
        // keeps the block out of compared, so a file in which nothing was compared is noticed by
        // the caller.
        if (!HasTable(elf, block.table))
        {
            EXPECT_TRUE(expected.empty()) << "readelf shows rows of a table the file lacks";
            continue;
        }
        // Fatal, because the loop below runs over readelf's rows and asks the table for the same
        // row numbers.
        ASSERT_EQ(table->GetRowCount(), expected.size());
        for (unsigned row = 0; row < expected.size(); ++row)
        {
            // Fatal as well: the column loop is bounded by the table's count and indexes readelf's
            // cells with it, so a shorter parsed row would be read past its end.
            ASSERT_EQ(expected[row].size(), table->GetColumnCount());
            for (unsigned column = 0; column < table->GetColumnCount(); ++column)
            {
                const std::string shown = AsciiText(table->GetCellText(row, column));
                EXPECT_TRUE(CellMatches(expected[row][column], shown))
                    << "row " << row << " column " << AsciiText(table->GetColumnHeader(column)) << ": readelf \""
                    << expected[row][column] << "\", table \"" << shown << "\"";
            }
        }
        compared += static_cast<unsigned>(expected.size());
    }
}

// Debian's files of three machines, and the packages that install them
// (scripts/setup.sh installs them all).
struct DebianFile
{
    const char* path;
    const char* package;
};
// CorpusFiles takes its paths from here and WhatInstalls its packages, so one new entry is both
// tested and explained when it is missing.
const DebianFile DebianFiles[] = {
    {"/usr/lib/i386-linux-gnu/libc.so.6", "libc6:i386"},
    {"/usr/lib/i386-linux-gnu/libstdc++.so.6", "libstdc++6:i386"},
    {"/usr/lib/i386-linux-gnu/libz.so.1", "zlib1g:i386"},
    {"/usr/lib/i386-linux-gnu/libm.so.6", "libc6:i386"},
    {"/usr/lib/i386-linux-gnu/ld-linux.so.2", "libc6:i386"},
    {"/usr/lib32/crt1.o", "libc6-dev-i386"},
    {"/usr/lib32/crti.o", "libc6-dev-i386"},
    {"/usr/lib32/crtn.o", "libc6-dev-i386"},
    {"/usr/arm-linux-gnueabihf/lib/libc.so.6", "libc6-armhf-cross"},
    {"/usr/arm-linux-gnueabihf/lib/libm.so.6", "libc6-armhf-cross"},
    {"/usr/arm-linux-gnueabihf/lib/ld-linux-armhf.so.3", "libc6-armhf-cross"},
    {"/usr/arm-linux-gnueabihf/lib/crt1.o", "libc6-dev-armhf-cross"},
    {"/usr/arm-linux-gnueabihf/lib/crti.o", "libc6-dev-armhf-cross"},
    {"/usr/mipsel-linux-gnu/lib/libc.so.6", "libc6-mipsel-cross"},
    {"/usr/mipsel-linux-gnu/lib/libm.so.6", "libc6-mipsel-cross"},
    {"/usr/mipsel-linux-gnu/lib/ld.so.1", "libc6-mipsel-cross"},
    {"/usr/mipsel-linux-gnu/lib/crt1.o", "libc6-dev-mipsel-cross"},
    {"/usr/mipsel-linux-gnu/lib/crti.o", "libc6-dev-mipsel-cross"},
};

// What to install for a file that is missing: its Debian package, or the
// build for a fixture.
std::string WhatInstalls(const std::string& path)
{
    // Looks for the exact path, so the text passed in has to be the one CorpusFiles produced. A
    // path not in the list is taken for a fixture.
    for (const DebianFile& file : DebianFiles)
        if (path == file.path)
            return std::string("the Debian package ") + file.package;
    return "the fixtures' build (cmake --build, target fixtures)";
}

// The paths that name the test instances. The order counts: each instance carries its index in its
// name, so a path inserted in the middle renumbers the ones after it.
std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> files;
    for (const std::string& name : FixtureNames())
        files.push_back(FixturePath(name));
    for (const char* name : {"dynamic.elf", "features.o", "features.so", "mangled.o", "large/many-sections.o"})
        files.push_back(FixturePath(name));
    for (const DebianFile& file : DebianFiles)
        files.push_back(file.path);
    return files;
}

class TablesAgainstReadelf : public testing::TestWithParam<std::string>
{
};

// readelf reads the file by its path and the tables are built from bytes read from the same path,
// so the two sides describe the same contents. A missing file fails with what to install instead
// of being passed over.
TEST_P(TablesAgainstReadelf, EveryCellAsReadelfPrintsIt)
{
    // Declared outside the try block because the bytes are used after it. Only the reading is
    // guarded: a runtime_error thrown later, while the file is parsed, is not mistaken for a
    // missing file.
    std::vector<uint8_t> bytes;
    try
    {
        bytes = ReadFileBytes(GetParam());
    }
    catch (const std::runtime_error&)
    {
        FAIL() << GetParam() << " is missing: install " << WhatInstalls(GetParam());
    }
    const OpenedElf file(bytes);
    unsigned compared = 0;
    CompareWithReadelf(GetParam(), *file.elf, compared);
    // Without this a parser that returned no rows, on a file whose tables were reported as absent,
    // would pass without one cell compared.
    EXPECT_GT(compared, 0u);
}

INSTANTIATE_TEST_SUITE_P(Corpus, TablesAgainstReadelf, testing::ValuesIn(CorpusFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // The name is the part after the last slash plus the index. The index
                             // is needed because gtest wants unique names and libc.so.6, for one,
                             // occurs for three machines.
                             return TestNameOf(info.param.substr(info.param.find_last_of('/') + 1)) + "_" +
                                    std::to_string(info.index);
                         });

// Byte-built files for what the corpus does not hold: every relocation
// machine with RELA entries, the edges of the section to segment rule, each
// kind of dynamic value and note, machine-specific type names.

Bytes Text(const std::string& text)
{
    // Copies by the string's length, not up to a NUL, so the tables built from it can hold
    // embedded NULs. Callers pass the length to std::string themselves for that reason.
    return Bytes(text.begin(), text.end());
}

// A note with its owner and descriptor padded to 4 bytes.
Bytes Note(const std::string& owner, uint32_t type, const Bytes& descriptor)
{
    // The size in the header counts the owner's NUL but not the padding, so it is taken before the
    // resize. "GNU" gives size 4 and needs no padding; an empty owner gives size 0 and no bytes,
    // not a lone NUL.
    Bytes name = owner.empty() ? Bytes() : Text(owner + std::string(1, '\0'));
    const uint32_t nameSize = static_cast<uint32_t>(name.size());
    name.resize((name.size() + 3) & ~std::size_t(3), 0);
    Bytes desc = descriptor;
    // Rounds up to a multiple of 4: 5 bytes become (5 + 3) & ~3 = 8. The header below still says
    // 5, from the unpadded descriptor, and the next note in a Join starts after the 8.
    desc.resize((desc.size() + 3) & ~std::size_t(3), 0);
    return Join({Words({nameSize, static_cast<uint32_t>(descriptor.size()), type}), name, desc});
}

// The fields not passed, such as the symbol's size, stay zero. The info byte holds the binding in
// its high half and the type in its low half, so 0x12 is a global function and 0x03 a local
// section symbol.
ELFSYMBOL Symbol(uint32_t name, uint32_t value, uint8_t info, uint16_t shndx)
{
    ELFSYMBOL symbol = {};
    symbol.st_name = name;
    symbol.st_value = value;
    symbol.st_info = info;
    symbol.st_shndx = shndx;
    return symbol;
}

// Bits of sh_flags, combined with | where the sections are made.
const uint32_t Write = 1, Alloc = 2, Exec = 4, Tls = 0x400;

// .text, .strtab, .symtab (null, a function, a section symbol, a C++ name),
// .rela.text and .rel.data; types 1, 2, 8 and 255 of the machine.
CElfImage Relocations(uint16_t machine)
{
    CElfBuilder builder;
    builder.Header().e_machine = machine;
    // Sections are numbered in the order they are added, from 1: .text 1, .strtab 2, .symtab 3,
    // .rela.text 4, .rel.data 5. RelocationsLinkedTo edits section 5 by number and its cases link
    // to 2, 3 and 5, so a section put in between would change what they test.
    const unsigned text = builder.AddSection(".text", 1, Bytes(32, 0x90));
    builder.Section(text).sh_flags = Alloc | Exec;
    CStringTable strings;
    // The symbols' positions are the numbers the relocations use: 1 is alpha, 2 the section
    // symbol, 3 the C++ name. Symbol 2 has no name of its own, and TableAddresses expects the name
    // of its section, .text, in its place.
    const std::vector<ELFSYMBOL> symbols = {
        Symbol(0, 0, 0, 0),
        Symbol(strings.Add("alpha"), 0x10, 0x12, static_cast<uint16_t>(text)),
        Symbol(0, 0, 0x03, static_cast<uint16_t>(text)),
        Symbol(strings.Add("_ZN6shapes4areaEii"), 0x20, 0x12, 0),
    };
    // Added after the symbols are made, since GetBytes has to see the names they put into strings.
    const unsigned strtab = builder.AddSection(".strtab", ElfSectionStringTable, strings.GetBytes());
    const unsigned symtab = builder.AddSection(".symtab", ElfSectionSymbolTable, ToBytes(symbols));
    builder.Section(symtab).sh_link = strtab;
    builder.Section(symtab).sh_info = 1;
    builder.Section(symtab).sh_entsize = 16;
    // Three words an entry: offset, symbol number shifted left by 8 with the type in the low byte,
    // addend. The second is at 0x4, symbol 2, type 2, addend 0xFFFFFFFC, which is -4. The third
    // has symbol 0, so it shows its type where a name is wanted. TableSorting relies on these
    // addends.
    const unsigned rela = builder.AddSection(".rela.text", 4,
                                             Words({0x0, (1 << 8) | 1, 0x1C, 0x4, (2 << 8) | 2, 0xFFFFFFFC, 0x8, 8,
                                                    0x1C, 0xC, (3 << 8) | 2, 0, 0x10, (1 << 8) | 255, 0x80000000}));
    // Two words an entry, with no addend: symbol 3 with type 1 at 0x20, and symbol 0 with type 8
    // at 0x24. They become rows 5 and 6 of the table, after the five entries of .rela.text.
    const unsigned rel = builder.AddSection(".rel.data", 9, Words({0x20, (3 << 8) | 1, 0x24, 8}));
    for (unsigned index : {rela, rel})
    {
        // The link leads from the relocations to their symbol table, whose own link leads on to
        // the strings: a symbol's name is found only through both steps.
        builder.Section(index).sh_link = symtab;
        builder.Section(index).sh_info = text;
        builder.Section(index).sh_flags = 0x40;
        // The size of one entry: three words with an addend, two without.
        builder.Section(index).sh_entsize = index == rela ? 12 : 8;
    }
    return builder.Build();
}

// The address is the file offset plus 0x8000, the same rule Mapping applies to its sections, so a
// section and a segment that overlap in the file overlap in memory too. The default flags, 4, mean
// readable only.
ELFPROGRAMHEADER Segment(uint32_t type, uint32_t offset, uint32_t fileSize, uint32_t memorySize, uint32_t flags = 4)
{
    ELFPROGRAMHEADER segment = {};
    segment.p_type = type;
    segment.p_offset = offset;
    segment.p_vaddr = segment.p_paddr = 0x8000 + offset;
    segment.p_filesz = fileSize;
    segment.p_memsz = memorySize;
    segment.p_flags = flags;
    segment.p_align = 4;
    return segment;
}

// Sections at addresses 0x8000 + offset, and segments that end at, start at
// or hold nothing but empty sections, a .bss in a segment's memory tail and
// TLS data.
CElfImage Mapping()
{
    CElfBuilder builder;
    builder.Header().e_type = 2;
    struct Part
    {
        const char* name;
        uint32_t type, flags, size;
    };
    const Part parts[] = {
        {".a", 1, Alloc | Exec, 16},
        {".edge", 1, Alloc, 0},
        {".note", 7, Alloc, 24},
        {".b", 1, Alloc | Write, 16},
        {".tdata", 1, Alloc | Write | Tls, 8},
        {".tbss", 8, Alloc | Write | Tls, 8},
        {".bss", 8, Alloc | Write, 32},
        {".comment", 1, 0, 8},
    };
    // The section numbers in the order of parts, so index[0] is .a and index[7] is .comment. The
    // offsets and segments below pick sections by that position, which ties them to the order of
    // parts.
    std::vector<unsigned> index;
    for (const Part& part : parts)
    {
        const Bytes data = part.type == 7 ? Note("GNU", 3, Bytes(12, 0xAB)) : Bytes(part.size, 0x11);
        index.push_back(builder.AddSection(part.name, part.type, data));
        builder.Section(index.back()).sh_flags = part.flags;
    }
    // NOBITS sections take no file bytes: their offsets are the next one's.
    for (unsigned i : index)
        if (builder.Section(i).sh_flags & Alloc)
            builder.Section(i).sh_addr = 0x8000 + builder.DataOffset(i);
    // Offsets can be asked only now that the sections are in the builder. The segments are written
    // in terms of them, so they follow when a part's size changes.
    const uint32_t a = builder.DataOffset(index[0]), edge = builder.DataOffset(index[1]);
    const uint32_t note = builder.DataOffset(index[2]), b = builder.DataOffset(index[3]);
    const uint32_t tdata = builder.DataOffset(index[4]), comment = builder.DataOffset(index[7]);
    // Replaces the address the loop gave. Both .tbss and .bss start right after the 8 bytes of
    // .tdata: .tbss takes up no room in a loaded segment, so the two share an address and only
    // their Tls flag tells where each belongs.
    builder.Section(index[5]).sh_addr = 0x8000 + tdata + 8;
    builder.Section(index[6]).sh_addr = 0x8000 + tdata + 8;
    // The order of these calls is the order of the table's rows. TableAddresses reads row 4, the
    // writable segment, and row 7, the one at offset 0.
    builder.AddSegment(Segment(6, 0, 0, 0));                                  // PHDR holds nothing
    builder.AddSegment(Segment(1, a, edge - a, edge - a, 5));                 // ends where .edge starts
    builder.AddSegment(Segment(1, edge, 0, 0));                               // empty, at .edge
    builder.AddSegment(Segment(4, note, 24, 24));                             // NOTE: not .edge at its start
    // From .b to the end of .tdata in the file, and 32 bytes more in memory, which is the size of
    // .bss. A rule that looked at file sizes alone would leave .bss out.
    builder.AddSegment(Segment(1, b, tdata + 8 - b, tdata + 8 - b + 32, 6));  // .bss in the memory tail
    // The file part is .tdata's 8 bytes; the memory size adds the 8 of .tbss.
    builder.AddSegment(Segment(7, tdata, 8, 16));                             // TLS: .tdata and .tbss
    builder.AddSegment(Segment(0x6474E552, b, tdata + 8 - b, tdata + 8 - b)); // RELRO
    builder.AddSegment(Segment(0x6474E551, 0, 0, 0, 6));                      // GNU_STACK
    builder.AddSegment(Segment(0x60000001, comment, 8, 8));                   // not allocated, other type
    return builder.Build();
}

// .dynstr and .dynamic with every kind of value readelf writes, then
// entries after DT_NULL that neither shows; PT_DYNAMIC so readelf looks.
CElfImage Dynamic(uint16_t machine)
{
    CElfBuilder builder;
    builder.Header().e_type = 3;
    builder.Header().e_machine = machine;
    // Length 34 leaves out the NUL after "ver". The offsets used below are 1 for libc.so.6, 11 for
    // libself.so and 22 for /opt/lib; 33 is the last letter, a name that runs to the end of the
    // table with no NUL, and 0xFFFF lies outside it.
    const Bytes strings = Text(std::string("\0libc.so.6\0libself.so\0/opt/lib\0ver\0", 34));
    const unsigned dynstr = builder.AddSection(".dynstr", ElfSectionStringTable, strings);
    builder.Section(dynstr).sh_flags = Alloc;
    // Pairs of tag and value. Tags from 0x70000000 up to 0x7FFFFFFF are set aside for processors,
    // so the same words can read differently for each of the machines BuiltCases passes in.
    const Bytes entries = Words({
        1,          1,          14,         11,   15,         22,         29,         22,         1,          33,
        1,          0xFFFF,     2,          0x40, 20,         17,         20,         7,          20,         0x1F,
        20,         0x70000001, 30,         0x1B, 30,         0x40000000, 0x6FFFFFFB, 0x08000001, 0x6FFFFFFB, 0,
        0x6FFFFFFB, 0x80000000, 0x6FFFFFFF, 2,    0x6FFFFEF5, 0x1A0,      24,         0,          0x6FFFFDFC, 3,
        0x6FFFFDF5, 951782400,  0x7FFFFFFD, 1,    0x7FFFFFFF, 1,          0x6FFFFEFA, 0x500,      0x7FFFFFFE, 11,
        0x1F,       5,          0x6000000D, 6,    0x70000001, 7,          0x70000002, 86399,      0x70000004, 31,
        0x70000005, 0x12,       0x70000005, 0,    0x7000000A, 9,          0x70000016, 0x8000,     0x6FFFFDFE, 8,
        0x6FFFFFF9, 12,         0,          0,    1,          1,          0,          0,
    });
    const unsigned dynamic = builder.AddSection(".dynamic", 6, entries);
    builder.Section(dynamic).sh_link = dynstr;
    builder.Section(dynamic).sh_flags = Alloc | Write;
    builder.Section(dynamic).sh_entsize = 8;
    // The segments need the place of .dynamic in the file, so the section is added first. The
    // loaded segment runs from 0 to the end of the entries and so covers the dynamic one, which
    // spans the entries exactly.
    const uint32_t at = builder.DataOffset(dynamic);
    builder.AddSegment(Segment(1, 0, at + static_cast<uint32_t>(entries.size()), at + entries.size(), 6));
    builder.AddSegment(Segment(2, at, static_cast<uint32_t>(entries.size()), static_cast<uint32_t>(entries.size())));
    return builder.Build();
}

// Notes of every kind the table describes in readelf's words, and some it
// shows as bytes.
CElfImage Notes()
{
    CElfBuilder builder;
    // The first word is the system and the next three are the version. BrokenCases shows the same
    // layout in a cell: 3, 1, 2, 3 reads "OS: FreeBSD, ABI: 1.2.3".
    const Bytes abi = Note("GNU", 1, Words({0, 3, 2, 0}));
    const Bytes hurd = Note("GNU", 1, Words({1, 0, 5, 1}));
    const Bytes strange = Note("GNU", 1, Words({9, 1, 2, 3}));
    // Five bytes, so three bytes of padding follow. A reader that stepped by the unpadded size
    // would lose its place before the next note.
    const Bytes id = Note("GNU", 3, Bytes{0xDE, 0xAD, 0xBE, 0xEF, 0x01});
    const Bytes gold = Note("GNU", 4, Text(std::string("gold 1.16\0", 10)));
    // Triples of type, size and value. Each value is 4 bytes, which needs no padding in a 32-bit
    // file, so the four properties follow each other directly.
    const Bytes property =
        Note("GNU", 5, Words({0xC0000002, 4, 3, 0xC0010001, 4, 0x5, 0xC0008002, 4, 0x4, 1, 4, 0x2000}));
    const Bytes plain = Note("", 1, Bytes{1, 2, 3});
    const Bytes other = Note("XYZ", 9, Bytes{0xFF, 0x00, 0x7F, 0x80, 0x10});
    const Bytes empty = Note("GNU", 0x102, Bytes());
    const unsigned first = builder.AddSection(".note.one", 7, Join({abi, hurd, strange, id, gold}));
    const unsigned second = builder.AddSection(".note.two", 7, Join({property, plain, other, empty}));
    // The same 4 bytes Note pads to, so the notes are found where they were put.
    for (unsigned index : {first, second})
        builder.Section(index).sh_addralign = 4;
    return builder.Build();
}

// Sections and segments of types with names for some machines only.
const uint32_t SectionTypes[] = {1,          2,          3,          4,          5,          6,          7,
                                 8,          9,          10,         11,         14,         15,         16,
                                 17,         18,         19,         0x6FFFFFF5, 0x6FFFFFF6, 0x6FFFFFF7, 0x6FFFFFFD,
                                 0x6FFFFFFE, 0x6FFFFFFF, 0x6FFF4C03, 0x70000000, 0x70000001, 0x70000003, 0x70000006,
                                 0x7000000D, 0x7000001E, 0x7000002A};
const uint32_t SegmentTypes[] = {0,          1,          2,          3,          4,          5,
                                 6,          7,          0x6474E550, 0x6474E551, 0x6474E552, 0x6474E553,
                                 0x6474E554, 0x65A3DBE6, 0x70000000, 0x70000001, 0x70000002, 0x70000003};

// One section for each of SectionTypes and one segment for each of SegmentTypes. The machine
// matters because types from 0x70000000 up have a name on some machines and none, or a different
// one, on others.
CElfImage Types(uint16_t machine)
{
    CElfBuilder builder;
    builder.Header().e_machine = machine;
    builder.Header().e_type = 2;
    uint32_t flags = 1;
    for (uint32_t type : SectionTypes)
    {
        // The name holds the type in decimal, ".s1879048192" for 0x70000000, so a differing row
        // can be traced to its type. Four zero bytes are too few for a whole relocation, dynamic
        // entry or note header, which keeps the case to the types themselves.
        const unsigned index = builder.AddSection(".s" + std::to_string(type), type, Bytes(4, 0));
        // Each single flag bit, then every bit at once.
        builder.Section(index).sh_flags = flags == 0 ? 0xFFFFFFFF : flags;
        // readelf prints its own entry size where the file's is not the
        // one the type has; the table shows the file's.
        const std::map<uint32_t, uint32_t> entrySizes = {{2, 16}, {4, 12}, {9, 8}, {11, 16}, {17, 4}, {19, 4}};
        // A type that is not in the map keeps the entry size the builder gave its section.
        if (entrySizes.count(type) != 0)
            builder.Section(index).sh_entsize = entrySizes.at(type);
        flags <<= 1;
    }
    // The segments have no size, so those of the dynamic and note types bring no contents with
    // them. Flags 7 are readable, writable and executable together.
    for (uint32_t type : SegmentTypes)
        builder.AddSegment(Segment(type, 0x100, 0, 0, 7));
    return builder.Build();
}

// A file to build and the name it goes by. The name becomes part of the test's name and of a file
// name, so it has to be unique and made of letters, digits and underscores. The image is built
// when the test runs, not when the cases are listed.
struct BuiltCase
{
    std::string name;
    std::function<CElfImage()> build;
};

// Found by gtest through overload lookup when it prints a parameter; without it gtest would print
// the struct's raw bytes.
void PrintTo(const BuiltCase& built, std::ostream* os)
{
    *os << built.name;
}

std::vector<BuiltCase> BuiltCases()
{
    std::vector<BuiltCase> cases = {{"mapping", Mapping}, {"notes", Notes}};
    // Intel 386, ARM, MIPS, RISC-V, AVR, x86-64 (x32), Xtensa.
    for (uint16_t machine : {3, 40, 8, 243, 83, 62, 94})
        cases.push_back({"relocations_" + std::to_string(machine), [machine] { return Relocations(machine); }});
    // The machine is captured by value, here and in the other loops: build is called long after
    // the loop variable is gone.
    for (uint16_t machine : {3, 8, 40})
        cases.push_back({"dynamic_" + std::to_string(machine), [machine] { return Dynamic(machine); }});
    for (uint16_t machine : {3, 40, 8, 243, 62, 15, 50})
        cases.push_back({"types_" + std::to_string(machine), [machine] { return Types(machine); }});
    return cases;
}

class BuiltAgainstReadelf : public testing::TestWithParam<BuiltCase>
{
};

// The image goes to a file for readelf, and the same bytes go straight from memory to OpenedElf.
TEST_P(BuiltAgainstReadelf, EveryCellAsReadelfPrintsIt)
{
    const CElfImage image = GetParam().build();
    // The case's name keeps the files apart when several cases run at the same time.
    const std::string path = testing::TempDir() + "zentrel-tables-" + GetParam().name + ".elf";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(image.bytes.data(), 1, image.bytes.size(), file), image.bytes.size());
    // Closed before the comparison: readelf opens the path itself, and bytes still in the stream's
    // buffer would be missing from what it reads.
    std::fclose(file);
    const OpenedElf opened(image.bytes);
    unsigned compared = 0;
    CompareWithReadelf(path, *opened.elf, compared);
    EXPECT_GT(compared, 0u);
    // The variable counts as soon as it exists, whatever its value, and leaves the files in place
    // to run readelf on by hand.
    if (std::getenv("ZENTREL_KEEP_TABLE_FILES") == nullptr)
        std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Built, BuiltAgainstReadelf, testing::ValuesIn(BuiltCases()),
                         [](const testing::TestParamInfo<BuiltCase>& info) { return info.param.name; });

// What readelf cannot show: the spans and names Go to Address reads, names
// demangled, sort keys, and files whose tables are broken.

struct SpanCase
{
    ElfTable table;
    unsigned row;
    bool holds;
    uint32_t start, size;
    const wchar_t* name;
};

TEST(TableAddresses, SpansAndNamesOfRows)
{
    const OpenedElf mapping(Mapping().bytes);
    const OpenedElf relocations(Relocations(3).bytes);
    // The expected addresses come from a fresh build of the same image, which gives the same
    // offsets each time. Section 1 is .a and section 4 is .b; .edge then follows at a + 16, since
    // .a is 16 bytes long.
    const uint32_t a = 0x8000 + CElfImage(Mapping()).Section(1).sh_offset;
    const uint32_t b = 0x8000 + CElfImage(Mapping()).Section(4).sh_offset;
    const SpanCase cases[] = {
        {ElfTable::Sections, 1, true, a, 16, L".a"},
        {ElfTable::Sections, 2, true, a + 16, 0, L".edge"}, // allocated, empty
        {ElfTable::Sections, 8, false, 0, 0, L".comment"},  // not allocated
        {ElfTable::Sections, 0, false, 0, 0, L""},
        {ElfTable::Segments, 4, true, b, CElfImage(Mapping()).Segment(4).p_memsz, L"Segment 4"},
        {ElfTable::Segments, 7, true, 0x8000, 0, L"Segment 7"},
    };
    for (const SpanCase& c : cases)
    {
        SCOPED_TRACE(AsciiText(GetTableTitle(c.table)) + " row " + std::to_string(c.row));
        const auto table = MakeTable(*mapping.elf, c.table);
        ASSERT_TRUE(table->HasAddresses());
        AddressSpan span;
        ASSERT_EQ(table->GetAddressSpan(c.row, span), c.holds);
        if (c.holds)
        {
            EXPECT_EQ(span.start, c.start);
            EXPECT_EQ(span.size, c.size);
        }
        EXPECT_EQ(table->GetAddressName(c.row), c.name);
    }

    // A relocation holds its offset alone and is named by its symbol, or
    // by its type without one.
    const auto table = MakeTable(*relocations.elf, ElfTable::Relocations);
    // Row 1 points to the nameless section symbol and is named after its section. Rows 2 and 6
    // have symbol 0, so the name is that of type 8. Row 6 comes from .rel.data, whose rows
    // continue the count after the five of .rela.text.
    const struct
    {
        unsigned row;
        uint32_t offset;
        const wchar_t* name;
    } rows[] = {{0, 0x0, L"alpha"}, {1, 0x4, L".text"}, {2, 0x8, L"R_386_RELATIVE"}, {6, 0x24, L"R_386_RELATIVE"}};
    for (const auto& row : rows)
    {
        AddressSpan span;
        ASSERT_TRUE(table->GetAddressSpan(row.row, span));
        EXPECT_EQ(span.start, row.offset);
        EXPECT_EQ(span.size, 0u);
        EXPECT_EQ(table->GetAddressName(row.row), row.name) << "row " << row.row;
    }
    // The row count is one past the last row, which must be refused. The span parameter is a
    // non-const reference and cannot take a plain temporary; the dereferenced pointer is an lvalue
    // that lives until the call is over.
    EXPECT_FALSE(table->GetAddressSpan(table->GetRowCount(), *std::make_unique<AddressSpan>()));
    // This file has neither notes nor a dynamic section, so the answer here belongs to the kind of
    // table and does not wait for rows.
    EXPECT_FALSE(MakeTable(*relocations.elf, ElfTable::Notes)->HasAddresses());
    EXPECT_FALSE(MakeTable(*relocations.elf, ElfTable::Dynamic)->HasAddresses());
}

// Runs c++filt in a shell and returns what it prints. Single quotes keep the shell from changing
// characters such as '$', so the name must not hold a single quote itself. When popen fails the
// pointer is null, the loop does not run and the result is empty, which then differs from the
// table's cell.
std::string Filtered(const std::string& name)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("c++filt '" + name + "'").c_str(), "r"), &pclose);
    std::string text;
    char chunk[4096];
    std::size_t got;
    while (pipe && (got = std::fread(chunk, 1, sizeof(chunk), pipe.get())) > 0)
        text.append(chunk, got);
    // c++filt ends its answer with a newline that the table's cell does not have.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

TEST(TableDemangling, SymbolNamesAsCxxFiltWritesThem)
{
    const OpenedElf file("mangled.o");
    const auto table = MakeTable(*file.elf, ElfTable::Relocations);
    // A column number written out by hand; the check of the header below catches a change in the
    // order of columns.
    const unsigned name = 5;
    ASSERT_EQ(table->GetColumnHeader(name), std::wstring(L"Symbol Name"));
    ASSERT_TRUE(table->HasDemangledNames());
    // Read before the switch, so these are the names as the file has them. They serve as input for
    // c++filt and as what must come back when the switch is turned off.
    std::vector<std::string> mangled;
    for (unsigned row = 0; row < table->GetRowCount(); ++row)
        mangled.push_back(AsciiText(table->GetCellText(row, name)));
    // At least one C++ name has to be there, or the comparison after the switch would show only
    // that plain names stay as they are.
    ASSERT_NE(std::count_if(mangled.begin(), mangled.end(), [](const std::string& n) { return n.rfind("_Z", 0) == 0; }),
              0);

    // The result says whether the switch changed anything, which is why the same call right after
    // it returns false.
    EXPECT_TRUE(table->SetDemangled(true));
    EXPECT_FALSE(table->SetDemangled(true)) << "nothing changes the second time";
    for (unsigned row = 0; row < table->GetRowCount(); ++row)
    {
        // Only names that start with "_Z" go to c++filt; the others must come through the switch
        // unchanged.
        const std::string expected = mangled[row].rfind("_Z", 0) == 0 ? Filtered(mangled[row]) : mangled[row];
        EXPECT_EQ(AsciiText(table->GetCellText(row, name)), expected);
    }
    EXPECT_TRUE(table->SetDemangled(false));
    EXPECT_EQ(AsciiText(table->GetCellText(0, name)), mangled[0]);

    // Without C++ names nothing changes.
    const OpenedElf plain("prog.o");
    EXPECT_FALSE(MakeTable(*plain.elf, ElfTable::Relocations)->SetDemangled(true));
}

TEST(TableSorting, KeysFollowTheValuesNotTheirTexts)
{
    const OpenedElf file(Relocations(3).bytes);
    const auto table = MakeTable(*file.elf, ElfTable::Relocations);
    const unsigned addend = 6, offset = 1;
    ASSERT_EQ(table->GetSortKind(addend), SortKind::Number);
    // Rows 0..4 are RELA: 0x1C, -0x4, 0x1C, 0x0, -0x80000000; 5 and 6 REL.
    EXPECT_LT(table->GetSortNumber(4, addend), table->GetSortNumber(1, addend));
    // Keys are unsigned, so a raw addend would not do: -4 is 0xFFFFFFFC and would land after 0x1C.
    // The checks together ask for the signed order -0x80000000, -4, 0, 0x1C, with the rows that
    // have no addend before them.
    EXPECT_LT(table->GetSortNumber(1, addend), table->GetSortNumber(3, addend));
    EXPECT_LT(table->GetSortNumber(3, addend), table->GetSortNumber(0, addend));
    EXPECT_LT(table->GetSortNumber(5, addend), table->GetSortNumber(4, addend)) << "REL rows first";
    EXPECT_EQ(table->GetSortNumber(6, offset), 0x24u);
    EXPECT_EQ(table->GetSortKind(3), SortKind::Text);
    // A column sorted as text has no number of its own, and its key is 0.
    EXPECT_EQ(table->GetSortNumber(0, 3), 0u);
}

// Broken tables: the case's file, its table and what must be shown.
struct BrokenCase
{
    const char* name;
    std::function<CElfImage()> build;
    ElfTable table;
    unsigned rows;
    std::vector<std::pair<unsigned, std::vector<std::wstring>>> cells; // row -> whole row
};

void PrintTo(const BrokenCase& c, std::ostream* os)
{
    *os << c.name;
}

// .dynstr is section 1 here, which is why the link defaults to 1; another value makes the names
// unreachable. There are no segments, so the table has to be found through the section.
CElfImage DynamicOnly(const Bytes& strings, const Bytes& entries, uint32_t link = 1)
{
    CElfBuilder builder;
    builder.AddSection(".dynstr", ElfSectionStringTable, strings);
    const unsigned dynamic = builder.AddSection(".dynamic", 6, entries);
    builder.Section(dynamic).sh_link = link;
    return builder.Build();
}

// Takes the image of Relocations and breaks .rel.data alone. An entry there is an offset and then
// the info word, so + 4 rewrites the symbol and type of its first entry, row 5 of the table.
// Symbols run from 0 to 3, so (4 << 8) | 1 asks for one past the last.
CElfImage RelocationsLinkedTo(uint32_t link, uint32_t info)
{
    CElfImage image = Relocations(3);
    ELFSECTIONHEADER rel = image.Section(5);
    rel.sh_link = link;
    image.SetSection(5, rel);
    image.Put32(rel.sh_offset + 4, info);
    return image;
}

// With asSegment the bytes sit in an ordinary .data section, so only the note segment leads to
// them. It is added second, after a loaded one, and the table therefore names the place "Segment
// 1".
CElfImage NoteBytes(const Bytes& bytes, bool asSegment = false)
{
    CElfBuilder builder;
    const unsigned note = builder.AddSection(asSegment ? ".data" : ".note", asSegment ? 1 : 7, bytes);
    if (asSegment)
    {
        builder.AddSegment(Segment(1, 0, 0x34, 0x34));
        builder.AddSegment(Segment(4, builder.DataOffset(note), static_cast<uint32_t>(bytes.size()),
                                   static_cast<uint32_t>(bytes.size())));
    }
    return builder.Build();
}

const BrokenCase BrokenCases[] = {
    {"dynamic_without_null",
     [] {
         // Three whole entries and half of a fourth, with no null entry to end them. The table
         // stops at the last whole one, so three rows are expected.
         return DynamicOnly(Text(std::string("\0a\0", 3)), Join({Words({1, 1, 0x18, 0, 0xC, 0x80}), Bytes(4, 0)}));
     },
     ElfTable::Dynamic,
     3,
     {{0, {L"0x00000001", L"NEEDED", L"Shared library: [a]"}}, {2, {L"0x0000000C", L"INIT", L"0x80"}}}},
    {"dynamic_names_outside_their_table",
     [] {
         // The string table is 4 bytes with no NUL at its end. Offset 3 still gives "c", cut off
         // by the end of the table; offset 4 is the first one outside, and from there on the value
         // is shown as a number.
         return DynamicOnly(Text(std::string("\0abc", 4)), Words({1, 3, 1, 4, 14, 0xFFFFFFFF, 0, 0}));
     },
     ElfTable::Dynamic,
     4,
     {{0, {L"0x00000001", L"NEEDED", L"Shared library: [c]"}},
      {1, {L"0x00000001", L"NEEDED", L"0x4"}},
      {2, {L"0x0000000E", L"SONAME", L"0xffffffff"}}}},
    {"dynamic_strings_linked_past_the_sections",
     [] {
         // Section 99 does not exist, so there is no string table to read and offset 1 is shown as
         // 0x1, although .dynstr does hold a name there.
         return DynamicOnly(Text(std::string("\0a\0", 3)), Words({1, 1, 0, 0}), 99);
     },
     ElfTable::Dynamic,
     2,
     {{0, {L"0x00000001", L"NEEDED", L"0x1"}}}},
    {"relocation_symbol_past_its_table",
     [] { return RelocationsLinkedTo(3, (4 << 8) | 1); },
     ElfTable::Relocations,
     7,
     {{5, {L".rel.data", L"0x00000020", L"0x00000401", L"R_386_32", L"", L"<4>", L""}}}},
    {"relocations_linked_to_themselves",
     [] { return RelocationsLinkedTo(5, (3 << 8) | 1); },
     ElfTable::Relocations,
     7,
     {{5, {L".rel.data", L"0x00000020", L"0x00000301", L"R_386_32", L"", L"<3>", L""}},
      {6, {L".rel.data", L"0x00000024", L"0x00000008", L"R_386_RELATIVE", L"", L"", L""}}}},
    {"relocations_linked_to_a_string_table",
     [] { return RelocationsLinkedTo(2, (1 << 8) | 2); },
     ElfTable::Relocations,
     7,
     {{5, {L".rel.data", L"0x00000020", L"0x00000102", L"R_386_PC32", L"", L"<1>", L""}}}},
    {"note_sizes_that_wrap",
     [] {
         // One good note and then a header with both sizes 0xFFFFFFFF. Rounded up to 4 in 32 bits,
         // such a size wraps to 0, which would make the second note look empty and in bounds. Only
         // the first may be shown.
         return NoteBytes(Join({Note("GNU", 3, Bytes{1, 2}), Words({0xFFFFFFFF, 0xFFFFFFFF, 1}), Bytes(8, 0)}));
     },
     ElfTable::Notes,
     1,
     {{0, {L".note", L"GNU", L"0x00000002", L"NT_GNU_BUILD_ID (unique build ID bitstring)", L"0102"}}}},
    {"note_name_size_wraps_past_the_descriptor",
     [] {
         // The sizes add up to 0xFFFFFFF0 + 0x10, which is 0 in 32 bits: a check of the sum alone
         // would let the note through. Each size has to be held against what is left of the
         // section.
         return NoteBytes(Join({Words({0xFFFFFFF0, 0x10, 1}), Bytes(16, 0)}));
     },
     ElfTable::Notes,
     0,
     {}},
    {"note_descriptor_past_its_section",
     [] {
         // The name fits and the section ends right after it. Rounding 0xFFFFFFFD up to 4 gives 0
         // in 32 bits, which would seem to fit in the nothing that is left.
         return NoteBytes(Join({Words({4, 0xFFFFFFFD, 1}), Text(std::string("GNU\0", 4))}));
     },
     ElfTable::Notes,
     0,
     {}},
    {"notes_of_a_segment",
     [] {
         return NoteBytes(Note("GNU", 1, Words({3, 1, 2, 3})), true);
     },
     ElfTable::Notes,
     1,
     {{0, {L"Segment 1", L"GNU", L"0x00000010", L"NT_GNU_ABI_TAG (ABI version tag)", L"OS: FreeBSD, ABI: 1.2.3"}}}},
};

class BrokenTables : public testing::TestWithParam<BrokenCase>
{
};

TEST_P(BrokenTables, ShowOnlyWhatTheBytesHold)
{
    const OpenedElf file(GetParam().build().bytes);
    // Holds for the note cases with no rows too: a file has the table when it has the section,
    // whether or not a note in it can be read.
    ASSERT_TRUE(HasTable(*file.elf, GetParam().table));
    const auto table = MakeTable(*file.elf, GetParam().table);
    ASSERT_EQ(table->GetRowCount(), GetParam().rows);
    for (const auto& row : GetParam().cells)
    {
        ASSERT_EQ(row.second.size(), table->GetColumnCount());
        for (unsigned column = 0; column < table->GetColumnCount(); ++column)
            EXPECT_EQ(table->GetCellText(row.first, column), row.second[column])
                << "row " << row.first << " column " << column;
    }
    // Past the last row every cell is empty.
    for (unsigned column = 0; column < table->GetColumnCount(); ++column)
        EXPECT_EQ(table->GetCellText(GetParam().rows, column), L"");
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenTables, testing::ValuesIn(BrokenCases),
                         [](const testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

// What a copy and a Find ask of a whole row is what its cells say: every
// row's texts at once equal its cells one by one, and a row holds a text
// just when one of its searched cells does, for texts taken from the cells
// (in either case) and one no cell holds.
TEST(TableRows, WholeRowsAnswerAsTheirCells)
{
    // Counted across the files and tables, so that the check at the end can tell a real run from
    // one whose tables were nearly empty.
    unsigned rows = 0;
    for (const char* name : {"dynamic.elf", "features.so", "mangled.o", "prog.elf", "shared.so"})
    {
        const OpenedElf file(name);
        // Goes through every table the file offers, so kinds that are not compared with readelf in
        // this suite are held to the same rule.
        for (const ElfTable kind : GetTables(*file.elf))
        {
            const std::unique_ptr<CTableModel> table = MakeTable(*file.elf, kind);
            const unsigned columns = table->GetColumnCount();
            for (unsigned row = 0; row < table->GetRowCount(); ++row, ++rows)
            {
                const std::string what =
                    std::string(name) + " " + AsciiText(GetTableTitle(kind)) + " row " + std::to_string(row);
                // Made anew for each row, because AppendRowTexts adds to the strings it is given.
                // It needs one string for each column.
                std::vector<std::wstring> whole(columns);
                table->AppendRowTexts(row, whole.data());
                std::vector<std::wstring> texts = {L"\x01absent"};
                for (unsigned column = 0; column < columns; ++column)
                {
                    const std::wstring cell = table->GetCellText(row, column);
                    EXPECT_TRUE(whole[column] == cell) << what << " column " << column;
                    // Three characters are needed for the last-three substring below; a shorter
                    // cell would make size() - 3 wrap. "NEEDED" gives "EE" from its inside, and
                    // "DED" and "ded" from its end.
                    if (cell.size() >= 3)
                    {
                        texts.push_back(cell.substr(1, 2));
                        std::wstring upper = cell.substr(cell.size() - 3);
                        std::wstring lower = upper;
                        for (wchar_t& c : upper)
                            c = static_cast<wchar_t>(std::towupper(c));
                        for (wchar_t& c : lower)
                            c = static_cast<wchar_t>(std::towlower(c));
                        texts.push_back(upper);
                        texts.push_back(lower);
                    }
                }
                for (const std::wstring& text : texts)
                {
                    for (const bool matchCase : {false, true})
                    {
                        // Works out the answer the slow way, cell by cell. A column that is not
                        // searched is left out even when its cell holds the text, and RowContains
                        // has to leave it out too.
                        bool inCell = false;
                        for (unsigned column = 0; column < columns; ++column)
                            inCell = inCell ||
                                     (table->IsSearched(column) && table->CellContains(row, column, text, matchCase));
                        EXPECT_EQ(table->RowContains(row, text, matchCase), inCell)
                            << what << " \"" << AsciiText(text) << "\" " << matchCase;
                    }
                }
            }
        }
    }
    EXPECT_GT(rows, 100u);
}

// Names longer than CELF::MaxStringLength: each cell that shows one ends
// with "...", in its text, in a copy and to Find, in every table and the
// symbol list.
TEST(TableCuts, LongNamesEndWithDots)
{
    const std::string name(5000, 'q');
    CElfBuilder builder;
    builder.Header().e_type = 3;
    // The name starts at offset 1, after the leading NUL. Both the symbol and the dynamic entry
    // point there, while the section below is given the same name through the builder.
    const Bytes strings = Text(std::string(1, '\0') + name + std::string(1, '\0'));
    const unsigned dynstr = builder.AddSection(".dynstr", ElfSectionStringTable, strings);
    ELFSYMBOL symbol = ELFSYMBOL();
    symbol.st_name = 1;
    symbol.st_info = 0x12;
    // The 16 zero bytes are the empty symbol that every symbol table starts with, so the long name
    // belongs to symbol 1.
    const unsigned dynsym = builder.AddSection(".dynsym", 11, Join({Bytes(16, 0), ToBytes(symbol)}));
    builder.Section(dynsym).sh_link = dynstr;
    const unsigned dynamic = builder.AddSection(".dynamic", 6, Words({1, 1, 0, 0}));
    builder.Section(dynamic).sh_link = dynstr;
    // Info 0x101 is symbol 1 in the upper bits and type 1 in the low byte, so the relocation shows
    // the long name through .dynsym.
    const unsigned rel = builder.AddSection(".rel.dyn", 9, Words({0x1000, 0x101}));
    builder.Section(rel).sh_link = dynsym;
    // The fifth section added, which is why the Sections case below looks at row 5.
    builder.AddSection(name, 1, Bytes(4, 0));
    const OpenedElf file(builder.Build().bytes);
    // What each cell should show: the first MaxStringLength characters and the dots. The 5000
    // characters of name have to stay above that limit, or this would read past its end.
    const std::wstring shown = std::wstring(name.begin(), name.begin() + CELF::MaxStringLength) + L"...";
    const struct
    {
        ElfTable table;
        unsigned row, column;
        std::wstring text;
    } cases[] = {
        {ElfTable::Dynamic, 0, 2, L"Shared library: [" + shown + L"]"},
        {ElfTable::Relocations, 0, 5, shown},
        {ElfTable::Sections, 5, 1, shown},
    };
    for (const auto& c : cases)
    {
        const std::unique_ptr<CTableModel> table = MakeTable(*file.elf, c.table);
        EXPECT_TRUE(table->GetCellText(c.row, c.column) == c.text) << GetTableTitle(c.table);
        EXPECT_NE(CopiedText(*table, {c.row}, false).find(shown), std::wstring::npos) << GetTableTitle(c.table);
        // The file holds no dots after the name, so a match proves that Find looks at the cut text
        // as it is shown. Starting at -1 makes row 0 the first one tried, and the expected row has
        // to be the first that matches.
        EXPECT_EQ(FindRow(*table, {}, -1, false, L"qqq...", true), static_cast<int>(c.row)) << GetTableTitle(c.table);
    }
    const CSymbolTableModel symbols(*file.elf, ".dynsym");
    EXPECT_TRUE(symbols.GetCellText(1, SymbolColumnName) == shown);
    EXPECT_EQ(FindRow(symbols, {}, -1, false, L"qqq...", true), 1);
    EXPECT_EQ(FindRow(symbols, {}, -1, false, L"qqq", true), 1);
}

TEST(TableChoice, TreeOrderAndWhatEachFileHas)
{
    EXPECT_EQ(std::wstring(SectionTableTitle), L"Section Table");
    const OpenedElf object("hello.o");
    const OpenedElf program("dynamic.elf");
    // A header that claims no sections and no segments.
    CElfImage headerOnly = NoteBytes(Note("GNU", 1, Words({0, 1, 2, 3})), true);
    ELFHEADER header = headerOnly.Header();
    header.e_shnum = header.e_phnum = header.e_shstrndx = 0;
    headerOnly.SetHeader(header);
    const OpenedElf bare(headerOnly.Cut(sizeof(ELFHEADER)));
    // In the same order as titles further down, since the loop at the end pairs the two by index.
    const std::vector<ElfTable> all = {ElfTable::Sections, ElfTable::Segments, ElfTable::Dynamic, ElfTable::Relocations,
                                       ElfTable::Notes};
    // The ELF header comes first, in every file; readelf -a's blocks in its
    // order, and the code (Disassembly) after the tables.
    EXPECT_EQ(
        GetTables(*program.elf),
        (std::vector<ElfTable>{ElfTable::Header, ElfTable::Sections, ElfTable::Segments, ElfTable::Dynamic,
                               ElfTable::Relocations, ElfTable::VersionNeeds, ElfTable::Notes, ElfTable::Disassembly}));
    EXPECT_EQ(GetTables(*object.elf), (std::vector<ElfTable>{ElfTable::Header, ElfTable::Sections,
                                                             ElfTable::Relocations, ElfTable::Disassembly}));
    const OpenedElf groups("groups.o");
    EXPECT_EQ(GetTables(*groups.elf), (std::vector<ElfTable>{ElfTable::Header, ElfTable::Sections, ElfTable::Groups,
                                                             ElfTable::Relocations, ElfTable::Disassembly}));
    const OpenedElf library("libversioned.so");
    const std::vector<ElfTable> versioned = GetTables(*library.elf);
    // Looks for this one kind and leaves the rest of the list open, unlike the exact lists above.
    EXPECT_EQ(1, std::count(versioned.begin(), versioned.end(), ElfTable::VersionDefinitions));
    EXPECT_EQ(GetTables(*bare.elf), std::vector<ElfTable>{ElfTable::Header});
    EXPECT_EQ(std::wstring(GetTableTitle(ElfTable::Header)), L"ELF Header");
    const wchar_t* const titles[] = {L"Section Table", L"Segment Table", L"Dynamic Section", L"Relocations", L"Notes"};
    for (unsigned i = 0; i < all.size(); ++i)
    {
        EXPECT_EQ(std::wstring(GetTableTitle(all[i])), titles[i]);
        // Asking for a table the file does not have gives an empty one, not a failure, which
        // CompareWithReadelf depends on.
        EXPECT_EQ(MakeTable(*bare.elf, all[i])->GetRowCount(), 0u);
    }
}

} // namespace
