/*
 * Makes malformed and extreme 32-bit ELF images in memory, each as a HostileCase of a name, the
 * bytes, the expected outcome and, for refusals, the expected message. One group of makers takes a
 * fixture's bytes and damages a copy per case, mostly through CBase, which reads the section
 * layout once and hands out unchanged copies. The other group lays out new images with CElfBuilder
 * or the DWARF writers and then patches fields that Build computes, so such patches have to come
 * after Build. Case names are built from the base name or the sizes involved, and SaveCase writes
 * bytes under a given name into one folder shared by the whole process.
 */
#include "tests/common/HostileFiles.h"

#include "tests/common/DwarfBuilder.h"
#include "tests/common/TempFile.h"

#include <algorithm>
#include <cstring>
#include <cstddef>
#include <cstdio>
#include <set>
#include <stdexcept>

namespace Proof {

const char* const NotElfMessage = "This file isn't a valid ELF file.";
const char* const UnsupportedMessage =
    "This ELF file format is not supported. Only 32-bits LSB ordered ELFs are supported.";
const char* const InvalidHandleMessage = "Invalid file handle.";
const char* const ReadErrorMessage = "Can't read after end of file.";

// Compares the characters, not the pointers, and the whole text: a message with anything added
// before or after one of the four does not count as fixed.
bool IsFixedMessage(const std::string& text)
{
    return text == NotElfMessage || text == UnsupportedMessage || text == InvalidHandleMessage ||
           text == ReadErrorMessage;
}

namespace {

using TestSupport::Bytes;
using TestSupport::CElfImage;

// Byte offsets in the file header, for Put16 and Put32 on an image. The two table offsets are
// 32-bit fields; the counts and the name index are 16-bit, so they need Put16 or the write spills
// into the next field.
constexpr std::size_t ShOffField = offsetof(ELFHEADER, e_shoff);
constexpr std::size_t PhOffField = offsetof(ELFHEADER, e_phoff);
constexpr std::size_t ShNumField = offsetof(ELFHEADER, e_shnum);
constexpr std::size_t PhNumField = offsetof(ELFHEADER, e_phnum);
constexpr std::size_t ShStrNdxField = offsetof(ELFHEADER, e_shstrndx);
// Section types of the ELF standard: SHT_NOBITS, whose sh_size describes no bytes in the file, and
// SHT_SYMTAB.
constexpr uint32_t SectionNoBits = 8;
constexpr uint32_t SectionSymTab = 2;

// Upper-case digits without a prefix or leading zeros, for use in case names: 0x10 gives "10" and
// 0xFFFFFFF0 gives "FFFFFFF0". Eight digits and the NUL are the longest result, so 16 characters
// are enough.
std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%X", static_cast<unsigned>(value));
    return text;
}

// The fixture with its section layout read once.
class CBase
{
public:
    // Fills m_sections and m_names in parallel, so one index serves both. Throws
    // std::invalid_argument for a fixture that has no sections or whose name index lies outside
    // them; this also turns away a base that keeps its real section count in section 0, because
    // its e_shnum is 0.
    CBase(const std::string& name, const Bytes& bytes)
        : m_name(name)
    {
        m_image.bytes = bytes;
        m_header = m_image.Header();
        // Has to come before the name lookup, which indexes m_sections with e_shstrndx unchecked.
        if (m_header.e_shnum == 0 || m_header.e_shstrndx >= m_header.e_shnum)
            throw std::invalid_argument(name + ": a base needs sections and a name table");
        for (unsigned i = 0; i < m_header.e_shnum; ++i)
            m_sections.push_back(m_image.Section(i));
        const ELFSECTIONHEADER& names = m_sections[m_header.e_shstrndx];
        for (unsigned i = 0; i < m_sections.size(); ++i)
        {
            std::string text;
            // Reads up to the NUL or the end of the file, not the end of the name table. With the
            // table at 0x3000 and sh_name 0x1B the name starts at 0x301B; a start past the file
            // gives an empty name.
            for (uint32_t at = names.sh_offset + m_sections[i].sh_name; at < bytes.size() && bytes[at]; ++at)
                text += static_cast<char>(bytes[at]);
            m_names.push_back(text);
        }
    }

    const ELFHEADER& Header() const { return m_header; }
    const std::vector<ELFSECTIONHEADER>& Sections() const { return m_sections; }
    std::size_t Size() const { return m_image.bytes.size(); }

    // Index of the first section called name, or of the first of a type; -1.
    int Find(const std::string& name) const
    {
        // Index order matters: with two sections of one name the lower index wins. Section 0 takes
        // part too, so callers test for a negative result and must not take 0 for "absent".
        for (unsigned i = 0; i < m_names.size(); ++i)
            if (m_names[i] == name)
                return static_cast<int>(i);
        return -1;
    }
    int FindType(uint32_t type) const
    {
        for (unsigned i = 0; i < m_sections.size(); ++i)
            if (m_sections[i].sh_type == type)
                return static_cast<int>(i);
        return -1;
    }

    // Returned by value, so a caller may damage the result freely while the base stays as it was
    // read. Each new case starts from such a copy, which keeps one case's damage out of the next.
    CElfImage Copy() const { return m_image; }

    // The case name is the base name, a dash and what: base "hello.o" with "cut-4" gives
    // "hello.o-cut-4". Without further arguments the case accepts either outcome and carries no
    // message.
    void Add(std::vector<HostileCase>& cases, const std::string& what, const CElfImage& image,
             HostileCase::Outcome outcome = HostileCase::Either, const std::string& message = std::string()) const
    {
        cases.push_back({m_name + "-" + what, image.bytes, outcome, message});
    }

    // A copy with one field of section `index` changed.
    CElfImage WithSectionField(unsigned index, std::size_t field, uint32_t value) const
    {
        // Writes four bytes, which suits this record because all ten fields of a 32-bit section
        // header are 32-bit words. The record is located through the copy's own header, which is
        // still intact at this point.
        CElfImage image = m_image;
        image.Put32(image.SectionHeaderOffset(index) + field, value);
        return image;
    }

private:
    std::string m_name;
    CElfImage m_image;
    ELFHEADER m_header;
    std::vector<ELFSECTIONHEADER> m_sections;
    std::vector<std::string> m_names;
};

// Gathers the cut lengths first and makes the cases afterwards. The set removes lengths that come
// up twice, for example where one section ends at the start of a table, so no case name repeats
// within a base.
void AddTruncations(const CBase& base, std::vector<HostileCase>& cases)
{
    const ELFHEADER& header = base.Header();
    // Lengths around the fixed parts of the header: 4 ends after the magic, 5 after the class
    // byte, 6 after the encoding byte, 16 after e_ident. The header is 52 bytes, so 51 is one
    // short, 52 holds it exactly and 53 has one byte beyond it.
    std::set<std::size_t> cuts = {1, 4, 5, 6, 16, 51, 52, 53};
    // At and inside both header tables.
    const std::size_t tables[][2] = {
        {header.e_phoff, header.e_phnum * sizeof(ELFPROGRAMHEADER)},
        {header.e_shoff, header.e_shnum * sizeof(ELFSECTIONHEADER)},
    };
    // Each row is a table's file offset and its length in bytes. Three program headers at 52 take
    // 96 bytes and give the cuts 52, 53, 100 and 147: nothing of the table, one byte, half of it,
    // and all but the last byte.
    for (const auto& table : tables)
    {
        // An empty table has no inside to cut: offset + 0 - 1 would be the byte before it. A
        // relocatable object without program headers takes this path.
        if (table[1] == 0)
            continue;
        for (std::size_t cut : {table[0], table[0] + 1, table[0] + table[1] / 2, table[0] + table[1] - 1})
            cuts.insert(cut);
    }
    // At every section's end, and inside the tables the pages read.
    for (const ELFSECTIONHEADER& section : base.Sections())
    {
        // SHT_NOBITS sections are left out because their offset plus size is no position in the
        // file.
        if (section.sh_type != SectionNoBits && section.sh_size != 0)
            cuts.insert(static_cast<std::size_t>(section.sh_offset) + section.sh_size);
    }
    for (const char* table : {".symtab", ".strtab", ".shstrtab"})
    {
        // These tables get three more cuts where the base has them: at their first byte, halfway,
        // and one byte before their end. A stripped base simply lacks some of them.
        const int index = base.Find(table);
        if (index < 0)
            continue;
        const ELFSECTIONHEADER& section = base.Sections()[index];
        for (std::size_t cut : {std::size_t(section.sh_offset), section.sh_offset + std::size_t(section.sh_size) / 2,
                                section.sh_offset + std::size_t(section.sh_size) - 1})
            cuts.insert(cut);
    }
    for (std::size_t cut : cuts)
    {
        // Drops the lengths that would not shorten the file, and 0, which can come from a header
        // offset of 0 and would leave an empty image.
        if (cut == 0 || cut >= base.Size())
            continue;
        CElfImage image = base.Copy();
        image.bytes = image.Cut(cut);
        // The model refuses anything shorter than the file header.
        if (cut < sizeof(ELFHEADER))
            base.Add(cases, "cut-" + std::to_string(cut), image, HostileCase::Refused, NotElfMessage);
        else
            base.Add(cases, "cut-" + std::to_string(cut), image);
    }
}

// Works in four steps: one header field changed at a time, both counts changed together, the
// extended numbering that moves counts into section 0, and a name index that points at a section
// of another kind. None of these cases fixes an outcome.
void AddHeaderFields(const CBase& base, std::vector<HostileCase>& cases)
{
    const ELFHEADER& header = base.Header();
    struct Field
    {
        const char* what;
        std::size_t at;
        unsigned width;
        uint32_t value;
    };
    // The values probe limits of 32-bit arithmetic. With e_shoff 0xFFFFFFF0 record 0 starts past
    // the file, but record 1 at + 40 wraps to 0x18; with e_phoff 0xFFFFFFF0 record 1 at + 32 wraps
    // to 0x10. "shstrndx-shnum" is the first index past the table, and the "last-byte" offsets
    // leave one byte of the first record.
    const Field fields[] = {
        {"shnum-65535", ShNumField, 2, 0xFFFF},
        {"phnum-65535", PhNumField, 2, 0xFFFF},
        {"shnum-0", ShNumField, 2, 0},
        {"phnum-0", PhNumField, 2, 0},
        {"shoff-FFFFFFFF", ShOffField, 4, 0xFFFFFFFF},
        {"shoff-FFFFFFF0", ShOffField, 4, 0xFFFFFFF0},
        {"shoff-0", ShOffField, 4, 0},
        {"shoff-last-byte", ShOffField, 4, static_cast<uint32_t>(base.Size() - 1)},
        {"phoff-FFFFFFFF", PhOffField, 4, 0xFFFFFFFF},
        {"phoff-FFFFFFF0", PhOffField, 4, 0xFFFFFFF0},
        {"phoff-last-byte", PhOffField, 4, static_cast<uint32_t>(base.Size() - 1)},
        {"shstrndx-shnum", ShStrNdxField, 2, header.e_shnum},
        {"shstrndx-FFFF", ShStrNdxField, 2, 0xFFFF},
        {"shstrndx-0", ShStrNdxField, 2, 0},
        {"shentsize-64", offsetof(ELFHEADER, e_shentsize), 2, 64},
        {"shentsize-0", offsetof(ELFHEADER, e_shentsize), 2, 0},
        {"phentsize-FFFF", offsetof(ELFHEADER, e_phentsize), 2, 0xFFFF},
        {"version-FFFFFFFF", offsetof(ELFHEADER, e_version), 4, 0xFFFFFFFF},
        {"type-FE00", offsetof(ELFHEADER, e_type), 2, 0xFE00},
        {"machine-6", offsetof(ELFHEADER, e_machine), 2, 6},
    };
    // The width has to match the field. e_phnum at 44 is followed by e_shentsize at 46, so a
    // four-byte write of 0xFFFF to the count would also clear the entry size and the case would no
    // longer test one field.
    for (const Field& field : fields)
    {
        CElfImage image = base.Copy();
        if (field.width == 2)
            image.Put16(field.at, static_cast<uint16_t>(field.value));
        else
            image.Put32(field.at, field.value);
        base.Add(cases, field.what, image);
    }
    // Both counts at their maximum over a table that starts near the end.
    CElfImage image = base.Copy();
    // With 8 bytes left after either offset not even one record fits, neither a section header of
    // 40 bytes nor a program header of 32, while both counts claim 65535.
    image.Put16(ShNumField, 0xFFFF);
    image.Put16(PhNumField, 0xFFFF);
    image.Put32(ShOffField, static_cast<uint32_t>(base.Size() - 8));
    image.Put32(PhOffField, static_cast<uint32_t>(base.Size() - 8));
    base.Add(cases, "both-counts-65535-at-end", image);

    // The counts and the name index in section 0 (e_shnum 0, e_shstrndx
    // SHN_XINDEX, e_phnum PN_XNUM), true and lying.
    const std::size_t first = header.e_shoff;
    // Section 0 is the record at e_shoff itself. In extended numbering its sh_size holds the
    // section count, its sh_link the index of the name table and its sh_info the program header
    // count. The offsets come from the base's header and stay right for each copy, since the table
    // is not moved.
    const std::size_t sizeAt = first + offsetof(ELFSECTIONHEADER, sh_size);
    const std::size_t linkAt = first + offsetof(ELFSECTIONHEADER, sh_link);
    const std::size_t infoAt = first + offsetof(ELFSECTIONHEADER, sh_info);
    const int symtab = base.Find(".symtab");
    // The three flags say which escape a row sets; size, link and info reach section 0 only where
    // the matching flag is true. "extended-all-three" moves the base's own values, so it describes
    // the same file in another way. The other rows give a wrong or unsuitable number: for 30
    // sections "extended-count-one-past" claims 31.
    const struct
    {
        const char* what;
        bool shnum, shstrndx, phnum;
        uint32_t size, link, info;
    } extended[] = {
        {"extended-all-three", true, true, true, header.e_shnum, header.e_shstrndx, header.e_phnum},
        {"extended-count-FFFFFFFF", true, false, false, 0xFFFFFFFF, 0, 0},
        {"extended-count-one-past", true, false, false, header.e_shnum + 1u, 0, 0},
        {"extended-name-index-FFFFFFFF", false, true, false, 0, 0xFFFFFFFF, 0},
        {"extended-names-in-symtab", false, true, false, 0, symtab < 0 ? 0u : unsigned(symtab), 0},
        {"extended-phnum-FFFFFFFF", false, false, true, 0, 0, 0xFFFFFFFF},
        {"extended-phnum-0-in-section-0", false, false, true, 0, 0, 0},
    };
    for (const auto& e : extended)
    {
        // A fresh copy per row, or the escapes of the previous row would still be set.
        image = base.Copy();
        if (e.shnum)
        {
            // The escape values differ: the section count moves to section 0 when e_shnum is 0,
            // while the name index and the program header count move there when their fields hold
            // 0xFFFF.
            image.Put16(ShNumField, 0);
            image.Put32(sizeAt, e.size);
        }
        if (e.shstrndx)
        {
            image.Put16(ShStrNdxField, 0xFFFF);
            image.Put32(linkAt, e.link);
        }
        if (e.phnum)
        {
            image.Put16(PhNumField, 0xFFFF);
            image.Put32(infoAt, e.info);
        }
        base.Add(cases, e.what, image);
    }
    // No section 0 to hold them.
    image = base.Copy();
    // All three escapes send the reader to section 0, but e_shoff 0 says that there is no section
    // header table.
    image.Put16(ShNumField, 0);
    image.Put16(ShStrNdxField, 0xFFFF);
    image.Put16(PhNumField, 0xFFFF);
    image.Put32(ShOffField, 0);
    base.Add(cases, "extended-without-section-0", image);

    // A valid index that names the wrong kind of section: .bss has no bytes in the file, and
    // .symtab holds binary records rather than text. name + 1 skips the dot, giving
    // "shstrndx-bss".
    for (const char* name : {".bss", ".symtab"})
    {
        const int index = base.Find(name);
        if (index < 0)
            continue;
        image = base.Copy();
        image.Put16(ShStrNdxField, static_cast<uint16_t>(index));
        base.Add(cases, std::string("shstrndx-") + (name + 1), image);
    }
}

void AddSectionExtents(const CBase& base, std::vector<HostileCase>& cases)
{
    constexpr std::size_t Offset = offsetof(ELFSECTIONHEADER, sh_offset);
    constexpr std::size_t Size = offsetof(ELFSECTIONHEADER, sh_size);
    const uint32_t end = static_cast<uint32_t>(base.Size());
    struct Extent
    {
        const char* what;
        uint32_t offset, size;
    };
    // Five cases for each section, the null section included, so a base of 30 sections yields 150.
    for (unsigned i = 0; i < base.Sections().size(); ++i)
    {
        const uint32_t offset = base.Sections()[i].sh_offset;
        // The lower rows work on the file size: "at-end" starts right behind the last byte,
        // "past-end" starts on the last byte and claims 16, of which 15 lie outside, and
        // "offset-FFFFFFFF" with size 1 ends at 0 when added in 32 bits.
        const Extent extents[] = {
            {"wrap", 0xFFFFFFF0, 0x20},            // offset + size wraps to 0x10
            {"size-FFFFFFFF", offset, 0xFFFFFFFF}, // offset + size wraps below offset
            {"at-end", end, 1},
            {"past-end", end - 1, 0x10},
            {"offset-FFFFFFFF", 0xFFFFFFFF, 1},
        };
        for (const Extent& extent : extents)
        {
            // Both fields change in one image: the helper makes the copy with the new offset, and
            // the size goes into that same copy.
            CElfImage image = base.WithSectionField(i, Offset, extent.offset);
            image.Put32(image.SectionHeaderOffset(i) + Size, extent.size);
            base.Add(cases, "section" + std::to_string(i) + "-" + extent.what, image);
        }
    }
    // A section without file bytes whose size covers the whole address space.
    const int text = base.Find(".text");
    if (text >= 0)
    {
        CElfImage image = base.WithSectionField(text, offsetof(ELFSECTIONHEADER, sh_type), SectionNoBits);
        image.Put32(image.SectionHeaderOffset(text) + Size, 0xFFFFFFFF);
        base.Add(cases, "text-nobits-4GiB", image);
    }
    // Every segment wrapping.
    CElfImage image = base.Copy();
    // 0xFFFFFFF0 + 0x20 wraps to 0x10, so a 32-bit end lies before the start. Subtracting j gives
    // each segment a type of its own: 0xFFFFFFFF, 0xFFFFFFFE and so on.
    for (unsigned j = 0; j < base.Header().e_phnum; ++j)
    {
        image.Put32(image.ProgramHeaderOffset(j) + offsetof(ELFPROGRAMHEADER, p_offset), 0xFFFFFFF0);
        image.Put32(image.ProgramHeaderOffset(j) + offsetof(ELFPROGRAMHEADER, p_filesz), 0x20);
        image.Put32(image.ProgramHeaderOffset(j) + offsetof(ELFPROGRAMHEADER, p_type), 0xFFFFFFFF - j);
    }
    // Without program headers the loop changes nothing and the image would be a plain copy of the
    // base.
    if (base.Header().e_phnum != 0)
        base.Add(cases, "segments-wrap", image);
}

// Four kinds of damage to section names: a table without terminators, a short table at the very
// end of the file, name offsets outside the table, and two sections that share a name. The cases
// change where names are found or how they end; the sections' other contents stay.
void AddNames(const CBase& base, std::vector<HostileCase>& cases)
{
    const unsigned names = base.Header().e_shstrndx;
    const ELFSECTIONHEADER& table = base.Sections()[names];
    constexpr std::size_t Name = offsetof(ELFSECTIONHEADER, sh_name);

    // No NUL anywhere in the name table.
    CElfImage image = base.Copy();
    for (uint32_t at = table.sh_offset; at < table.sh_offset + table.sh_size; ++at)
        image.bytes.at(at) = 'A';
    base.Add(cases, "names-without-nul", image);

    // The name table as the last bytes of the file, unterminated.
    image = base.Copy();
    // Taken before the bytes are appended, so it is the offset of the first 'Z'. Appending moves
    // nothing else in the file. The sh_name values stay as they were, so those of 8 and more now
    // point outside the 8-byte table.
    const uint32_t tail = static_cast<uint32_t>(image.bytes.size());
    image.bytes.insert(image.bytes.end(), 8, 'Z');
    image.Put32(image.SectionHeaderOffset(names) + offsetof(ELFSECTIONHEADER, sh_offset), tail);
    image.Put32(image.SectionHeaderOffset(names) + offsetof(ELFSECTIONHEADER, sh_size), 8);
    base.Add(cases, "names-unterminated-at-file-end", image);

    // Every sh_name at, one past and far past the end of the table.
    for (uint32_t offset : {table.sh_size, table.sh_size + 1, 0x7FFFFFFFu, 0xFFFFFFFFu})
    {
        // For a table of 0x100 bytes the cases are "sh_name-100", "-101", "-7FFFFFFF" and
        // "-FFFFFFFF". The last one wraps when added in 32 bits: a table at 0x3000 plus 0xFFFFFFFF
        // gives 0x2FFF, the byte before the table.
        image = base.Copy();
        for (unsigned i = 0; i < base.Sections().size(); ++i)
            image.Put32(image.SectionHeaderOffset(i) + Name, offset);
        base.Add(cases, "sh_name-" + Hex(offset), image);
    }

    // Two sections called ".symtab": the first one in index order counts.
    const int symtab = base.Find(".symtab");
    // Section 1 is the one renamed. If .symtab were itself section 1 there would be no second one,
    // and a negative index means that the base has none.
    if (symtab > 1)
    {
        // Sharing the sh_name offset is enough to share the name; no string is added. Section 1
        // keeps its type and contents, so a reader that picks the table by name gets other data
        // than one that picks it by type.
        image = base.WithSectionField(1, Name, base.Sections()[symtab].sh_name);
        base.Add(cases, "two-symtabs", image);
    }
}

// Needs both .symtab and .strtab, found by name, and adds nothing when either is missing. The
// first cases change the section header fields of the symbol table, the later ones the symbol
// entries and the string table.
void AddSymbolTable(const CBase& base, std::vector<HostileCase>& cases)
{
    const int symtab = base.Find(".symtab");
    const int strtab = base.Find(".strtab");
    if (symtab < 0 || strtab < 0)
        return;
    const ELFSECTIONHEADER& symbols = base.Sections()[symtab];
    const ELFSECTIONHEADER& strings = base.Sections()[strtab];
    const unsigned count = base.Header().e_shnum;
    constexpr std::size_t Link = offsetof(ELFSECTIONHEADER, sh_link);
    constexpr std::size_t Size = offsetof(ELFSECTIONHEADER, sh_size);
    constexpr std::size_t Offset = offsetof(ELFSECTIONHEADER, sh_offset);

    const int nobits = base.FindType(SectionNoBits);
    // Values for sh_link, which should name the string table: the first index past the table, two
    // far larger ones, the null section, the symbol table itself, and, where the base has one, a
    // section without file bytes.
    std::vector<std::pair<std::string, uint32_t>> links = {
        {"shnum", count}, {"FFFF", 0xFFFF}, {"FFFFFFFF", 0xFFFFFFFF}, {"null", 0}, {"self", uint32_t(symtab)}};
    if (nobits >= 0)
        links.push_back({"nobits", uint32_t(nobits)});
    for (const auto& link : links)
        base.Add(cases, "symtab-link-" + link.first, base.WithSectionField(symtab, Link, link.second));

    // An entry takes 16 bytes. One byte less, or 1 or 15 more, makes the size no multiple of 16
    // and leaves a partial entry at the end; 15 holds no whole entry and 0 none at all. 0xFFFFFFF0
    // is a multiple of 16 and claims 0x0FFFFFFF entries.
    for (uint32_t size :
         {symbols.sh_size - 1, symbols.sh_size + 1, symbols.sh_size + 15, 15u, 0u, 0xFFFFFFF0u, 0xFFFFFFFFu})
        base.Add(cases, "symtab-size-" + Hex(size), base.WithSectionField(symtab, Size, size));

    // The table hanging over the end of the file by half an entry.
    CElfImage image = base.WithSectionField(symtab, Offset, static_cast<uint32_t>(base.Size() - 8));
    base.Add(cases, "symtab-over-file-end", image);
    // Offset plus size wrapping around to the start of the file.
    image = base.WithSectionField(symtab, Offset, 0xFFFFFFF0);
    // 0xFFFFFFF0 + 0x40 wraps to 0x30, which is inside the file, so an end computed in 32 bits
    // looks harmless although the start lies far outside.
    image.Put32(image.SectionHeaderOffset(symtab) + Size, 0x40);
    base.Add(cases, "symtab-wrap", image);

    // Every st_name at and past the end of the linked table.
    for (uint32_t name : {strings.sh_size, strings.sh_size - 1, 0x7FFFFFFFu, 0xFFFFFFF0u})
    {
        image = base.Copy();
        // st_name is the first word of an entry, so the write goes to the entry's own offset. The
        // bound admits whole entries alone. Of the values used, sh_size - 1 is the last byte of
        // the string table, where a well-formed table has its closing NUL: a legal, empty name.
        for (uint32_t at = symbols.sh_offset; at + 16 <= symbols.sh_offset + symbols.sh_size; at += 16)
            image.Put32(at, name);
        base.Add(cases, "st_name-" + Hex(name), image);
    }
    // Every field of every entry at its extreme.
    image = base.Copy();
    // Starts at the second entry and so keeps the null symbol. The writes follow the 16-byte
    // layout: st_value at 4, st_size at 8, st_info at 12, st_other at 13 and st_shndx at 14.
    // st_name stays, so the symbols keep their names.
    for (uint32_t at = symbols.sh_offset + 16; at + 16 <= symbols.sh_offset + symbols.sh_size; at += 16)
    {
        image.Put32(at + 4, 0xFFFFFFFF);
        image.Put32(at + 8, 0xFFFFFFFF);
        image.Put8(at + 12, 0xFF);
        image.Put8(at + 13, 0xFF);
        image.Put16(at + 14, 0xFFFF);
    }
    base.Add(cases, "symbols-all-FF", image);

    // The string table without any NUL, and hanging over the end of the file.
    image = base.Copy();
    for (uint32_t at = strings.sh_offset; at < strings.sh_offset + strings.sh_size; ++at)
        image.bytes.at(at) = 'S';
    base.Add(cases, "strtab-without-nul", image);
    // Three bytes of the table remain in the file while its size claims 0xFFFFFFFF. For a file of
    // 0x1000 bytes the offset is 0xFFD, and a 32-bit end wraps to 0xFFC. The last byte becomes
    // 'S', so a string read up to there finds no terminator in it.
    image = base.WithSectionField(strtab, Offset, static_cast<uint32_t>(base.Size() - 3));
    image.Put32(image.SectionHeaderOffset(strtab) + Size, 0xFFFFFFFF);
    image.bytes.back() = 'S';
    base.Add(cases, "strtab-over-file-end", image);
}

// Finds the version sections by type, not by name, and adds nothing to a base without symbol
// versions. First the per-symbol version indexes are damaged, then the chains of definitions and
// of needed versions.
void AddVersions(const CBase& base, std::vector<HostileCase>& cases)
{
    // The GNU section types for symbol versions, version definitions and version needs.
    constexpr uint32_t Versym = 0x6FFFFFFF, Verdef = 0x6FFFFFFD, Verneed = 0x6FFFFFFE;
    constexpr std::size_t Offset = offsetof(ELFSECTIONHEADER, sh_offset);
    constexpr std::size_t Size = offsetof(ELFSECTIONHEADER, sh_size);
    constexpr std::size_t Link = offsetof(ELFSECTIONHEADER, sh_link);
    const int versym = base.FindType(Versym);
    if (versym < 0)
        return;
    const ELFSECTIONHEADER& symbols = base.Sections()[versym];
    // Bit 15 of an entry marks a hidden version and the other 15 bits are the index. So 0x7FFF and
    // 0xFFFF are the highest index, visible and hidden, and 0x0001 and 0x8001 are index 1 in the
    // same two forms.
    for (uint16_t version : {0x7FFF, 0xFFFF, 0x8001, 0x0001})
    {
        CElfImage image = base.Copy();
        for (uint32_t at = symbols.sh_offset; at + 2 <= symbols.sh_offset + symbols.sh_size; at += 2)
            image.Put16(at, version);
        base.Add(cases, "versym-all-" + Hex(version), image);
    }
    // An entry takes 2 bytes: the sizes stand for one entry, one and a half, and far more than the
    // file has.
    for (uint32_t size : {2u, 3u, 0xFFFFFFFFu})
        base.Add(cases, "versym-size-" + Hex(size), base.WithSectionField(versym, Size, size));

    // Each chain's steps rewritten for every entry in turn: at = the entry's
    // offset in its section, next/aux the fields' offsets in the entry.
    struct Chain
    {
        const char* what;
        uint32_t type;
        std::size_t entrySize, next, aux;
    };
    // A verdef entry is 20 bytes with vd_aux at 12 and vd_next at 16; a verneed entry is 16 bytes
    // with vn_aux at 8 and vn_next at 12. The aggregate order is size, next, aux.
    const Chain chains[] = {{"verdef", Verdef, 20, 16, 12}, {"verneed", Verneed, 16, 12, 8}};
    for (const Chain& chain : chains)
    {
        const int index = base.FindType(chain.type);
        if (index < 0)
            continue;
        const ELFSECTIONHEADER& section = base.Sections()[index];
        const std::string what = chain.what;
        // Moves on by the entry size and does not follow the chain, so a write may also land in an
        // auxiliary record that lies between the entries. The number in the case name is this
        // offset within the section.
        for (uint32_t at = 0; at + chain.entrySize <= section.sh_size; at += chain.entrySize)
        {
            const std::size_t entry = section.sh_offset + at;
            struct Step
            {
                const char* what;
                std::size_t field;
                uint32_t value;
            };
            // Both fields are distances from the entry, and backward ones rely on unsigned
            // wrapping. For a verdef at 40, "next-back" is 0xFFFFFFC4 and leads 20 bytes before
            // the section; "next-self" is 0xFFFFFFD8 and leads to offset 0, a loop back to the
            // first entry. For the entry at 0 that value is 0, which ends the chain.
            // "next-past-end" leads to the exact end of the section, and "aux-last-bytes" to its
            // last 4 bytes, fewer than an auxiliary record needs.
            const Step steps[] = {
                {"next-back", chain.next, 0 - at - static_cast<uint32_t>(chain.entrySize)},
                {"next-self", chain.next, 0 - at},
                {"next-past-end", chain.next, section.sh_size - at},
                {"next-FFFFFFFF", chain.next, 0xFFFFFFFF},
                {"aux-huge", chain.aux, 0xFFFFFFF8},
                {"aux-back", chain.aux, 0 - at},
                {"aux-last-bytes", chain.aux, section.sh_size - at - 4},
            };
            for (const Step& step : steps)
            {
                CElfImage image = base.Copy();
                image.Put32(entry + step.field, step.value);
                base.Add(cases, what + "-" + std::to_string(at) + "-" + step.what, image);
            }
        }
        // A size of sh_size - 1 cuts into the last record, and 4 is less than one entry of either
        // kind.
        for (uint32_t size : {section.sh_size - 1, 4u, 0xFFFFFFFFu})
            base.Add(cases, what + "-size-" + Hex(size), base.WithSectionField(index, Size, size));
        base.Add(cases, what + "-offset-past-end",
                 base.WithSectionField(index, Offset, static_cast<uint32_t>(base.Size() - 4)));
        base.Add(cases, what + "-link-FFFF", base.WithSectionField(index, Link, 0xFFFF));
    }
}

// The tables' sections made from the base's largest section (its bytes are
// there to be misread): dynamic entries without DT_NULL and with names
// outside their string table, relocations whose symbols lie past their
// table or whose link names no symbol table, notes whose sizes wrap.
void AddTables(const CBase& base, std::vector<HostileCase>& cases)
{
    const unsigned names = base.Header().e_shstrndx;
    int victim = -1;
    // Picks the section whose bytes will be overwritten. The name table is spared so that sections
    // keep their names, and the section has to lie wholly in the file because make writes over its
    // full size. The strict comparison keeps the first of several equally large ones.
    for (unsigned i = 1; i < base.Sections().size(); ++i)
    {
        const ELFSECTIONHEADER& section = base.Sections()[i];
        if (i == names || section.sh_type == SectionNoBits || section.sh_size < 24 ||
            static_cast<std::size_t>(section.sh_offset) + section.sh_size > base.Size())
            continue;
        if (victim < 0 || section.sh_size > base.Sections()[victim].sh_size)
            victim = static_cast<int>(i);
    }
    // Ends the whole function, so without a suitable section the two cases at the end that need no
    // victim are not made either.
    if (victim < 0)
        return;
    const ELFSECTIONHEADER& target = base.Sections()[victim];
    const uint32_t nameTableSize = base.Sections()[names].sh_size;
    const int symtab = base.FindType(SectionSymTab);
    constexpr std::size_t Type = offsetof(ELFSECTIONHEADER, sh_type);
    constexpr std::size_t Link = offsetof(ELFSECTIONHEADER, sh_link);
    // The standard section types SHT_DYNAMIC, SHT_NOTE, SHT_REL and SHT_RELA.
    constexpr uint32_t Dynamic = 6, Note = 7, Rel = 9, Rela = 4;

    // The victim as a section of type, linked to link, its words repeating
    // the pattern.
    const auto make = [&](uint32_t type, uint32_t link, const std::vector<uint32_t>& pattern) {
        CElfImage image = base.WithSectionField(victim, Type, type);
        image.Put32(image.SectionHeaderOffset(victim) + Link, link);
        // The test for an empty pattern comes first: it keeps the section's own bytes and also
        // avoids a remainder by zero. Only whole words are written, so up to 3 trailing bytes
        // stay. The pattern may stop midway: three words over 32 bytes fill eight words and end
        // with the first two words of a third round.
        for (uint32_t at = 0; !pattern.empty() && at + 4 <= target.sh_size; at += 4)
            image.Put32(target.sh_offset + at, pattern[(at / 4) % pattern.size()]);
        return image;
    };
    // Every tag is 0x01010101, so no DT_NULL, which is 0, ends the list before the section does.
    base.Add(cases, "dynamic-without-null", make(Dynamic, names, {0x01010101}));
    // Read as pairs of tag and value. The tags 1, 14 and 15 are DT_NEEDED, DT_SONAME and DT_RPATH,
    // whose values are offsets into the linked table. nameTableSize - 1 is its last byte,
    // nameTableSize the first offset outside, and the other two lie far beyond.
    base.Add(cases, "dynamic-names-outside-dynstr",
             make(Dynamic, names, {1, 0xFFFFFFF0, 1, nameTableSize - 1, 14, nameTableSize, 15, 0x7FFFFFFF}));
    base.Add(cases, "dynamic-linked-to-itself", make(Dynamic, uint32_t(victim), {1, 0, 0x6FFFFFFB, 0xFFFFFFFF}));
    base.Add(cases, "dynamic-linked-past-sections", make(Dynamic, 0xFFFFFFFF, {29, 1}));
    // A base without a symbol table links the relocations to the name table instead, so these
    // cases exist for stripped bases too.
    const uint32_t symbols = symtab >= 0 ? uint32_t(symtab) : names;
    // r_info holds the symbol index in its upper 24 bits and the type in the low 8: 0xFFFFFF01 is
    // symbol 0xFFFFFF with type 1. The RELA rows add a third word, the addend.
    base.Add(cases, "rel-symbol-past-table", make(Rel, symbols, {0x10, 0xFFFFFF01}));
    base.Add(cases, "rela-symbol-past-table", make(Rela, symbols, {0x10, 0xFFFFFF02, 0x80000000}));
    base.Add(cases, "rel-linked-to-itself", make(Rel, uint32_t(victim), {0x10, 0x00000101}));
    base.Add(cases, "rela-linked-to-strings", make(Rela, names, {0x10, 0x00000201, 0xFFFFFFFF}));
    base.Add(cases, "rel-linked-past-sections", make(Rel, 0xFFFF, {0x10, 0x00000301}));
    base.Add(cases, "rel-entries-as-found", make(Rel, symbols, {}));
    // A note starts with three words: name size, descriptor size and type. Here both sizes are at
    // their maximum from the first note on.
    base.Add(cases, "note-sizes-FFFFFFFF", make(Note, 0, {0xFFFFFFFF, 0xFFFFFFFF, 3}));
    // Added in 32 bits, the 12 header bytes and the name size give 0xFFFFFFFC, and the 0x10
    // descriptor bytes then wrap the sum to 0xC, close behind the start of the note.
    base.Add(cases, "note-namesz-wraps", make(Note, 0, {0xFFFFFFF0, 0x10, 1}));
    // Rounding the descriptor size 0xFFFFFFFD up to a multiple of 4 gives 0 in 32 bits. The word
    // 0x00554E47 is the name "GNU" with its NUL in little-endian order.
    base.Add(cases, "note-descsz-wraps", make(Note, 0, {4, 0xFFFFFFFD, 1, 0x00554E47}));
    // Each note is 12 bytes with no name and no descriptor, so the section holds as many as
    // possible: 1200 bytes make 100 notes.
    base.Add(cases, "notes-empty-repeated", make(Note, 0, {0, 0, 0}));
    // The first note takes five words. The second has a descriptor of 16 bytes, which the
    // pattern's next round fills with its first four words. The third note therefore starts at the
    // pattern's fifth word, and its name size is 0xFFFFFFFF.
    base.Add(cases, "notes-gnu-every-type", make(Note, 0, {4, 4, 1, 0x00554E47, 0xFFFFFFFF, 4, 16, 3, 0x00554E47}));
    // The 12-byte descriptor is a property of type and data size followed by data. The data size
    // 0xFFFFFFFC plus the 8 bytes of the property's own header wraps to 4.
    base.Add(cases, "notes-property-sizes-wrap",
             make(Note, 0, {4, 12, 5, 0x00554E47, 0xC0000002, 0xFFFFFFFC, 0xFFFFFFFF}));

    // Every section a relocation section claiming the whole address space.
    CElfImage image = base.Copy();
    for (unsigned i = 1; i < base.Sections().size(); ++i)
    {
        // The name table keeps its header so that the section names can still be read; the others
        // alternate between REL and RELA by index and each links to itself.
        if (i == names)
            continue;
        image.Put32(image.SectionHeaderOffset(i) + Type, i % 2 ? Rel : Rela);
        image.Put32(image.SectionHeaderOffset(i) + offsetof(ELFSECTIONHEADER, sh_size), 0xFFFFFFFF);
        image.Put32(image.SectionHeaderOffset(i) + Link, i);
    }
    base.Add(cases, "all-relocations-4GiB", image);

    // Every segment a note segment reaching past the end of the file, and no
    // note section to take their place.
    if (base.Header().e_phnum != 0)
    {
        image = base.Copy();
        // Note sections become SHT_PROGBITS, so the notes can be found through the segments alone.
        // The base's types decide, which is why the loop reads base and writes image.
        for (unsigned i = 0; i < base.Sections().size(); ++i)
            if (base.Sections()[i].sh_type == Note)
                image.Put32(image.SectionHeaderOffset(i) + Type, 1);
        for (unsigned j = 0; j < base.Header().e_phnum; ++j)
        {
            image.Put32(image.ProgramHeaderOffset(j) + offsetof(ELFPROGRAMHEADER, p_type), 4);
            image.Put32(image.ProgramHeaderOffset(j) + offsetof(ELFPROGRAMHEADER, p_filesz), 0xFFFFFFFF);
            image.Put32(image.ProgramHeaderOffset(j) + offsetof(ELFPROGRAMHEADER, p_align), j % 3 == 0 ? 8 : 16);
        }
        base.Add(cases, "segments-notes-past-end", image);
    }
}

} // namespace

// Kept apart from MakeStructureCases, so a caller can use a base chosen for its version sections.
// The result is empty for a base without them, and CBase throws for one without sections or names.
std::vector<HostileCase> MakeVersionCases(const std::string& baseName, const TestSupport::Bytes& bytes)
{
    const CBase base(baseName, bytes);
    std::vector<HostileCase> cases;
    AddVersions(base, cases);
    return cases;
}

std::vector<std::string> HostileBases()
{
    return {"hello.o", "hello-stripped.elf", "prog.elf"};
}

// One CBase serves the six steps. They take it as const and append to the same vector, so a step
// does not depend on those before it, and their order sets just the order of the cases.
std::vector<HostileCase> MakeStructureCases(const std::string& baseName, const TestSupport::Bytes& bytes)
{
    const CBase base(baseName, bytes);
    std::vector<HostileCase> cases;
    AddTruncations(base, cases);
    AddHeaderFields(base, cases);
    AddSectionExtents(base, cases);
    AddNames(base, cases);
    AddSymbolTable(base, cases);
    AddTables(base, cases);
    return cases;
}

namespace {

// Each byte is widened to uint32_t before the shift; as a promoted int, a high byte of 0x80 or
// more would be shifted into the sign bit. The bytes 10 02 00 00 give 0x210. at() throws
// std::out_of_range when the four bytes are not all there.
uint32_t Read32(const Bytes& bytes, std::size_t at)
{
    return uint32_t(bytes.at(at)) | uint32_t(bytes.at(at + 1)) << 8 | uint32_t(bytes.at(at + 2)) << 16 |
           uint32_t(bytes.at(at + 3)) << 24;
}

// Skips one LEB128 number; false at the end of the range.
bool SkipLeb(const Bytes& bytes, std::size_t& at, std::size_t end)
{
    // A byte without the top bit is the last of its number. On success at stands just behind that
    // byte; on failure it has reached end, so a following read fails as well.
    while (at < end)
        if ((bytes[at++] & 0x80) == 0)
            return true;
    return false;
}

// Reads an unsigned LEB128 number, low seven bits first: 80 01 gives 128. At most ten bytes are
// taken, with shifts from 0 to 63, so a longer number gives false just as one cut off by end does.
// at has then moved on and value holds what was read so far.
bool ReadLeb(const Bytes& bytes, std::size_t& at, std::size_t end, uint64_t& value)
{
    value = 0;
    for (unsigned shift = 0; at < end && shift < 64; shift += 7)
    {
        const uint8_t byte = bytes[at++];
        value |= uint64_t(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            return true;
    }
    return false;
}

// SHF_COMPRESSED in sh_flags and DW_FORM_implicit_const, the one form whose constant stands in the
// abbreviation table itself.
constexpr uint32_t SectionCompressed = 0x800;
constexpr uint64_t FormImplicitConst = 0x21;

} // namespace

// Each block depends on the sections the base has, so the result may be empty for a base without
// debug sections. Every case expects the file to open: the damage is confined to debug data and
// its relocations, not to the ELF structure.
std::vector<HostileCase> MakeDwarfCases(const std::string& baseName, const Bytes& bytes)
{
    const CBase base(baseName, bytes);
    std::vector<HostileCase> cases;
    const int line = base.Find(".debug_line");
    const int info = base.Find(".debug_info");
    const int abbrev = base.Find(".debug_abbrev");
    // True for a section that is present, not compressed and at least 16 bytes long, so the length
    // and version fields patched below lie inside it. The index is tested first, which keeps -1
    // from reaching the vector.
    auto plain = [&](int index) {
        return index >= 0 && (base.Sections()[index].sh_flags & SectionCompressed) == 0 &&
               base.Sections()[index].sh_size >= 16;
    };
    if (plain(line))
    {
        const ELFSECTIONHEADER& section = base.Sections()[line];
        const std::size_t at = section.sh_offset;
        const unsigned version = bytes.at(at + 4) | bytes.at(at + 5) << 8;
        CElfImage image = base.Copy();
        // header_length follows unit_length (4 bytes) and version (2 bytes), at offset 6. Version
        // 5 puts two one-byte fields in between, the address size and the segment selector size,
        // which moves it to offset 8.
        image.Put32(at + (version >= 5 ? 8 : 6), 0xFFFFFF00);
        base.Add(cases, "line-header-length-past-section", image, HostileCase::Opens);
        image = base.Copy();
        // The first word is the unit length, which now reaches 0x100 bytes and more past the end
        // of the section.
        image.Put32(at, section.sh_size + 0x100);
        base.Add(cases, "line-length-past-section", image, HostileCase::Opens);
    }
    if (plain(info))
    {
        CElfImage image = base.Copy();
        image.Put32(base.Sections()[info].sh_offset, base.Sections()[info].sh_size + 0x100);
        base.Add(cases, "unit-length-past-section", image, HostileCase::Opens);
    }
    if (plain(abbrev))
    {
        // code, tag, children, then (name, form[, constant]) pairs up to
        // (0, 0); the table ends with code 0.
        CElfImage image = base.Copy();
        std::size_t at = base.Sections()[abbrev].sh_offset;
        const std::size_t end = at + base.Sections()[abbrev].sh_size;
        uint64_t code = 0;
        unsigned changed = 0;
        // Walks the bytes of the base and writes to the copy; one byte replaces one byte, so the
        // offsets agree. After the code and the tag, at stands on the children byte. The walk ends
        // at code 0, hence after the first abbreviation table.
        while (ReadLeb(bytes, at, end, code) && code != 0 && SkipLeb(bytes, at, end) && at < end)
        {
            image.Put8(at++, 1);
            ++changed;
            uint64_t name = 0, form = 0;
            // Reads past the attribute pairs to find the next code. The constant of an
            // implicit-const form has to be skipped as well, or it would be taken for the next
            // attribute name. The break leaves this loop alone, but SkipLeb fails only at the end
            // of the section, so the next ReadLeb ends the outer loop.
            while (ReadLeb(bytes, at, end, name) && ReadLeb(bytes, at, end, form) && (name != 0 || form != 0))
                if (form == FormImplicitConst && !SkipLeb(bytes, at, end))
                    break;
        }
        if (changed != 0)
            base.Add(cases, "abbreviations-all-with-children", image, HostileCase::Opens);
    }
    // An object's relocations of .debug_info that lie: every entry's offset
    // past the section, its symbol past the table, its type unknown.
    int relocations = base.Find(".rela.debug_info");
    // RELA is tried first and REL second; an object for 32-bit x86 has the REL form.
    if (relocations < 0)
        relocations = base.Find(".rel.debug_info");
    if (relocations >= 0 && base.Sections()[relocations].sh_size >= 8)
    {
        const ELFSECTIONHEADER& section = base.Sections()[relocations];
        const std::size_t entry = section.sh_type == 4 ? 12 : 8; // SHT_RELA, SHT_REL
        // Each row turns a word into (old & keep) | put. An r_info of 0x00000502, symbol 5 with
        // type 2, becomes 0xFFFFFF02 in the second row, where the type is kept, and 0x000005FE in
        // the third, where the symbol is kept. The first row keeps nothing of r_offset.
        const struct
        {
            const char* what;
            std::size_t field;  // 0: r_offset, 4: r_info
            uint32_t keep, put; // the field's bits kept, and ORed in
        } lies[] = {
            {"relocation-offsets-past-section", 0, 0, 0xFFFFFFF0},
            {"relocation-symbols-past-table", 4, 0xFF, 0xFFFFFF00},
            {"relocation-types-unknown", 4, 0xFFFFFF00, 0xFE},
        };
        for (const auto& lie : lies)
        {
            CElfImage image = base.Copy();
            for (std::size_t at = section.sh_offset; at + entry <= section.sh_offset + section.sh_size; at += entry)
                image.Put32(at + lie.field, (Read32(bytes, at + lie.field) & lie.keep) | lie.put);
            base.Add(cases, lie.what, image, HostileCase::Opens);
        }
    }
    // A compressed section starts with a header of three words, 12 bytes: type, uncompressed size
    // and alignment. The minimum size makes sure that the header patched here lies in the section.
    if (info >= 0 && (base.Sections()[info].sh_flags & SectionCompressed) != 0 && base.Sections()[info].sh_size >= 12)
    {
        const std::size_t at = base.Sections()[info].sh_offset + 4; // ch_size of Elf32_Chdr
        const uint32_t size = Read32(bytes, at);
        // The stream itself stays whole and just the announced size lies. For 0x1000 bytes the
        // cases claim 0x2000, 0x800 and 0xFFFFFFF0.
        const std::pair<const char*, uint32_t> lies[] = {{"compressed-size-larger", size * 2},
                                                         {"compressed-size-smaller", size / 2},
                                                         {"compressed-size-huge", 0xFFFFFFF0}};
        for (const auto& lie : lies)
        {
            CElfImage image = base.Copy();
            image.Put32(at, lie.second);
            base.Add(cases, lie.first, image, HostileCase::Opens);
        }
    }
    return cases;
}

// Works on the bytes directly and not through CBase, so the base needs no sections. It returns 516
// cases: 4 for the magic and 256 for each of the class and encoding bytes.
std::vector<HostileCase> MakeIdentCases(const std::string& baseName, const TestSupport::Bytes& bytes)
{
    std::vector<HostileCase> cases;
    for (unsigned at = 0; at < 4; ++at)
    {
        HostileCase wrong{baseName + "-magic" + std::to_string(at), bytes, HostileCase::Refused, NotElfMessage};
        // Flipping this bit changes any value, so the byte is sure to be wrong: 0x7F becomes 0x5F
        // and the letters turn to lower case. One magic byte is wrong per case, so a check that
        // leaves one out is noticed.
        wrong.bytes.at(at) ^= 0x20;
        // The magic is tested before the class, so this wins over a bad class.
        wrong.bytes.at(ElfIdentClass) = 2;
        cases.push_back(wrong);
    }
    for (unsigned byte : {ElfIdentClass, ElfIdentData})
    {
        for (unsigned value = 0; value < 256; ++value)
        {
            HostileCase ident{baseName + (byte == ElfIdentClass ? "-class" : "-data") + std::to_string(value), bytes,
                              HostileCase::Opens, std::string()};
            ident.bytes.at(byte) = static_cast<uint8_t>(value);
            // Only 1 is supported in either byte: 32-bit for the class, least significant byte
            // first for the encoding. The other 255 values must be refused with the unsupported
            // message, not with the one for files that are no ELF at all.
            if (value != 1)
            {
                ident.outcome = HostileCase::Refused;
                ident.message = UnsupportedMessage;
            }
            cases.push_back(ident);
        }
    }
    return cases;
}

namespace {

// A local static: the folder object is made on the first call and lives until the process ends. It
// is returned by reference so that saved cases and CaseFolder mean the same folder.
CTempFolder& Cases()
{
    static CTempFolder folder("zentrel-cases");
    return folder;
}

} // namespace

// The += joins the separator to the path as plain text, so the result ends with it: "/tmp/x"
// becomes "/tmp/x/". A file name can then be put straight behind it.
std::string CaseFolder()
{
    std::filesystem::path folder(Cases().Path());
    folder += std::filesystem::path::preferred_separator;
    return folder.string();
}

// Returns the path of the written file. This and CaseFolder both go through Cases(), so whichever
// runs first creates the folder.
std::string SaveCase(const std::string& name, const TestSupport::Bytes& bytes)
{
    return std::filesystem::path(Cases().Write(name, bytes)).string();
}

} // namespace Proof

namespace Proof {

// Builds a shared object from .dynstr, .dynsym and .rel.dyn. A section that others link to is
// added first, because its index is needed for their sh_link. The dynamic symbol table holds the
// null symbol and one global function, so the size of the file depends almost wholly on count.
HostileCase MakeManyRelocations(unsigned count)
{
    TestSupport::CElfBuilder builder;
    builder.Header().e_type = 3;
    TestSupport::CStringTable strings;
    ELFSYMBOL symbols[2] = {};
    symbols[1].st_name = strings.Add("_ZN4many11relocationsEv");
    symbols[1].st_info = 0x12;
    const unsigned strtab = builder.AddSection(".dynstr", ElfSectionStringTable, strings.GetBytes());
    TestSupport::Bytes table(sizeof(symbols));
    std::memcpy(table.data(), symbols, sizeof(symbols));
    const unsigned dynsym = builder.AddSection(".dynsym", 11, table);
    builder.Section(dynsym).sh_link = strtab;
    builder.Section(dynsym).sh_entsize = sizeof(ELFSYMBOL);
    // Alternately against the symbol and relative, at ascending offsets.
    TestSupport::Bytes entries(static_cast<std::size_t>(count) * 8);
    for (unsigned i = 0; i < count; ++i)
    {
        // For count 4 the offsets are 0x1000, 0x1004, 0x1008 and 0x100C. Even entries have r_info
        // 0x101, symbol 1 with type 1; odd ones have 8, a relative relocation without a symbol.
        const uint32_t words[2] = {0x1000 + 4 * i, i % 2 ? 8u : (1u << 8) | 1};
        std::memcpy(&entries[static_cast<std::size_t>(i) * 8], words, sizeof(words));
    }
    const unsigned rel = builder.AddSection(".rel.dyn", 9, entries);
    builder.Section(rel).sh_link = dynsym;
    builder.Section(rel).sh_entsize = 8;
    return {"relocations-" + std::to_string(count), builder.Build().bytes, HostileCase::Opens, std::string()};
}

// Makes the number of relocations to read grow far faster than the file: every extra header costs
// 40 bytes and points at the same count entries. copies includes the original, so 1 adds nothing.
// Throws std::invalid_argument when the table does not end the file or the section count would
// pass 0xFF00, the start of the reserved indexes.
HostileCase MakeOverlappingRelocations(unsigned count, unsigned copies)
{
    HostileCase many = MakeManyRelocations(count);
    CElfImage image;
    // The bytes are moved out, not copied, as they can be large. The other members of many are not
    // used again; the name is made anew below.
    image.bytes = std::move(many.bytes);
    const ELFHEADER header = image.Header();
    // The section header table ends the file: the copies follow it there.
    if (image.SectionHeaderOffset(header.e_shnum) != image.bytes.size() || header.e_shnum + copies - 1 > 0xFF00)
        throw std::invalid_argument("no room for the copies of the relocation section");
    int rel = -1;
    // Found by type, SHT_REL. MakeManyRelocations always adds such a section, so rel is not
    // negative after the loop.
    for (unsigned i = 0; i < header.e_shnum && rel < 0; ++i)
        if (image.Section(i).sh_type == 9)
            rel = static_cast<int>(i);
    const Bytes record = TestSupport::ToBytes(image.Section(static_cast<unsigned>(rel)));
    for (unsigned copy = 1; copy < copies; ++copy)
        image.bytes.insert(image.bytes.end(), record.begin(), record.end());
    // The count is raised after the records are in place. e_shoff and e_shstrndx stay valid
    // because the new records lie behind the old ones.
    image.Put16(ShNumField, static_cast<uint16_t>(header.e_shnum + copies - 1));
    return {"relocations-" + std::to_string(count) + "x" + std::to_string(copies), image.bytes, HostileCase::Opens,
            std::string()};
}

namespace {

// Unsigned LEB128, low seven bits first, with the top bit set on each byte but the last: 300 gives
// AC 02. The loop tests at its end, so 0 still yields one byte.
Bytes Uleb(uint64_t value)
{
    Bytes bytes;
    do
    {
        const uint8_t low = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
        bytes.push_back(static_cast<uint8_t>(low | (value != 0 ? 0x80 : 0)));
    } while (value != 0);
    return bytes;
}

// The characters followed by their NUL, the form in which attribute sections store vendor names
// and string values.
Bytes Text(const std::string& text)
{
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

// A scope: its tag, a length that counts itself and the tag, the bytes.
Bytes Scope(uint8_t tag, const Bytes& body)
{
    // The 5 is the tag byte and the four bytes of the length word. A body of 9 bytes gives a
    // length of 14.
    return TestSupport::Join({{tag}, TestSupport::Words({static_cast<uint32_t>(body.size() + 5)}), body});
}

// A subsection of the version 'A' format: length, vendor, scopes.
Bytes Subsection(const std::string& vendor, const Bytes& scopes)
{
    // The length counts its own 4 bytes, the vendor with its NUL and the scopes. Vendor "aeabi"
    // with a scope of 14 bytes gives 4 + 6 + 14 = 24. The leading 'A' of the section is not
    // counted and is added by the callers.
    const Bytes name = Text(vendor);
    return TestSupport::Join(
        {TestSupport::Words({static_cast<uint32_t>(4 + name.size() + scopes.size())}), name, scopes});
}

} // namespace

// Each case is a new image with one attribute section for ARM, RISC-V or MIPS. The contents carry
// some of the damage; the rest is done to sh_size and sh_offset after Build, which would overwrite
// earlier changes.
std::vector<HostileCase> MakeAttributeCases()
{
    using TestSupport::Join;
    using TestSupport::Words;
    constexpr uint16_t Arm = 40, RiscV = 243, Mips = 8;
    constexpr uint32_t ArmAttributes = 0x70000003, MipsAbiFlags = 0x7000002A;
    // Pairs of tag and value for the processor scope, 9 bytes in all. Tag 5 takes a NUL-terminated
    // string and the other two take numbers, which a reader has to know to stay in step.
    const Bytes cpu = Join({Uleb(6), Uleb(10), Uleb(5), Text("7-A"), Uleb(9), Uleb(2)});
    const Bytes good = Join({{'A'}, Subsection("aeabi", Scope(1, cpu))});
    // good is 25 bytes and twice 49. The first case keeps 30 bytes of it: one whole subsection,
    // then the length word of the second and the first letter of its vendor.
    const Bytes twice = Join({good, Subsection("aeabi", Scope(1, cpu))});
    // One complete MIPS ABI flags record of 24 bytes: 8 bytes of small fields and four words. The
    // MIPS cases below declare 20, 32 and 0 bytes for it, or keep only its first 11.
    const Bytes abiFlags = Join({Bytes{0, 0, 32, 2, 1, 1, 0, 5}, Words({0, 0x10, 0x1234, 0})});
    struct Case
    {
        const char* name;
        uint16_t machine;
        const char* section;
        uint32_t type;
        Bytes contents;
        // sh_size: the contents' (Keep), the file's (PastEnd: past its end)
        // or this.
        int64_t size;
        // sh_offset: where Build put it (Keep), past the end of the file
        // (PastEnd), or at a copy of the contents appended to the file
        // (AtEnd: the section's bytes in the file are the contents alone).
        int offset;
    };
    // Negative, so they cannot be confused with a real size. That is also why the size field is a
    // 64-bit signed number and not a uint32_t.
    constexpr int Keep = -1, PastEnd = -2, AtEnd = -3;
    // Lengths written by hand add up as length word + vendor + rest, so 4 + 6 + 5 is exact for
    // "aeabi" with 5 stray bytes. The scope with length 3 is shorter than its own 5-byte header.
    // 0x100000005 cut to 32 bits would read as 5, and ten 0xFF bytes with a closing one carry 77
    // bits, more than 64-bit arithmetic holds.
    const Case cases[] = {
        {"arm-attributes-past-file-end", Arm, ".ARM.attributes", ArmAttributes,
         Bytes(twice.begin(), twice.begin() + 30), 100, AtEnd},
        {"arm-attributes-offset-past-file-end", Arm, ".ARM.attributes", ArmAttributes, good, Keep, PastEnd},
        {"arm-attributes-bytes-after-subsection", Arm, ".ARM.attributes", ArmAttributes, Join({good, Bytes{1, 2, 3}}),
         Keep, Keep},
        {"arm-attributes-unused-bytes-in-subsection", Arm, ".ARM.attributes", ArmAttributes,
         Join({{'A'}, Words({4 + 6 + 5}), Text("aeabi"), Bytes{1, 2, 3, 4, 5}}), Keep, Keep},
        {"arm-attributes-scope-shorter-than-its-header", Arm, ".ARM.attributes", ArmAttributes,
         Join({{'A'}, Words({4 + 6 + 9}), Text("aeabi"), Bytes{1}, Words({3, 0})}), Keep, Keep},
        {"arm-attributes-value-past-32-bits", Arm, ".ARM.attributes", ArmAttributes,
         Join({{'A'}, Subsection("aeabi", Scope(1, Join({Uleb(6), Uleb(0x100000005), Uleb(4), Text("x")})))}), Keep,
         Keep},
        {"arm-attributes-value-past-64-bits", Arm, ".ARM.attributes", ArmAttributes,
         Join({{'A'}, Subsection("aeabi", Scope(1, Join({Uleb(6), Bytes(10, 0xFF), {0x01}, Uleb(4), Text("x")})))}),
         Keep, Keep},
        {"arm-attributes-numbers-without-their-zero", Arm, ".ARM.attributes", ArmAttributes,
         Join({{'A'}, Subsection("aeabi", Scope(2, Join({Uleb(1), Uleb(3)})))}), Keep, Keep},
        {"arm-attributes-string-tag-at-scope-end", Arm, ".ARM.attributes", ArmAttributes,
         Join({{'A'}, Subsection("aeabi", Scope(1, Join({Uleb(6), Uleb(10), Uleb(5)})))}), Keep, Keep},
        {"riscv-attributes-past-file-end", RiscV, ".riscv.attributes", ArmAttributes,
         Join({{'A'}, Subsection("riscv", Scope(1, Join({Uleb(4), Uleb(16), Uleb(5), Text("rv32i2p1")})))}), 4096,
         AtEnd},
        {"riscv-attributes-tag-past-64-bits", RiscV, ".riscv.attributes", ArmAttributes,
         Join({{'A'}, Subsection("riscv", Scope(1, Join({Bytes(10, 0xFF), {0x7F}, Uleb(4), Uleb(16)})))}), Keep, Keep},
        {"mips-abiflags-20-bytes", Mips, ".MIPS.abiflags", MipsAbiFlags, abiFlags, 20, Keep},
        {"mips-abiflags-32-bytes", Mips, ".MIPS.abiflags", MipsAbiFlags, Join({abiFlags, Bytes(8, 0)}), Keep, Keep},
        {"mips-abiflags-0-bytes", Mips, ".MIPS.abiflags", MipsAbiFlags, abiFlags, 0, Keep},
        {"mips-abiflags-past-file-end", Mips, ".MIPS.abiflags", MipsAbiFlags,
         Bytes(abiFlags.begin(), abiFlags.begin() + 11), 24, AtEnd},
    };
    std::vector<HostileCase> made;
    for (const Case& test : cases)
    {
        TestSupport::CElfBuilder builder;
        builder.Header().e_machine = test.machine;
        const unsigned index = builder.AddSection(test.section, test.type, test.contents);
        CElfImage image = builder.Build();
        // Read back after Build, which has filled in the real offset and size. Fields that a case
        // leaves at Keep are written back unchanged.
        ELFSECTIONHEADER section = image.Section(index);
        if (test.size == PastEnd)
            section.sh_size = static_cast<uint32_t>(image.bytes.size());
        else if (test.size != Keep)
            section.sh_size = static_cast<uint32_t>(test.size);
        if (test.offset == AtEnd)
        {
            // The offset is the file length before the copy is appended, so the section starts
            // with the copy and the file ends with it. A declared size of 100 over 30 bytes then
            // runs past the file, and nothing else in the image can be read by mistake.
            section.sh_offset = static_cast<uint32_t>(image.bytes.size());
            image.bytes.insert(image.bytes.end(), test.contents.begin(), test.contents.end());
        }
        else if (test.offset == PastEnd)
            section.sh_offset = static_cast<uint32_t>(image.bytes.size() + 16);
        // Works after the append too, since the section header table has not moved.
        image.SetSection(index, section);
        made.push_back({test.name, image.bytes, HostileCase::Opens, std::string()});
    }
    return made;
}

namespace {

// The image with copies - 1 more records of section `section`'s header after
// the section header table, which must end the file; each copy's sh_offset
// step bytes further than the one before.
void CopySectionHeader(CElfImage& image, unsigned section, unsigned copies, uint32_t step)
{
    const ELFHEADER header = image.Header();
    if (image.SectionHeaderOffset(header.e_shnum) != image.bytes.size() || header.e_shnum + copies - 1 > 0xFF00)
        throw std::invalid_argument("no room for the copies of the section header");
    ELFSECTIONHEADER record = image.Section(section);
    // Offset and size change by the same amount, so all the copies end at the same byte. From
    // offset 0x34 and size 0x100, step 4 gives 0x38 with 0xFC, then 0x3C with 0xF8. (copies - 1) *
    // step must not exceed the section's size, or sh_size would wrap. Step 0 gives identical
    // records.
    for (unsigned copy = 1; copy < copies; ++copy)
    {
        record.sh_offset += step;
        record.sh_size -= step;
        const Bytes bytes = TestSupport::ToBytes(record);
        image.bytes.insert(image.bytes.end(), bytes.begin(), bytes.end());
    }
    image.Put16(ShNumField, static_cast<uint16_t>(header.e_shnum + copies - 1));
}

} // namespace

// Many section headers share one table of packed relative relocations, either exactly or each
// starting one word later. bytes is rounded down to whole pairs of words, so 20 gives 16, while
// the case name shows the number as passed.
HostileCase MakeSharedRelr(unsigned copies, uint32_t bytes, bool shifted)
{
    TestSupport::CElfBuilder builder;
    builder.Header().e_type = 3;
    Bytes words(bytes / 8 * 8);
    for (uint32_t at = 0; at < words.size(); at += 8)
    {
        // In this format an even word is an address and an odd one a bitmap for the words that
        // follow it. The bitmap 0x3 has its marker bit and one more, so each pair stands for two
        // relocations, at the address and 4 bytes on. Pairs are 0x80 apart: 0x10000, 0x10080 and
        // so on.
        const uint32_t pair[2] = {0x10000 + at * 16, 0x3};
        std::memcpy(&words[at], pair, sizeof(pair));
    }
    const unsigned relr = builder.AddSection(".relr.dyn", ElfSectionRelr, words);
    builder.Section(relr).sh_entsize = 4;
    CElfImage image = builder.Build();
    // A shift of 4 bytes is one word, so every second header starts its table with a bitmap that
    // has no address before it.
    CopySectionHeader(image, relr, copies, shifted ? 4 : 0);
    return {"relr-" + std::to_string(copies) + (shifted ? "-shifted" : "") + "-over-" + std::to_string(bytes),
            image.bytes, HostileCase::Opens, std::string()};
}

// Every definition points at one common chain, so the parents to be read number definitions times
// parents although the chain is stored once. nameBytes sets the length of the single name that all
// of them use, which multiplies the text in the same way.
HostileCase MakeSharedVersionParents(unsigned definitions, unsigned parents, unsigned nameBytes)
{
    TestSupport::CElfBuilder builder;
    builder.Header().e_type = 3;
    Bytes strings(1, 0);
    strings.insert(strings.end(), nameBytes, 'v');
    strings.push_back(0);
    const unsigned dynstr = builder.AddSection(".dynstr", ElfSectionStringTable, strings);
    // The definitions, then one chain of a name and the parents that each
    // definition's vd_aux reaches, then room enough that the section's
    // budget of one entry per 8 bytes covers every definition's chain.
    Bytes data;
    // Offset of the shared chain in the section, right behind the 20-byte definitions.
    const uint32_t chain = definitions * 20;
    // The definition's own name comes first in the chain, hence the + 1. The count goes into a
    // 16-bit field, so it is capped at 65535.
    const uint16_t count = static_cast<uint16_t>(std::min(parents + 1, 0xFFFFu));
    for (unsigned i = 0; i < definitions; ++i)
    {
        // The five words are version and flags, index and count, hash, vd_aux and vd_next. vd_aux
        // counts from its own entry, so it shrinks by 20 each time: for three definitions the
        // chain is at 60 and the values are 60, 40 and 20. The last vd_next is 0 and ends the
        // list.
        const Bytes entry = TestSupport::Words({1u | (i == 0 ? 1u << 16 : 0u), (i + 1) | uint32_t(count) << 16, 0,
                                                chain - i * 20, i + 1 == definitions ? 0u : 20u});
        data.insert(data.end(), entry.begin(), entry.end());
    }
    for (unsigned i = 0; i < count; ++i)
    {
        // Name offset 1 is the long string behind the table's leading NUL. Records are 8 bytes
        // apart, and the last one has 0 as its next.
        const Bytes aux = TestSupport::Words({1, i + 1 == count ? 0u : 8u});
        data.insert(data.end(), aux.begin(), aux.end());
    }
    // For 3 definitions and 4 parents count is 5, and the size is 3 * 6 * 8 + 60 = 204 bytes, of
    // which the entries and the chain use 100. The product is formed in size_t so that large
    // arguments do not wrap in 32 bits.
    data.resize(static_cast<size_t>(definitions) * (count + 1) * 8 + chain, 0);
    const unsigned verdef = builder.AddSection(".gnu.version_d", 0x6FFFFFFD, data);
    builder.Section(verdef).sh_link = dynstr;
    builder.Section(verdef).sh_info = definitions;
    return {"verdef-" + std::to_string(definitions) + "-sharing-" + std::to_string(parents) + "-parents",
            builder.Build().bytes, HostileCase::Opens, std::string()};
}

// One attribute section whose vendor name and scope body can both be made very long. The body
// repeats the letters a to z, so it contains no zero byte and no byte with the top bit set.
HostileCase MakeLongAttributeVendor(uint32_t vendorBytes, uint32_t rawBytes)
{
    TestSupport::CElfBuilder builder;
    builder.Header().e_machine = 40; // EM_ARM
    const std::string vendor(vendorBytes, 'v');
    Bytes raw(rawBytes);
    for (uint32_t i = 0; i < rawBytes; ++i)
        raw[i] = static_cast<uint8_t>('a' + i % 26);
    const Bytes contents = TestSupport::Join({{'A'}, Subsection(vendor, Scope(1, raw))});
    builder.AddSection(".ARM.attributes", 0x70000003, contents);
    return {"attributes-vendor-" + std::to_string(vendorBytes) + "-raw-" + std::to_string(rawBytes),
            builder.Build().bytes, HostileCase::Opens, std::string()};
}

// The products lie just past powers of two. 131072 * 16385 is 2^31 + 2^17, too large for a signed
// 32-bit total; 262144 * 16385 is 2^32 + 2^18, which an unsigned 32-bit total would show as
// 262144. The added headers take 16384 * 40 bytes, 640 KiB, in each file.
std::vector<HostileCase> MakeHugeTableCases()
{
    return {MakeOverlappingRelocations(131072, 16385), MakeOverlappingRelocations(262144, 16385)};
}

} // namespace Proof

namespace Proof {

namespace {

// Substitution index as the mangling writes it: S_, S0_ ... S9_, SA_ ...
std::string Substitution(unsigned index)
{
    if (index == 0)
        return "S_";
    // The number written is index - 1 in base 36, built from its last digit by inserting in front.
    // Index 1 gives S0_, 11 gives SA_, 36 gives SZ_ and 37 gives S10_.
    std::string digits;
    for (unsigned n = index - 1;; n /= 36)
    {
        digits.insert(digits.begin(), "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[n % 36]);
        if (n < 36)
            break;
    }
    return "S" + digits + "_";
}

} // namespace

// An ordinary name and its demangled form, which have to be changed together. MakeDemanglingBombs
// places it after the extreme names, so a reader that gives up on those too broadly would miss it.
const char* const RealMangledName = "_ZN4real4nameEv";
const char* const RealDemangledName = "real::name()";

// Each step wraps the previous type twice in b<...>, so the mangled name grows by about 11
// characters while the demangled type doubles: b<a, a> names a twice, and after n steps the last
// argument names it 2^(n+1) times.
std::string DoublingMangledName(unsigned steps)
{
    // f(a, b<a, a>, b<b<a, a>, b<a, a> >, ...): S_ a, S0_ b, S1_ b<a, a>.
    std::string name = "_Z1f1a1bIS_S_E";
    // Substitution(1) is b, and Substitution(step + 2) is the type made last: S1_ in step 0, S2_
    // in step 1. Each step adds exactly one new substitution, which keeps the numbering in line.
    for (unsigned step = 0; step < steps; ++step)
        name += Substitution(1) + "I" + Substitution(step + 2) + Substitution(step + 2) + "E";
    return name;
}

// The same doubling, but inside the expansion of an empty parameter pack. The demangled text shows
// none of the arguments, so a limit on the length of the output does not bound the work of
// expanding the type.
std::string EmptyPackMangledName(unsigned steps)
{
    // void f<>(c<X, T_>...): S_ f, S0_ c, S1_ a, S2_ b, S3_ b<a, a>; X is
    // b<b<a, a>, b<a, a> > and so on, the pack T_ empty.
    std::string name = "_Z1fIJEEvDp1cI1a1bIS1_S1_E";
    // The template f and the name c take the first two numbers, so b is Substitution(3) here and
    // the newest type is Substitution(step + 4).
    for (unsigned step = 0; step < steps; ++step)
        name += Substitution(3) + "I" + Substitution(step + 4) + Substitution(step + 4) + "E";
    return name + "T_E";
}

// Puts the extreme names into .symtab and .dynsym with identical contents and adds relocations
// that refer to them, so the names are reached in three ways. Beyond the six names, sharing adds
// that many symbols which reuse the first one.
HostileCase MakeDemanglingBombs(unsigned sharing)
{
    const std::string tooLong = "_ZN" + std::string(20, 'x') + std::string(1030, 'i') + "E";
    const std::string names[] = {DoublingMangledName(),          EmptyPackMangledName(),         tooLong,
                                 DoublingMangledName() + "@@V1", EmptyPackMangledName() + "@V2", RealMangledName};
    TestSupport::CStringTable strings;
    std::vector<uint32_t> offsets;
    for (const std::string& name : names)
        offsets.push_back(strings.Add(name));
    // Zero bytes for symbol 0, which the format reserves. The relocations below start at index 1
    // for the same reason.
    Bytes symbols(sizeof(ELFSYMBOL)); // the null symbol
    auto addSymbol = [&](uint32_t name, uint32_t value) {
        ELFSYMBOL symbol = {};
        symbol.st_name = name;
        symbol.st_value = value;
        symbol.st_size = 0x10;
        symbol.st_info = 0x12; // global function
        // SHN_ABS: the value is absolute, so the symbol needs no section of its own in the file.
        symbol.st_shndx = 0xFFF1;
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&symbol);
        symbols.insert(symbols.end(), bytes, bytes + sizeof(symbol));
    };
    for (unsigned i = 0; i < offsets.size(); ++i)
        addSymbol(offsets[i], 0x1000 + 0x10 * i);
    // These symbols carry the same string offset as the first name, so the string table does not
    // grow. A reader that keeps the result per offset demangles the name once, one that does not
    // pays for it sharing times more.
    for (unsigned i = 0; i < sharing; ++i)
        addSymbol(offsets[0], 0x2000 + 0x10 * i);

    TestSupport::CElfBuilder builder;
    builder.Header().e_type = 3;
    const unsigned strtab = builder.AddSection(".strtab", ElfSectionStringTable, strings.GetBytes());
    const unsigned symtab = builder.AddSection(".symtab", SectionSymTab, symbols);
    builder.Section(symtab).sh_link = strtab;
    builder.Section(symtab).sh_entsize = sizeof(ELFSYMBOL);
    const unsigned dynstr = builder.AddSection(".dynstr", ElfSectionStringTable, strings.GetBytes());
    const unsigned dynsym = builder.AddSection(".dynsym", 11, symbols);
    builder.Section(dynsym).sh_link = dynstr;
    builder.Section(dynsym).sh_entsize = sizeof(ELFSYMBOL);
    // One relocation against each symbol of the dynamic table.
    const uint32_t count = static_cast<uint32_t>(symbols.size() / sizeof(ELFSYMBOL));
    Bytes entries;
    for (uint32_t i = 1; i < count; ++i)
    {
        // r_info has the symbol index from bit 8 up and type 1 below it: symbol 3 gives 0x301.
        const uint32_t words[2] = {0x3000 + 4 * i, (i << 8) | 1};
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(words);
        entries.insert(entries.end(), bytes, bytes + sizeof(words));
    }
    const unsigned rel = builder.AddSection(".rel.dyn", 9, entries);
    builder.Section(rel).sh_link = dynsym;
    builder.Section(rel).sh_entsize = 8;
    Bytes bytes = builder.Build().bytes;
    // Appends zeros until the file length modulo 128 is 64 or more: 900 bytes grow to 960, and
    // 1000 stay as they are. The zeros come behind the section header table, so no offset in the
    // file changes.
    while ((bytes.size() & 64) == 0)
        bytes.push_back(0);
    return {"demangling-bombs", bytes, HostileCase::Opens, std::string()};
}

} // namespace Proof

namespace Proof {

namespace {

using namespace TestSupport;

// The usual pieces of a small DWARF 4 program: one unit "a.c" in "/src",
// its line program of four rows at 0x1000.
struct CSmallProgram
{
    // Offsets into Strings(): byte 0 is the empty string, "a.c" with its NUL takes 1 to 4, "/src"
    // takes 5 to 9, and the producer starts at 10. Changing a string means changing the offsets
    // after it.
    static constexpr uint32_t NameAt = 1, DirectoryAt = 5, ProducerAt = 10;

    static Bytes Strings()
    {
        CDwarfWriter out;
        out.U8(0).String("a.c").String("/src").String("hand-written");
        return out.bytes;
    }

    static Bytes Abbreviations()
    {
        // The attribute list fixes the order and width of the values that Info writes; the two
        // have to change together. The zero byte at the end closes the table.
        CDwarfWriter out;
        out.Append(Abbreviation(1, Dw::TagCompileUnit, false,
                                {{Dw::AtName, Dw::FormStrp},
                                 {Dw::AtCompDir, Dw::FormStrp},
                                 {Dw::AtProducer, Dw::FormStrp},
                                 {Dw::AtLanguage, Dw::FormData1},
                                 {Dw::AtStmtList, Dw::FormSecOffset},
                                 {Dw::AtLowPc, Dw::FormAddr},
                                 {Dw::AtHighPc, Dw::FormData4}}));
        out.U8(0);
        return out.bytes;
    }

    static Bytes Info(unsigned version = 4, uint32_t size = 0x20)
    {
        CDwarfWriter die;
        // Abbreviation code 1, then the values in the order of Abbreviations(). The high address
        // is in a data form and so is a length: with 0x1000 and 0x20 the unit covers 0x1000 up to
        // 0x1020.
        die.Uleb(1).U32(NameAt).U32(DirectoryAt).U32(ProducerAt).U8(Dw::LangC99).U32(0).U32(0x1000).U32(size);
        return CompileUnit(version, 4, 0, die.bytes);
    }

    static Bytes Lines()
    {
        LineProgramShape shape;
        shape.files = {{"a.c", 0}};
        CLineOps ops;
        // Copy, the two special opcodes and the end of the sequence each add a row, which makes
        // the four rows.
        ops.SetAddress(0x1000).Copy().Special(4, 1).Special(4, 1).AdvancePc(0x14).EndSequence();
        return LineProgram(shape, ops.bytes);
    }

    static std::vector<DwarfSection> Sections()
    {
        return {{".debug_abbrev", Abbreviations()},
                {".debug_info", Info()},
                {".debug_line", Lines()},
                {".debug_str", Strings()}};
    }
};

// Takes the list by value and returns the changed copy, so small stays intact and calls can be
// nested to replace several sections. A section that is not in the list is appended, which is how
// cases add .debug_ranges.
std::vector<DwarfSection> With(std::vector<DwarfSection> sections, const DwarfSection& replaced)
{
    for (DwarfSection& section : sections)
        if (section.name == replaced.name)
        {
            section = replaced;
            return sections;
        }
    sections.push_back(replaced);
    return sections;
}

// One unit of version 5 whose DIE is die under abbreviation 1 (attributes).
std::vector<DwarfSection> Version5Unit(const std::vector<DwarfAttributeSpec>& attributes, const Bytes& die)
{
    // The caller's die has to start with code 1 and give its values in the order of attributes.
    // The four sections returned do not include .debug_line_str, .debug_rnglists or
    // .debug_str_offsets; the cases for missing sections depend on that.
    CDwarfWriter abbreviations;
    abbreviations.Append(Abbreviation(1, Dw::TagCompileUnit, false, attributes)).U8(0);
    return {{".debug_abbrev", abbreviations.bytes},
            {".debug_info", CompileUnit(5, 4, 0, die)},
            {".debug_line", CSmallProgram::Lines()},
            {".debug_str", CSmallProgram::Strings()}};
}

// Adds the "dwarf-" prefix and expects the file to open: damaged debug data must not keep the ELF
// file itself from being read.
HostileCase Case(const std::string& name, const std::vector<DwarfSection>& sections)
{
    return {"dwarf-" + name, DwarfElf(sections), HostileCase::Opens, std::string()};
}

} // namespace

// Each case replaces one or more sections of the small program and leaves the rest sound, so the
// trouble is in the part named. huge adds the one case that inflates to 2 GiB in total, which a
// caller may want to leave out.
std::vector<HostileCase> MakeDwarfPageCases(bool huge)
{
    std::vector<HostileCase> cases;
    const std::vector<DwarfSection> small = CSmallProgram::Sections();
    const Bytes lines = CSmallProgram::Lines();

    cases.push_back(Case("line-compressed-claims-0", With(small, {".debug_line", Compressed(lines, 0, 1, 0), true})));
    // Used by the next two cases. 8 bytes are fewer than the 12 of an Elf32_Chdr. In the other
    // case the last 8 bytes are missing; a zlib stream ends with a checksum of 4, so the cut also
    // reaches into the deflated data.
    const Bytes compressed = Compressed(lines);
    cases.push_back(Case("line-compressed-header-cut",
                         With(small, {".debug_line", Bytes(compressed.begin(), compressed.begin() + 8), true})));
    cases.push_back(Case("line-compressed-stream-cut",
                         With(small, {".debug_line", Bytes(compressed.begin(), compressed.end() - 8), true})));
    cases.push_back(Case("line-compressed-zstd", With(small, {".debug_line", Compressed(lines, 0, 2), true})));
    if (huge)
    {
        // Each of the four sections a unit needs, padded with zeros to the
        // most one section may inflate to.
        std::vector<DwarfSection> padded = small;
        // Each section is rebuilt from its own name and bytes. 512u << 20 is 536,870,912 bytes,
        // and four of them make 2^31, one more than a signed 32-bit total can hold.
        for (DwarfSection& section : padded)
            section = {section.name, Compressed(section.bytes, 512u << 20), true};
        cases.push_back(Case("four-sections-inflating-512MiB", padded));
    }

    // The versions right below and right above those DWARF defines for this kind of unit header, 2
    // to 5.
    for (unsigned version : {1u, 6u})
        cases.push_back(Case("unit-version-" + std::to_string(version),
                             With(small, {".debug_info", CSmallProgram::Info(version)})));

    {
        std::vector<DwarfAttributeSpec> attributes = {{Dw::AtName, Dw::FormStrp}, {Dw::AtStmtList, Dw::FormSecOffset}};
        // The flag-present form stores nothing in the entry, so 300,000 attributes enlarge the
        // abbreviation alone. The entry written below stays at 9 bytes: its code and two words.
        for (unsigned i = 0; i < 300000; ++i)
            attributes.push_back({Dw::AtExternal, Dw::FormFlagPresent});
        CDwarfWriter abbreviations;
        abbreviations.Append(Abbreviation(1, Dw::TagCompileUnit, false, attributes)).U8(0);
        CDwarfWriter die;
        die.Uleb(1).U32(CSmallProgram::NameAt).U32(0);
        cases.push_back(Case("abbreviation-300000-attributes", With(With(small, {".debug_abbrev", abbreviations.bytes}),
                                                                    {".debug_info", CompileUnit(4, 4, 0, die.bytes)})));
    }

    {
        // Line 5 names its directory and files in .debug_line_str, which the
        // file lacks.
        LineProgramShape shape;
        shape.version = 5;
        shape.directories = {"/src"};
        shape.files = {{"a.c", 0}, {"b.h", 0}};
        shape.namesInLineStr = true;
        // Offsets the strings would have in .debug_line_str: "/src" at 0, "a.c" at 5 behind its 5
        // bytes, and "b.h" at 9 behind 4 more.
        shape.directoryOffsets = {0};
        shape.fileOffsets = {5, 9};
        CLineOps ops;
        ops.SetAddress(0x1000).Copy().Special(4, 1).SetFile(1).Special(4, 1).AdvancePc(0x14).EndSequence();
        CDwarfWriter die;
        // The unit's own name is stored inline, so it can still be read; what is missing affects
        // only the names in the line program.
        die.Uleb(1).String("a.c").U32(0).U32(0x1000).U32(0x20);
        std::vector<DwarfSection> sections = Version5Unit({{Dw::AtName, Dw::FormString},
                                                           {Dw::AtStmtList, Dw::FormSecOffset},
                                                           {Dw::AtLowPc, Dw::FormAddr},
                                                           {Dw::AtHighPc, Dw::FormData4}},
                                                          die.bytes);
        cases.push_back(Case("line-str-missing", With(sections, {".debug_line", LineProgram(shape, ops.bytes)})));
    }

    {
        // DW_AT_ranges at 0x100 of a .debug_ranges of one range.
        CDwarfWriter abbreviations;
        abbreviations
            .Append(Abbreviation(1, Dw::TagCompileUnit, false,
                                 {{Dw::AtName, Dw::FormStrp},
                                  {Dw::AtStmtList, Dw::FormSecOffset},
                                  {Dw::AtLowPc, Dw::FormAddr},
                                  {Dw::AtRanges, Dw::FormSecOffset}}))
            .U8(0);
        CDwarfWriter die;
        // Low address 0 makes the entries of the range list absolute. The list offset 0x100 lies
        // far outside the section written below, which has 16 bytes: one pair and the closing pair
        // of zeros.
        die.Uleb(1).U32(CSmallProgram::NameAt).U32(0).U32(0).U32(0x100);
        CDwarfWriter ranges;
        ranges.U32(0x1000).U32(0x1020).U32(0).U32(0);
        cases.push_back(Case("ranges-past-debug-ranges", With(With(With(small, {".debug_abbrev", abbreviations.bytes}),
                                                                   {".debug_info", CompileUnit(4, 4, 0, die.bytes)}),
                                                              {".debug_ranges", ranges.bytes})));
    }

    {
        // Index 0 of a range list table, in a file with no .debug_rnglists and a unit with no base
        // attribute for it.
        CDwarfWriter die;
        die.Uleb(1).String("a.c").U32(0).Uleb(0);
        cases.push_back(Case("rnglistx-without-rnglists", Version5Unit({{Dw::AtName, Dw::FormString},
                                                                        {Dw::AtStmtList, Dw::FormSecOffset},
                                                                        {Dw::AtRanges, Dw::FormRnglistx}},
                                                                       die.bytes)));
    }

    {
        CDwarfWriter die;
        // The name and the producer are one-byte indexes, 0 and 1, into string offsets that the
        // file does not have. .debug_str itself is present, so a reader must not take an index for
        // an offset into it.
        die.Uleb(1).U8(0).U8(1).U32(0).U32(0x1000).U32(0x20);
        cases.push_back(Case("strx1-without-str-offsets", Version5Unit({{Dw::AtName, Dw::FormStrx1},
                                                                        {Dw::AtProducer, Dw::FormStrx1},
                                                                        {Dw::AtStmtList, Dw::FormSecOffset},
                                                                        {Dw::AtLowPc, Dw::FormAddr},
                                                                        {Dw::AtHighPc, Dw::FormData4}},
                                                                       die.bytes)));
    }

    {
        // 20,000 units that all name one line program of 10,000 rows.
        CDwarfWriter abbreviations;
        abbreviations
            .Append(Abbreviation(1, Dw::TagCompileUnit, false,
                                 {{Dw::AtName, Dw::FormStrp}, {Dw::AtStmtList, Dw::FormSecOffset}}))
            .U8(0);
        CDwarfWriter info;
        for (unsigned unit = 0; unit < 20000; ++unit)
        {
            CDwarfWriter die;
            // Each unit has line program offset 0. A reader that decodes the program anew for each
            // unit would go through 20,000 * 10,000 = 200 million rows.
            die.Uleb(1).U32(CSmallProgram::NameAt).U32(0);
            info.Append(CompileUnit(4, 4, 0, die.bytes));
        }
        LineProgramShape shape;
        shape.files = {{"a.c", 0}};
        CLineOps ops;
        ops.SetAddress(0x1000).Copy();
        // Copy gives the first row, the loop 9,998 more and the end of the sequence the last,
        // 10,000 in all.
        for (unsigned row = 2; row < 10000; ++row)
            ops.Special(1, 1);
        ops.AdvancePc(1).EndSequence();
        cases.push_back(
            Case("20000-units-one-line-program",
                 With(With(With(small, {".debug_abbrev", abbreviations.bytes}), {".debug_info", info.bytes}),
                      {".debug_line", LineProgram(shape, ops.bytes)})));
    }

    {
        // Addresses of 8 bytes in the unit and its line program.
        CDwarfWriter die;
        // The same values as in Info, except that the low address takes 8 bytes. The address size
        // of 8 passed to CompileUnit below has to agree with it, or the fields that follow would
        // be read out of step.
        die.Uleb(1)
            .U32(CSmallProgram::NameAt)
            .U32(CSmallProgram::DirectoryAt)
            .U32(CSmallProgram::ProducerAt)
            .U8(Dw::LangC99)
            .U32(0)
            .U64(0x100001000ull)
            .U32(0x20);
        LineProgramShape shape;
        shape.files = {{"a.c", 0}};
        CLineOps ops;
        ops.SetAddress(0x100001000ull, 8).Copy().Special(4, 1).AdvancePc(0x1C).EndSequence();
        ops.SetAddress(0x1000, 8).AdvanceLine(9).Copy().AdvancePc(0x10).EndSequence();
        cases.push_back(Case("8-byte-addresses", With(With(small, {".debug_info", CompileUnit(4, 8, 0, die.bytes)}),
                                                      {".debug_line", LineProgram(shape, ops.bytes)})));
    }

    {
        // [0x1000, 0x2000) listed 1,000 times.
        CDwarfWriter abbreviations;
        abbreviations
            .Append(Abbreviation(1, Dw::TagCompileUnit, false,
                                 {{Dw::AtName, Dw::FormStrp},
                                  {Dw::AtStmtList, Dw::FormSecOffset},
                                  {Dw::AtLowPc, Dw::FormAddr},
                                  {Dw::AtRanges, Dw::FormSecOffset}}))
            .U8(0);
        CDwarfWriter die;
        die.Uleb(1).U32(CSmallProgram::NameAt).U32(0).U32(0).U32(0);
        CDwarfWriter ranges;
        // The last range, 0x1800 to 0x2800, overlaps the others in part. Together they cover
        // 0x1000 to 0x2800, which is 6,144 bytes, whereas adding up the 1,001 lengths gives
        // 4,100,096.
        for (unsigned i = 0; i < 1000; ++i)
            ranges.U32(0x1000).U32(0x2000);
        ranges.U32(0x1800).U32(0x2800).U32(0).U32(0);
        cases.push_back(Case("overlapping-ranges", With(With(With(small, {".debug_abbrev", abbreviations.bytes}),
                                                             {".debug_info", CompileUnit(4, 4, 0, die.bytes)}),
                                                        {".debug_ranges", ranges.bytes})));
    }

    {
        // Line 10 covers [0x1000, 0x2000); 100 sequences of one row each lie
        // inside it, at 0x1100 + 0x20 * i for 4 bytes, lines 20 + i.
        LineProgramShape shape;
        shape.files = {{"a.c", 0}};
        CLineOps ops;
        ops.SetAddress(0x1000).AdvanceLine(9).Copy().AdvancePc(0x1000).EndSequence();
        for (unsigned i = 0; i < 100; ++i)
            ops.SetAddress(0x1100 + 0x20 * i).AdvanceLine(19 + i).Copy().AdvancePc(4).EndSequence();
        cases.push_back(
            Case("long-span-over-short-ones", With(With(small, {".debug_line", LineProgram(shape, ops.bytes)}),
                                                   {".debug_info", CSmallProgram::Info(4, 0x1000)})));
    }

    {
        // After the four rows of a.c a program of 2^24 rows, the most
        // "Source Lines" reads: reading stops before it.
        LineProgramShape shape;
        shape.files = {{"big.c", 0}};
        CLineOps ops;
        ops.SetAddress(0x2000);
        // Filled in one resize rather than by 16,777,216 calls. No end of sequence follows. The
        // section repeats one byte for most of its length, so storing it compressed keeps the file
        // small.
        ops.bytes.resize(ops.bytes.size() + (1u << 24), 29); // Special(1, 1)
        cases.push_back(
            Case("line-rows-past-bound",
                 With(small, {".debug_line", Compressed(Join({lines, LineProgram(shape, ops.bytes)})), true})));
    }

    {
        // A header length of 0: the header ends before its own fields.
        Bytes cut = lines;
        // Offset 6 is the low byte of header_length in versions before 5. Clearing this byte alone
        // makes the length 0 because the header is shorter than 256 bytes and the upper three
        // bytes are zero already.
        cut.at(6) = 0;
        cases.push_back(Case("line-header-length-0", With(small, {".debug_line", cut})));
    }

    // The program of a.c, then 64 MiB of zeros: a program of length 0 at
    // every fourth byte, were the zeros read on.
    cases.push_back(Case("line-program-then-zeros", With(small, {".debug_line", Compressed(lines, 64u << 20), true})));

    {
        // 2^18 units (the most the pages read) and one more, each an entry
        // of no attributes.
        CDwarfWriter abbreviations;
        abbreviations.Append(Abbreviation(1, Dw::TagCompileUnit, false, {})).U8(0);
        CDwarfWriter info;
        // The shift binds before the comparison, so the loop runs 262,145 times. The single byte
        // is abbreviation code 1, a whole entry because the abbreviation has no attributes.
        for (unsigned unit = 0; unit <= 1u << 18; ++unit)
            info.Append(CompileUnit(4, 4, 0, Bytes{1}));
        cases.push_back(Case("units-past-bound", With(With(small, {".debug_abbrev", abbreviations.bytes}),
                                                      {".debug_info", Compressed(info.bytes), true})));
    }
    return cases;
}

} // namespace Proof

namespace Proof {

namespace {

// A symbol as CodeFile takes it. Since 0 stands for the code section, an undefined symbol, whose
// section index is 0 in the file, cannot be expressed with it.
struct CodeSymbol
{
    std::string name;
    uint32_t value;
    uint8_t type;
    uint16_t section; // 0: the code section
};

const uint32_t CodeAddress = 0x1000;

// The result depends on size and seed alone, and a shorter size gives the beginning of a longer
// one. The arithmetic wraps at 32 bits. The top byte of the state is used because the low bits of
// such a generator repeat after short periods.
TestSupport::Bytes RandomCode(size_t size, unsigned seed)
{
    // A linear congruential generator: the same bytes on every platform.
    TestSupport::Bytes bytes(size);
    uint32_t state = seed * 2654435761u + 1;
    for (uint8_t& byte : bytes)
    {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

// An executable of one code section at CodeAddress with these symbols.
TestSupport::CElfImage CodeFile(uint16_t machine, uint32_t flags, const TestSupport::Bytes& code,
                                const std::vector<CodeSymbol>& specs)
{
    TestSupport::CElfBuilder builder;
    builder.Header().e_type = 2;
    builder.Header().e_machine = machine;
    builder.Header().e_flags = flags;
    // The first section added gets index 1, behind the null section. MakeDisassemblyCases relies
    // on this when it patches Section(1).
    const unsigned text = builder.AddSection(".text", ElfSectionProgBits, code);
    builder.Section(text).sh_flags = ElfSectionFlagAlloc | ElfSectionFlagExecute;
    builder.Section(text).sh_addr = CodeAddress;
    // Without symbols the file gets neither .strtab nor .symtab, so the code has to be read from
    // the section alone.
    if (!specs.empty())
    {
        TestSupport::CStringTable names;
        // Starts with one zeroed entry, the null symbol. The string table is added to the file
        // after the loop, when the names are complete, and before the symbol table, which needs
        // its index.
        std::vector<ELFSYMBOL> symbols(1);
        for (const CodeSymbol& shape : specs)
        {
            ELFSYMBOL symbol = ELFSYMBOL();
            symbol.st_name = names.Add(shape.name);
            symbol.st_value = shape.value;
            symbol.st_info = shape.type;
            symbol.st_shndx = shape.section == 0 ? static_cast<uint16_t>(text) : shape.section;
            symbols.push_back(symbol);
        }
        const unsigned strtab = builder.AddSection(".strtab", ElfSectionStringTable, names.GetBytes());
        const unsigned symtab = builder.AddSection(".symtab", ElfSectionSymbolTable, TestSupport::ToBytes(symbols));
        builder.Section(symtab).sh_link = strtab;
        builder.Section(symtab).sh_entsize = ElfSymbolEntrySize;
    }
    return builder.Build();
}

} // namespace

std::vector<HostileCase> MakeDisassemblyCases()
{
    std::vector<HostileCase> cases;
    const uint32_t armFlags = 0x05000400;
    // $t, $d and $a in turn at every second byte.
    std::vector<CodeSymbol> million;
    static const char* const Mapping[] = {"$t", "$d", "$a"};
    // The last symbol is at offset 1,999,998, so the symbols cover the 2,000,000 bytes of code
    // exactly. The kind of code changes every 2 bytes, less than an ARM instruction takes, and
    // "$a" also falls on offsets such as 10 that are no multiple of 4.
    for (uint32_t i = 0; i < 1000000; ++i)
        million.push_back({Mapping[i % 3], CodeAddress + 2 * i, ElfSymbolTypeNone, 0});
    cases.push_back({"disassembly-million-mapping-symbols",
                     CodeFile(ElfMachineArm, armFlags, RandomCode(2000000, 1), million).bytes, HostileCase::Opens, ""});
    // Mapping symbols before, past and far past their section, in no
    // section and a special one, a function in a data section.
    const std::vector<CodeSymbol> outside = {{"$d", CodeAddress - 1, ElfSymbolTypeNone, 0},
                                             {"$d", CodeAddress + 4096, ElfSymbolTypeNone, 0},
                                             {"$t", 0xFFFFFFFF, ElfSymbolTypeNone, 0},
                                             {"f", CodeAddress + 3, ElfSymbolTypeFunction, 0xFFF1},
                                             {"$d", CodeAddress + 16, ElfSymbolTypeNone, 0x7FFF},
                                             {"g", CodeAddress + 17, ElfSymbolTypeFunction, 2}};
    // CodeFile adds .strtab right after .text, so section 2, where "g" claims to be, is the string
    // table.
    cases.push_back({"disassembly-symbols-outside-their-section",
                     CodeFile(ElfMachineArm, armFlags, RandomCode(4096, 2), outside).bytes, HostileCase::Opens, ""});
    // A code section that claims 2 GiB of a file of some kilobytes, and one
    // whose addresses pass 0xFFFFFFFF.
    TestSupport::CElfImage past = CodeFile(ElfMachine386, 0, RandomCode(4096, 3), {});
    ELFSECTIONHEADER text = past.Section(1);
    // Patched after CodeFile returns, because Build sets sh_size from the contents.
    text.sh_size = 0x7FFFFFFF;
    past.SetSection(1, text);
    cases.push_back({"disassembly-section-past-the-file", past.bytes, HostileCase::Opens, ""});
    TestSupport::CElfImage wraps = CodeFile(ElfMachine386, 0, RandomCode(4096, 4), {});
    // Read anew from the second image, since text still holds the false size of the first. Of the
    // 4096 bytes the first 256 lie below 4 GiB; the end, 0xFFFFFF00 + 0x1000, wraps to 0xF00 in 32
    // bits.
    text = wraps.Section(1);
    text.sh_addr = 0xFFFFFF00;
    wraps.SetSection(1, text);
    cases.push_back({"disassembly-addresses-past-4-GiB", wraps.bytes, HostileCase::Opens, ""});
    // Random bytes for every decoder, and a machine without one.
    const struct
    {
        const char* name;
        uint16_t machine;
        // Goes into e_flags and tells apart rows that share a machine: the three MIPS rows differ
        // in nothing else.
        uint32_t flags;
    } machines[] = {{"arm", ElfMachineArm, armFlags},
                    {"riscv-rvc", ElfMachineRiscV, 1},
                    {"mips32", ElfMachineMips, 0x70001007},
                    {"mips32r6", ElfMachineMips, 0x90000400},
                    {"micromips", ElfMachineMips, 0x72000000},
                    {"i386", ElfMachine386, 0},
                    {"x32", ElfMachineX8664, 0},
                    {"avr", ElfMachineAvr, 0}};
    // Rows take the seeds 10, 11 and so on in table order, apart from 1 to 4 used above. A row
    // added in the middle changes the bytes of those after it, so append new ones to keep the
    // existing cases the same.
    unsigned seed = 10;
    for (const auto& machine : machines)
        cases.push_back({std::string("disassembly-random-") + machine.name,
                         CodeFile(machine.machine, machine.flags, RandomCode(65536, seed++), {}).bytes,
                         HostileCase::Opens, ""});
    return cases;
}

} // namespace Proof
