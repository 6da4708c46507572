// Notes: every whole note of the SHT_NOTE sections, or of the PT_NOTE
// segments in a file without such sections, named and described as readelf
// -n -W names and describes them.
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "elf/Elf.h"
#include "elf/ElfConstants.h"
#include "elf/ElfNotes.h"
#include "views/ElfTableModel.h"
#include "views/Tables.h"

namespace {

// The longest descriptor shown in hexadecimal, so that one cell of a
// hostile note does not grow to gigabytes; longer ones end in "...".
const uint32_t MaxDescriptorBytes = 0x10000;

// The values index NoteColumns and the cells array of AppendRowTexts, and AppendRowTexts counts
// from NoteOwner to NoteDescription, so the order matters and NoteSection must stay first.
enum NoteColumn
{
    NoteSection,
    NoteOwner,
    NoteDataSize,
    NoteType,
    NoteDescription
};

const TableColumn NoteColumns[] = {
    {L"Section", SortKind::Text}, {L"Owner", SortKind::Text},       {L"Data Size", SortKind::Number},
    {L"Type", SortKind::Text},    {L"Description", SortKind::Text},
};

// One note type and its wording. Type numbers have a meaning only together with the note's owner,
// hence a list per owner: 10 is the vmmap data for FreeBSD but the procinfo structure for OpenBSD.
struct TypeName
{
    uint32_t type;
    const char* name;
};

const TypeName GnuTypes[] = {
    {1, "NT_GNU_ABI_TAG (ABI version tag)"},
    {2, "NT_GNU_HWCAP (DSO-supplied software HWCAP info)"},
    {3, "NT_GNU_BUILD_ID (unique build ID bitstring)"},
    {4, "NT_GNU_GOLD_VERSION (gold version)"},
    {5, "NT_GNU_PROPERTY_TYPE_0"},
    {0x100, "NT_GNU_BUILD_ATTRIBUTE_OPEN"},
    {0x101, "NT_GNU_BUILD_ATTRIBUTE_FUNC"},
};
const TypeName FreeBsdTypes[] = {
    {7, "NT_THRMISC (thrmisc structure)"},           {8, "NT_PROCSTAT_PROC (proc data)"},
    {9, "NT_PROCSTAT_FILES (files data)"},           {10, "NT_PROCSTAT_VMMAP (vmmap data)"},
    {11, "NT_PROCSTAT_GROUPS (groups data)"},        {12, "NT_PROCSTAT_UMASK (umask data)"},
    {13, "NT_PROCSTAT_RLIMIT (rlimit data)"},        {14, "NT_PROCSTAT_OSREL (osreldate data)"},
    {15, "NT_PROCSTAT_PSSTRINGS (ps_strings data)"}, {16, "NT_PROCSTAT_AUXV (auxv data)"},
    {17, "NT_PTLWPINFO (ptrace_lwpinfo structure)"}, {0x200, "NT_X86_SEGBASES (x86 segment base registers)"},
};
const TypeName OpenBsdTypes[] = {
    {10, "OpenBSD procinfo structure"}, {11, "OpenBSD ELF auxiliary vector data"},
    {20, "OpenBSD regular registers"},  {21, "OpenBSD floating point registers"},
    {23, "OpenBSD window cookie"},
};
const TypeName StapsdtTypes[] = {
    {3, "NT_STAPSDT (SystemTap probe descriptors)"},
};
// Owners without a table of their own.
const TypeName DefaultTypes[] = {
    {1, "NT_VERSION (version)"}, {2, "NT_ARCH (architecture)"}, {4, "GO BUILDID"}, {0x100, "OPEN"}, {0x101, "func"},
};

// The array length is deduced, so a list can grow without a count to adjust. Returns null for an
// unlisted type, and the caller picks the fallback.
template <std::size_t Count>
const char* FindType(const TypeName (&names)[Count], uint32_t type)
{
    for (const TypeName& name : names)
        if (name.type == type)
            return name.name;
    return nullptr;
}

// A text shorter than the prefix compares unequal, so an empty owner is simply no match.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

void AppendAscii(std::wstring& out, const char* text)
{
    AppendWide(out, text, std::strlen(text));
}

void AppendHexByte(std::wstring& out, uint8_t byte)
{
    static const wchar_t Digits[] = L"0123456789abcdef";
    out += Digits[byte >> 4];
    out += Digits[byte & 0xF];
}

// Names the set bits from the lowest up, separated by commas. With the names of X86Feature1, 0x13
// becomes "IBT, SHSTK, <unknown: 10>": bits 0 and 1 have names, and bit 4 is shown as its mask in
// hexadecimal. If no bit is set, none is written instead.
void AppendBitNames(std::wstring& out, uint32_t bits, const char* const* names, unsigned count, const char* none)
{
    if (bits == 0)
    {
        AppendAscii(out, none);
        return;
    }
    bool first = true;
    for (unsigned bit = 0; bit < 32; ++bit)
    {
        const uint32_t flag = 1u << bit;
        if ((bits & flag) == 0)
            continue;
        if (!first)
            out += L", ";
        first = false;
        // count must not exceed the length of names, as nothing else bounds this access.
        if (bit < count)
            AppendAscii(out, names[bit]);
        else
        {
            out += L"<unknown: ";
            AppendHexLower(out, flag);
            out += L'>';
        }
    }
}

// In these three lists the position is the bit number, so a new name goes in at its bit and the
// matching count in AppendProperties has to change with it.
const char* const X86Isa[] = {"x86-64-baseline", "x86-64-v2", "x86-64-v3", "x86-64-v4"};
const char* const X86Feature1[] = {"IBT", "SHSTK", "LAM_U48", "LAM_U57"};
const char* const X86Feature2[] = {"x86",  "x87",   "MMX",      "XMM",    "YMM", "ZMM",
                                   "FXSR", "XSAVE", "XSAVEOPT", "XSAVEC", "TMM", "MASK"};

// The properties readelf words the same way; false for any other, and the
// note is then shown as bytes. The text stops after MaxDescriptorBytes of
// properties, with "...".
bool AppendProperties(std::wstring& out, CByteRange bytes)
{
    // Collected apart from out, so that returning false halfway leaves the cell untouched for the
    // bytes that are shown instead.
    std::wstring text;
    CElfGnuProperties properties(bytes);
    ElfGnuProperty property;
    uint64_t read = 0;
    bool cut = false;
    bool skipped = false;
    while (properties.Next(property))
    {
        // The 8 bytes are the type and size words in front of the property's data.
        read += 8 + static_cast<uint64_t>(property.data.size);
        // Set only when a further property follows the cut, so a list that ends exactly with the
        // property that crossed the limit gets no "...".
        skipped = skipped || cut;
        if (cut)
            continue; // still checked, so that a bad tail shows the bytes
        if (!text.empty())
            text += L", ";
        const char* label = nullptr;
        const char* const* names = nullptr;
        unsigned count = 0;
        const char* none = "<None>";
        uint32_t word = 0;
        switch (property.type)
        {
        case ElfPropertyStackSize:
            if (!property.GetWord(word))
                return false;
            text += L"stack size: ";
            text += L"0x";
            AppendHexLower(text, word);
            break;
        case ElfPropertyNoCopyOnProtected:
            if (property.data.size != 0)
                return false;
            text += L"no copy on protected ";
            break;
        case ElfPropertyX86Feature1And:
            label = "x86 feature: ";
            names = X86Feature1;
            count = 4;
            break;
        case ElfPropertyX86IsaNeeded:
            label = "x86 ISA needed: ";
            names = X86Isa;
            count = 4;
            // For the ISA properties a word of 0 leaves just the label, where the feature
            // properties say "<None>".
            none = "";
            break;
        case ElfPropertyX86IsaUsed:
            label = "x86 ISA used: ";
            names = X86Isa;
            count = 4;
            none = "";
            break;
        case ElfPropertyX86Feature2Needed:
            label = "x86 feature needed: ";
            names = X86Feature2;
            count = 12;
            break;
        case ElfPropertyX86Feature2Used:
            label = "x86 feature used: ";
            names = X86Feature2;
            count = 12;
            break;
        default:
            return false;
        }
        // The bit mask properties share this step; the stack size and the no-copy flag have added
        // their text already and leave label null.
        if (label != nullptr)
        {
            if (!property.GetWord(word))
                return false;
            AppendAscii(text, label);
            AppendBitNames(text, word, names, count, none);
        }
        // Tested after the text was added, so the property that crosses the limit is still shown
        // and the next one is the first to be left out.
        cut = read > MaxDescriptorBytes;
    }
    // Known only once the loop has ended: damage at the end of the list rejects the text built so
    // far.
    if (!properties.IsWhole())
        return false;
    out += text;
    if (skipped)
        out += L" ...";
    return true;
}

// One row per note. The constructor records just where the notes lie, as a source and an offset in
// it, and a note is decoded again whenever a cell asks for it, so that large descriptors are not
// kept as text.
class CNoteTable : public CElfTableModel
{
public:
    explicit CNoteTable(const CELF& elf)
        : CElfTableModel(elf, NoteColumns)
    {
        for (unsigned i = 0; i < elf.GetSectionCount(); ++i)
        {
            const ELFSECTIONHEADER& section = *elf.GetSectionHeader(i);
            if (section.sh_type == ElfSectionNote)
                AddSource(i, false, elf.GetSectionBytes(i), section.sh_addralign);
        }
        // A single note section is enough to skip the segments, even if it yields no notes.
        // Segments usually cover the same bytes as the sections, so reading both would list notes
        // twice.
        if (!m_sources.empty())
            return;
        for (unsigned i = 0; i < elf.GetProgramCount(); ++i)
        {
            const ELFPROGRAMHEADER& segment = *elf.GetProgramHeader(i);
            if (segment.p_type == ElfSegmentNote)
                AddSource(i, true, GetSegmentBytes(elf, i), segment.p_align);
        }
    }

    unsigned GetRowCount() const override { return static_cast<unsigned>(m_rows.size()); }

    void AppendCellText(unsigned row, unsigned column, std::wstring& out) const override
    {
        if (row >= m_rows.size())
            return;
        if (column == NoteSection)
        {
            AppendSource(m_sources[m_rows[row].source], out);
            return;
        }
        AppendNoteCell(Read(row), column, out);
    }

    // Fills a whole row while decoding the note only once, where AppendCellText would do so for
    // each column. cells must have room for the five columns.
    void AppendRowTexts(unsigned row, std::wstring* cells) const override
    {
        if (row >= m_rows.size())
            return;
        AppendSource(m_sources[m_rows[row].source], cells[NoteSection]);
        const ElfNote note = Read(row);
        for (unsigned column = NoteOwner; column <= NoteDescription; ++column)
            AppendNoteCell(note, column, cells[column]);
    }

    uint64_t GetSortNumber(unsigned row, unsigned column) const override
    {
        // Data Size is the only column declared as a number; the others sort as text and get 0
        // here.
        if (row >= m_rows.size() || column != NoteDataSize)
            return 0;
        const Source& source = m_sources[m_rows[row].source];
        return source.notes.Read(m_rows[row].offset).descriptor.size;
    }

private:
    // A section or segment with its notes. The index counts section headers or program headers,
    // depending on segment.
    struct Source
    {
        unsigned index;
        bool segment;
        CElfNotes notes;
    };
    struct Row
    {
        // A position in m_sources and not a pointer, because that vector moves its elements as it
        // grows.
        unsigned source;
        uint32_t offset;
    };

    // Does not check the row; callers compare it with m_rows.size() first.
    ElfNote Read(unsigned row) const { return m_sources[m_rows[row].source].notes.Read(m_rows[row].offset); }

    void AppendSource(const Source& source, std::wstring& out) const
    {
        // Program headers have no names, so a segment is shown by its number, counted from 0.
        if (source.segment)
        {
            out += L"Segment ";
            AppendDecimal(out, source.index);
        }
        else
            AppendWide(out, m_elf.GetSectionName(source.index));
    }

    void AppendNoteCell(const ElfNote& note, unsigned column, std::wstring& out) const
    {
        switch (column)
        {
        case NoteOwner:
            AppendWide(out, note.owner);
            break;
        case NoteDataSize:
            AppendHex8(out, note.descriptor.size);
            break;
        case NoteType:
            AppendType(note, out);
            break;
        case NoteDescription:
            AppendDescription(note, out);
            break;
        default:
            break;
        }
    }

    // Adds the source first and then a row for each of its notes, so the rows follow file order:
    // by section or segment, then by offset.
    void AddSource(unsigned index, bool segment, CByteRange bytes, uint32_t alignment)
    {
        m_sources.push_back(Source{index, segment, CElfNotes(bytes, alignment)});
        const unsigned source = static_cast<unsigned>(m_sources.size() - 1);
        for (uint32_t offset : m_sources.back().notes.GetOffsets())
            m_rows.push_back(Row{source, offset});
    }

    // Tests the beginning of the owner only, so longer names starting with "GNU" are treated
    // alike.
    static bool IsGnu(const ElfNote& note) { return StartsWith(note.owner, "GNU"); }

    // The owner decides which list is searched. GNU and stapsdt notes use only their own, whereas
    // the BSD owners fall back to DefaultTypes: a FreeBSD note of type 1 is not in its list and
    // becomes "NT_VERSION (version)".
    void AppendType(const ElfNote& note, std::wstring& out) const
    {
        const char* name = nullptr;
        if (IsGnu(note))
            name = FindType(GnuTypes, note.type);
        else if (StartsWith(note.owner, "stapsdt"))
            name = FindType(StapsdtTypes, note.type);
        else
        {
            if (StartsWith(note.owner, "FreeBSD"))
                name = FindType(FreeBsdTypes, note.type);
            else if (StartsWith(note.owner, "OpenBSD"))
                name = FindType(OpenBsdTypes, note.type);
            if (name == nullptr)
                name = FindType(DefaultTypes, note.type);
        }
        if (name != nullptr)
        {
            AppendAscii(out, name);
            return;
        }
        // The longest text has 31 characters, 20 before the number, 10 for it and the closing
        // bracket, so it fits with its NUL.
        char text[40];
        std::snprintf(text, sizeof(text), "Unknown note type: (0x%08x)", static_cast<unsigned>(note.type));
        AppendAscii(out, text);
    }

    // GNU notes of a known type get a text of their own and return. Whatever breaks out of the
    // switch, such as a tag that cannot be read or properties that were refused, ends at the loop
    // below, which shows the descriptor as bytes.
    void AppendDescription(const ElfNote& note, std::wstring& out) const
    {
        const CByteRange& bytes = note.descriptor;
        if (IsGnu(note))
        {
            switch (note.type)
            {
            case ElfNoteGnuBuildId:
                for (uint32_t i = 0; i < bytes.size && i < MaxDescriptorBytes; ++i)
                    AppendHexByte(out, bytes.data[i]);
                // The build ID is one unbroken string of digits, so the dots follow without the
                // space that the spaced bytes below get.
                if (bytes.size > MaxDescriptorBytes)
                    out += L"...";
                return;
            case ElfNoteGnuAbiTag: {
                ElfAbiTag tag;
                if (ReadAbiTag(bytes, tag))
                {
                    static const char* const Systems[] = {"Linux",  "Hurd",     "Solaris", "FreeBSD",
                                                          "NetBSD", "Syllable", "NaCl"};
                    AppendAscii(out, "OS: ");
                    // 7 is the number of entries in Systems; a higher number is shown as
                    // "Unknown", with the version after it as usual.
                    AppendAscii(out, tag.os < 7 ? Systems[tag.os] : "Unknown");
                    out += L", ABI: ";
                    AppendDecimal(out, tag.major);
                    out += L'.';
                    AppendDecimal(out, tag.minor);
                    out += L'.';
                    AppendDecimal(out, tag.patch);
                    return;
                }
                break;
            }
            case ElfNoteGnuGoldVersion: // the text up to its NUL
            {
                const char* text = reinterpret_cast<const char*>(bytes.data);
                // The search for the NUL stops at the limit as well, so a long descriptor is not
                // scanned to its end.
                const uint32_t limit = bytes.size < MaxDescriptorBytes ? bytes.size : MaxDescriptorBytes;
                const void* nul = limit != 0 ? std::memchr(text, 0, limit) : nullptr;
                // Without a NUL the text is everything up to the limit. An empty descriptor is
                // passed over, as its data pointer need not be usable.
                if (limit != 0)
                    AppendWide(out, std::string(text, nul ? static_cast<const char*>(nul) - text : limit));
                // The dots mean that text was cut off; after a NUL the rest does not belong to the
                // text, however long the descriptor is.
                if (nul == nullptr && bytes.size > MaxDescriptorBytes)
                    out += L"...";
                return;
            }
            case ElfNoteGnuProperties:
                // AppendProperties adds nothing when it returns false, so the bytes below start in
                // a cell without half a text in it.
                if (bytes.size != 0 && AppendProperties(out, bytes))
                    return;
                break;
            default:
                break;
            }
        }
        for (uint32_t i = 0; i < bytes.size && i < MaxDescriptorBytes; ++i)
        {
            // The space goes before each byte but the first, giving "01 0a ff" with none at the
            // end.
            if (i != 0)
                out += L' ';
            AppendHexByte(out, bytes.data[i]);
        }
        if (bytes.size > MaxDescriptorBytes)
            out += L" ...";
    }

    std::vector<Source> m_sources;
    std::vector<Row> m_rows;
};

} // namespace

std::unique_ptr<CTableModel> MakeNoteTable(const CELF& elf)
{
    return std::make_unique<CNoteTable>(elf);
}
