/*
 * Turns the attribute sections of ARM, RISC-V and MIPS files into rows of section, vendor, tag and
 * value, in readelf's wording. DecodeAttributes picks the rules by machine, and ReadSection walks
 * subsections and their scopes, handing each scope's bytes to a CAttributeReader one attribute at
 * a time. The reader's methods take the read position and the scope's end and give back the next
 * position, while rows are appended in file order under the vendor set last. Damaged lengths
 * become rows too, and reading goes on where a usable bound is left. The fixed record of
 * ".MIPS.abiflags" is decoded apart, after the sections.
 */
#include "elf/Attributes.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <unordered_map>

#include "elf/ByteReader.h"
#include "elf/Elf.h"

namespace {

enum AttributeKind
{
    AttributeString, // a NUL-terminated string
    AttributeTable,  // a ULEB128 that names one of values
    AttributeRuled   // read by a rule of its own
};

struct AttributeTag
{
    unsigned tag;
    const char* name;
    AttributeKind kind;
    // Texts indexed by the attribute's value; count is their number and has to be checked before
    // indexing.
    const char* const* values;
    unsigned count;
};

struct NamedAttribute
{
    uint32_t value;
    const char* name;
};

#include "elf/AttributeNames.inc"

// The declaration carries the printf attribute so that the compiler checks the arguments against
// the format.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    // Cuts the result at 255 characters, which is why strings taken from the file are appended by
    // the callers rather than formatted here.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

// A string of at most length bytes up to its NUL, as readelf's print_symbol
// shows it: control characters as ^X.
std::string Printable(const uint8_t* p, size_t length)
{
    std::string text;
    for (size_t i = 0; i < length && p[i] != 0; ++i)
    {
        const uint8_t c = p[i];
        if (c < 0x20 || c == 0x7F)
        {
            // A tab (0x09) becomes "^I", as 0x09 + 0x40 is 'I', and 0x7F becomes "^?". Bytes from
            // 0x80 up pass unchanged.
            text += '^';
            text += static_cast<char>(c == 0x7F ? '?' : c + 0x40);
        }
        else
            text += static_cast<char>(c);
    }
    return text;
}

// The length without the NUL, or the whole length when there is no NUL. Callers add 1 to step past
// the NUL, so they pass a length one short of what is left or check the sum.
size_t StringLength(const uint8_t* p, size_t length)
{
    const void* nul = std::memchr(p, 0, length);
    return nul != nullptr ? static_cast<const uint8_t*>(nul) - p : length;
}

// The section and vendor texts of the rows, each text once.
class CAttributeNames
{
public:
    explicit CAttributeNames(std::vector<std::string>& names)
        : m_names(names)
    {
    }
    uint32_t Index(const std::string& name)
    {
        // emplace leaves an existing entry alone, so a known text keeps its first index. A new one
        // gets the size before the push, which is the place it then takes in m_names.
        const auto found = m_index.emplace(name, static_cast<uint32_t>(m_names.size()));
        if (found.second)
            m_names.push_back(name);
        return found.first->second;
    }

private:
    // Owned by the caller, and has to outlive this object; the rows hold indices into it.
    std::vector<std::string>& m_names;
    std::unordered_map<std::string, uint32_t> m_index;
};

// Reads attributes of one section and appends their rows. The position passed in is a pointer into
// the section's bytes, and end is where the current scope stops; values are consumed up to end and
// no further. A method consumes its tag before it looks at the value, which is what moves the
// loops in ReadSection forward.
class CAttributeReader
{
public:
    // start, limit: the section's bytes.
    CAttributeReader(CAttributeNames& names, std::vector<AttributeRow>& rows, const std::string& section,
                     const uint8_t* start, const uint8_t* limit)
        : m_names(names)
        , m_rows(rows)
        , m_section(names.Index(section))
        , m_vendor(names.Index(std::string()))
        , m_start(start)
        , m_limit(limit)
    {
    }

    // Stamps the row with the current section and vendor, so SetVendor has to come before the rows
    // of a subsection. Until then the vendor is the empty text.
    void Add(const std::string& tag, const std::string& value) { m_rows.push_back({m_section, m_vendor, tag, value}); }
    void SetVendor(const std::string& vendor) { m_vendor = m_names.Index(vendor); }
    // What readelf reports as an error or a warning, in readelf's words (tag)
    // and where in the section (value), at the place readelf reports it.
    void Problem(const char* tag, const std::string& value) { Add(tag, value); }
    unsigned Offset(const uint8_t* at) const { return static_cast<unsigned>(at - m_start); }

    // READ_ULEB into a 64-bit value: it stops at end and keeps the bits
    // that fit in 64.
    uint64_t Uleb(const uint8_t*& p, const uint8_t* end)
    {
        // Kept because p moves on before the report, which names the place where the number
        // begins.
        const uint8_t* const at = p;
        // A position at or past end gives an empty reader instead of a difference that wraps to a
        // huge size.
        CByteReader number(p, p < end ? static_cast<uint64_t>(end - p) : 0);
        int status;
        const uint64_t value = number.ReadUleb128(status);
        p += number.GetOffset();
        Report(status, at);
        return value;
    }
    // READ_ULEB into an unsigned int: the low 32 bits, as readelf keeps them.
    unsigned Uleb32(const uint8_t*& p, const uint8_t* end)
    {
        const uint8_t* const at = p;
        CByteReader number(p, p < end ? static_cast<uint64_t>(end - p) : 0);
        int status;
        const uint64_t value = number.ReadUleb128(status);
        p += number.GetOffset();
        // A number that fits in 64 bits but not in 32 counts as an overflow here: 0x100000005
        // returns 5 and adds a "LEB value too large" row.
        if (value > 0xFFFFFFFFu)
            status |= LebOverflow;
        Report(status, at);
        return static_cast<unsigned>(value);
    }

    // display_tag_value: a string for an odd tag (and for -1), a number
    // otherwise; tag above 0 names itself "Tag_unknown_N".
    const uint8_t* TagValue(int tag, const std::string& name, const uint8_t* p, const uint8_t* end)
    {
        // Callers that know the name pass a tag of 0 or below, so that the name is used as the
        // label.
        const std::string label = tag > 0 ? Format("Tag_unknown_%d", tag) : name;
        if (p >= end)
        {
            Problem("Corrupt tag", Format("at 0x%x: no value before its scope's end", Offset(p)));
            Add(label, std::string());
        }
        else if (tag & 1)
        {
            // The last byte is kept for the NUL. With 5 bytes left, "ab" and its NUL move p by 3;
            // without a NUL among the first 4 bytes the length is 4 and p lands exactly on end.
            const size_t longest = static_cast<size_t>(end - p) - 1;
            if (longest > 0)
            {
                Add(label, "\"" + Shown(p) + "\"");
                p += StringLength(p, longest) + 1;
            }
            else
            {
                Add(label, "\"<corrupt string tag>\"");
                p = end;
            }
        }
        else
        {
            // An even tag carries a number, shown signed in decimal and then in hexadecimal: 10
            // gives "10 (0xa)".
            const uint64_t value = Uleb(p, end);
            Add(label, Format("%" PRId64 " (0x%" PRIx64 ")", static_cast<int64_t>(value), value));
        }
        return p;
    }

    // Tag_compatibility: a flag and a vendor name.
    const uint8_t* Compatibility(const std::string& name, const uint8_t* p, const uint8_t* end, bool gnu)
    {
        // The flag comes first and the vendor string follows it directly; the string needs more
        // than one byte to be accepted, as in TagValue.
        const unsigned flag = Uleb32(p, end);
        std::string value = Format("flag = %d, vendor = ", static_cast<int>(flag));
        if (gnu && p == end)
            value += "<corrupt>";
        else if (p + 1 < end)
        {
            const size_t longest = static_cast<size_t>(end - p) - 1;
            value += Shown(p);
            p += StringLength(p, longest) + 1;
        }
        else
        {
            value += "<corrupt>";
            p = end;
        }
        Add(name, value);
        return p;
    }

    const uint8_t* Arm(const uint8_t* p, const uint8_t* end)
    {
        // The tag decides how the value is encoded, so it must be read and looked up first. A tag
        // that is not in ArmTags can still be stepped over, as TagValue tells string from number
        // by its lowest bit.
        const unsigned tag = Uleb32(p, end);
        const AttributeTag* known = Find(ArmTags, std::size(ArmTags), tag);
        if (known == nullptr)
            return TagValue(static_cast<int>(tag), std::string(), p, end);
        // -1 is odd and not above 0, so TagValue reads a string and labels it with the known name,
        // whatever the parity of the real tag.
        if (known->kind == AttributeString)
            return TagValue(-1, known->name, p, end);
        if (known->kind == AttributeTable)
        {
            // The value comes from the file and may lie past the table, hence the comparison with
            // count before it is used as an index.
            const unsigned value = Uleb32(p, end);
            Add(known->name, value < known->count ? known->values[value] : Format("??? (%d)", static_cast<int>(value)));
            return p;
        }
        switch (tag)
        {
        // The value is the ASCII code of a letter, or 0 for none; 'A' arrives as 65.
        case 7: {
            const unsigned value = Uleb32(p, end);
            const char* text = value == 0     ? "None"
                               : value == 'A' ? "Application"
                               : value == 'R' ? "Realtime"
                               : value == 'M' ? "Microcontroller"
                               : value == 'S' ? "Application or Realtime"
                                              : nullptr;
            Add(known->name, text != nullptr ? text : Format("??? (%d)", static_cast<int>(value)));
            return p;
        }
        case 24:
        case 25: {
            const unsigned value = Uleb32(p, end);
            std::string text;
            // From 4 to 12 the value is a power of two: 4 gives "8-byte and up to 16-byte
            // extended", 12 gives 4096. The smaller values have fixed texts, and 1 and 2 read
            // differently for the two tags.
            if (value == 0)
                text = "None";
            else if (value == 1)
                text = tag == 24 ? "8-byte" : "8-byte, except leaf SP";
            else if (value == 2)
                text = tag == 24 ? "4-byte" : "8-byte";
            else if (value == 3)
                text = "??? 3";
            else if (value <= 12)
                text = Format("8-byte and up to %d-byte extended", 1 << value);
            else
                text = Format("??? (%d)", static_cast<int>(value));
            Add(known->name, text);
            return p;
        }
        case 32:
            return Compatibility(known->name, p, end, false);
        // The value is one byte that is stepped over without being looked at; the presence of the
        // tag is what counts.
        case 64:
            if (p < end)
                ++p;
            Add(known->name, "True");
            return p;
        case 65: {
            unsigned value = Uleb32(p, end);
            std::string text = "???";
            if (value == 6)
            {
                value = Uleb32(p, end);
                // The inner value is named by the table of tag 6 itself. The result is used
                // without a null check, so ArmTags has to keep an entry for tag 6 with its values.
                const AttributeTag* architecture = Find(ArmTags, std::size(ArmTags), 6);
                text = value < architecture->count ? architecture->values[value]
                                                   : Format("??? (%d)", static_cast<int>(value));
            }
            Add(known->name, text);
            // Moves past the NUL that closes the nested attribute, or to end when there is none,
            // so that the next tag is read from the right place.
            while (p < end && *(p++) != 0)
            {
            }
            return p;
        }
        default:
            Add(known->name, Format("<unknown: %d>", tag));
            return p;
        }
    }

    const uint8_t* RiscV(const uint8_t* p, const uint8_t* end)
    {
        // Read in 64 bits, so that a tag above 32 bits is not cut down to one that happens to be
        // in the table.
        const uint64_t tag = Uleb(p, end);
        const AttributeTag* known =
            tag <= 0xFFFFFFFFu ? Find(RiscVTags, std::size(RiscVTags), static_cast<unsigned>(tag)) : nullptr;
        if (known == nullptr)
            return TagValue(static_cast<int>(tag), std::string(), p, end);
        if (known->kind == AttributeString)
            return TagValue(-1, known->name, p, end);
        // What is not a string is a number here, so the value can be read before the tag is told
        // apart.
        const uint64_t value = Uleb(p, end);
        switch (tag)
        {
        case 4:
            Add(known->name, Format("%" PRIu64 "-bytes", value));
            break;
        case 6:
            // Values other than 0 and 1 leave the cell empty.
            Add(known->name, value == 0 ? "No unaligned access" : value == 1 ? "Unaligned access" : "");
            break;
        default:
            Add(known->name, Format("%" PRIu64, value));
            break;
        }
        return p;
    }

    // An attribute of a "gnu" subsection: Tag_compatibility, then the
    // machine's own (MIPS) or a plain value.
    const uint8_t* Gnu(const uint8_t* p, const uint8_t* end, bool mips)
    {
        const unsigned tag = Uleb32(p, end);
        if (tag == 32)
            return Compatibility(std::string(), p, end, true); // readelf names it not
        // Tags with bit 1 set skip the MIPS names and go by parity alone: 6 is read as a number, 7
        // as a string. Tags 4 and 8 have that bit clear and go on to the checks below.
        if ((tag & 2) != 0)
            return TagValue(static_cast<int>(tag), std::string(), p, end);
        // On the other machines a tag of 0 gives up the rest of the scope by returning end.
        if (!mips)
            return tag == 0 ? end : TagValue(static_cast<int>(tag), std::string(), p, end);
        if (tag == 4)
        {
            const unsigned value = Uleb32(p, end);
            Add("Tag_GNU_MIPS_ABI_FP", FpAbi(value));
            return p;
        }
        if (tag == 8)
        {
            const unsigned value = Uleb32(p, end);
            Add("Tag_GNU_MIPS_ABI_MSA", value == 0   ? "Any MSA or not"
                                        : value == 1 ? "128-bit MSA"
                                                     : Format("??? (%d)", static_cast<int>(value)));
            return p;
        }
        return TagValue(static_cast<int>(tag & 1), std::string(), p, end);
    }

    static std::string FpAbi(unsigned value)
    {
        // Shared with ReadMipsAbiFlags, whose record holds the same kind of value in one byte;
        // values past the table show as a number.
        return value < std::size(MipsFpAbis) ? MipsFpAbis[value] : Format("??? (%d)", static_cast<int>(value));
    }

    // readelf's dump of bytes it cannot read: 16 a line, offset, words, text.
    void Raw(const uint8_t* p, const uint8_t* end)
    {
        for (uint32_t at = 0; p + at < end; at += 16)
        {
            // The last line may be short: 20 bytes give one line of 16 and one of 4.
            const uint32_t count = std::min<uint32_t>(16, static_cast<uint32_t>(end - p) - at);
            std::string line = Format("0x%8.8x ", at);
            for (uint32_t j = 0; j < 16; ++j)
            {
                // Missing bytes are padded with two blanks, which keeps the text column of a short
                // last line under that of the full ones.
                line += j < count ? Format("%2.2x", p[at + j]) : "  ";
                if ((j & 3) == 3)
                    line += ' ';
            }
            for (uint32_t j = 0; j < count; ++j)
            {
                const uint8_t c = p[at + j];
                line += c >= ' ' && c < 0x7F ? static_cast<char>(c) : '.';
            }
            // Blanks at the end go, including those that are bytes of the dump itself.
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            Add("Unknown attribute", line);
        }
    }

private:
    void Report(int status, const uint8_t* at)
    {
        // At most one row for a number: running out of data is reported in preference to an
        // overflow.
        if ((status & LebEnded) != 0)
            Problem("End of data whilst reading LEB",
                    Format("at 0x%x: a ULEB128 without its last byte before its scope's end", Offset(at)));
        else if ((status & LebOverflow) != 0)
            Problem("LEB value too large", Format("at 0x%x: its low bits kept", Offset(at)));
    }

    static const AttributeTag* Find(const AttributeTag* tags, size_t count, unsigned tag)
    {
        // The first entry with the tag wins, so the tables need not be sorted.
        for (size_t i = 0; i < count; ++i)
            if (tags[i].tag == tag)
                return &tags[i];
        return nullptr;
    }

    // readelf -W shows a string up to its NUL even past its scope, within
    // the section (the step past it stays inside the scope).
    std::string Shown(const uint8_t* p) const { return Printable(p, static_cast<size_t>(m_limit - p)); }

    // Shared by the readers of one decoding, so that sections with the same vendor use the same
    // text.
    CAttributeNames& m_names;
    std::vector<AttributeRow>& m_rows;
    // Indices into the shared texts, not the texts themselves; the section's stays fixed while the
    // vendor's changes with each subsection.
    uint32_t m_section;
    uint32_t m_vendor;
    const uint8_t* m_start;
    const uint8_t* m_limit;
};

// Which set of rules applies, chosen from the machine in the ELF header and not from the vendor
// name in a section.
enum class Vendor
{
    Arm,
    RiscV,
    Mips
};

// Where a section that passes the end of the file is and what of it is read.
std::string PastTheEnd(const ELFSECTIONHEADER& header, const CByteRange& bytes, const char* read)
{
    std::string text = Format("%" PRIu32 " bytes at file offset 0x%" PRIx32 ", ", header.sh_size, header.sh_offset);
    if (bytes.size == 0)
        return text + "none of them in the file";
    return text + Format("%" PRIu32 " of them in the file: ", bytes.size) + read;
}

// process_attributes: the subsections of one section, each cut to what is
// left of the section, each scope cut to what is left of its subsection.
// Where readelf reports the section corrupt, a row says so and why; what
// lies before it is read. A section that passes the end of the file is read
// as far as the file holds it (readelf reads none of it).
void ReadSection(const CELF& elf, unsigned index, Vendor machine, CAttributeNames& names,
                 std::vector<AttributeRow>& rows)
{
    const ELFSECTIONHEADER& header = *elf.GetSectionHeader(index);
    const CByteRange bytes = elf.GetSectionBytes(index);
    CAttributeReader reader(names, rows, elf.GetSectionName(index), bytes.data, bytes.data + bytes.size);
    // Reported before the return for an empty range, so that a section with none of its bytes in
    // the file still gets a row.
    if (bytes.size < header.sh_size)
        reader.Problem("Section past the end of the file", PastTheEnd(header, bytes, "those read"));
    if (bytes.size == 0)
        return;
    const CByteReader section(bytes);
    const uint8_t* const contents = bytes.data;
    const uint8_t* const limit = contents + bytes.size;
    if (contents[0] != 'A')
    {
        reader.Add("Unknown attributes version", Format("'%c'(%d) - expecting 'A'", contents[0], contents[0]));
        return;
    }
    const char* publicName = machine == Vendor::Arm ? "aeabi" : machine == Vendor::RiscV ? "riscv" : nullptr;
    const uint8_t* p = contents + 1;
    // What is left after the version byte. Each subsection takes its whole length off, and setting
    // this to 0 is how the inner loop ends the outer one.
    uint64_t sectionLength = bytes.size - 1;
    const auto rest = [&](const uint8_t* at) {
        return Format("at 0x%x: the %u bytes from there not read", reader.Offset(at),
                      static_cast<unsigned>(limit - at));
    };
    while (sectionLength > 0)
    {
        // Four bytes would hold the length word and nothing after it.
        if (sectionLength <= 4 || p + 4 > limit)
        {
            reader.Problem("Tag section ends prematurely", rest(p));
            break;
        }
        // Kept so that the problem rows can name the start of the subsection after p has moved on.
        const uint8_t* const subsection = p;
        uint64_t length = section.At(static_cast<uint64_t>(p - contents)).Read32();
        p += 4;
        if (length > sectionLength)
        {
            reader.Problem("Bad attribute length",
                           Format("%" PRIu64 " > %" PRIu64 " at 0x%x: read to the section's end", length, sectionLength,
                                  reader.Offset(subsection)));
            length = sectionLength;
        }
        else if (length < 5)
        {
            reader.Problem("Attribute length too small", Format("%" PRIu64 " ", length) + rest(subsection));
            break;
        }
        // The stored length counts its own four bytes, so the whole of it leaves the section, but
        // 4 less remains for the name and the scopes.
        sectionLength -= length;
        length -= 4;
        // Counts the NUL as well. For "aeabi" it is 6; if no NUL is found within the length it
        // comes out one too large and the check below catches it.
        const size_t nameLength = StringLength(p, std::min<size_t>(length, static_cast<size_t>(limit - p))) + 1;
        if (nameLength >= length)
        {
            reader.Problem("Corrupt attribute section name",
                           "no room for its attributes after its NUL, " + rest(subsection));
            break;
        }
        // The comparisons use the full raw name; the text set for the rows is made printable and
        // may be cut.
        const std::string vendor(reinterpret_cast<const char*>(p), nameLength - 1);
        // Cut as names are: a cell of megabytes would be read by nobody.
        const size_t shown = std::min<size_t>(nameLength - 1, CELF::MaxStringLength);
        reader.SetVendor(Printable(p, shown) + (shown < nameLength - 1 ? "..." : ""));
        // publicName is null for MIPS, so there only "gnu" subsections are decoded and the others
        // are dumped as bytes.
        bool publicSection = publicName != nullptr && vendor == publicName;
        const bool gnuSection = vendor == "gnu";
        p += nameLength;
        length -= nameLength;
        while (length > 0 && p < limit)
        {
            // A scope takes one byte of kind and four of size, and has to hold at least one byte
            // more.
            if (length < 6 || p + 5 > limit)
            {
                reader.Problem("Unused bytes at end of section",
                               Format("%" PRIu64 " bytes at 0x%x not read", std::min<uint64_t>(length, limit - p),
                                      reader.Offset(p)));
                // Ends the outer loop too: without a readable scope the start of the next
                // subsection is not trusted.
                sectionLength = 0;
                break;
            }
            const uint8_t* const scopeStart = p;
            const uint8_t scope = *p++;
            uint64_t size = section.At(static_cast<uint64_t>(p - contents)).Read32();
            if (size > length)
            {
                reader.Problem("Bad subsection length",
                               Format("%" PRIu64 " > %" PRIu64 " at 0x%x: read to the subsection's end", size, length,
                                      reader.Offset(scopeStart)));
                size = length;
            }
            if (size < 6)
            {
                reader.Problem("Bad subsection length", Format("%" PRIu64 " < 6 ", size) + rest(scopeStart));
                sectionLength = 0;
                break;
            }
            length -= size;
            // The size counts from the kind byte, which p has already passed, hence the 1 less. A
            // scope at 0x10 of size 0x1A has p at 0x11 and ends at 0x2A.
            const uint8_t* const end = std::min(p + size - 1, limit);
            p += 4;
            if (scope == 1)
                reader.Add("File Attributes", std::string());
            else if (scope == 2 || scope == 3)
            {
                std::string numbers;
                // The section or symbol numbers come before the attributes, and a 0 closes the
                // list; numbers 3, 5, 0 give "3 5".
                for (unsigned number = reader.Uleb32(p, end); number != 0; number = reader.Uleb32(p, end))
                    numbers += (numbers.empty() ? "" : " ") + Format("%d", static_cast<int>(number));
                reader.Add(scope == 2 ? "Section Attributes" : "Symbol Attributes", numbers);
            }
            else
            {
                reader.Add("Unknown tag", Format("%d", scope));
                // Set outside this loop's scope, so the scopes that follow in the same subsection
                // are not decoded by the machine's rules either.
                publicSection = false;
            }
            if (publicSection)
            {
                // Each call reads one attribute and returns the start of the next, until the scope
                // is used up.
                while (p < end)
                    p = machine == Vendor::Arm ? reader.Arm(p, end) : reader.RiscV(p, end);
            }
            else if (gnuSection)
            {
                while (p < end)
                    p = reader.Gnu(p, end, machine == Vendor::Mips);
            }
            else if (p < end)
            {
                // A vendor whose tags have no rules here is shown as bytes, then skipped as a
                // whole.
                reader.Raw(p, end);
                p = end;
            }
            else
                length = 0;
        }
    }
}

// The fields of Elf_External_ABIFlags_v0 by the offset each ends at.
constexpr uint32_t MipsFieldEnds[] = {2, 4, 5, 6, 7, 8, 12, 16, 20, 24};

void ReadMipsAbiFlags(const CELF& elf, CAttributeNames& names, std::vector<AttributeRow>& rows)
{
    const int index = elf.FindSectionIndex(".MIPS.abiflags");
    if (index < 0)
        return;
    const CByteRange bytes = elf.GetSectionBytes(static_cast<unsigned>(index));
    const uint32_t size = elf.GetSectionHeader(static_cast<unsigned>(index))->sh_size;
    // readelf reads none of a section of another size; its fields that lie
    // inside it and the file are shown.
    const uint32_t read = std::min({size, bytes.size, ElfMipsAbiFlagsSize});
    CAttributeReader reader(names, rows, ".MIPS.abiflags", bytes.data, bytes.data + bytes.size);
    if (size != ElfMipsAbiFlagsSize)
        reader.Problem("Corrupt MIPS ABI Flags section",
                       Format("%" PRIu32 " bytes, not %" PRIu32 ": ", size, ElfMipsAbiFlagsSize) +
                           (read == 0 ? "nothing read" : "the fields inside them read"));
    else if (bytes.size < size)
        reader.Problem(
            "Section past the end of the file",
            PastTheEnd(*elf.GetSectionHeader(static_cast<unsigned>(index)), bytes, "the fields inside them read"));
    // Counts the fields that lie wholly inside the bytes read. With 11 bytes the ends 2, 4, 5, 6,
    // 7 and 8 fit, so six fields are shown, the last being the FP ABI.
    const size_t fields =
        std::upper_bound(std::begin(MipsFieldEnds), std::end(MipsFieldEnds), read) - std::begin(MipsFieldEnds);
    if (fields == 0)
        return;
    // Zero-filled to the full size, so that every field can be read at its fixed offset even from
    // a short section. Fields that come from the filling are built below but not added.
    uint8_t p[ElfMipsAbiFlagsSize] = {};
    std::memcpy(p, bytes.data, read);
    CByteReader words(p, sizeof p);
    // Codes 0 to 3 stand for 0, 32, 64 and 128 bits; other codes show as -1.
    const auto registerBits = [](uint8_t value) {
        return value == 0 ? 0 : value == 1 ? 32 : value == 2 ? 64 : value == 3 ? 128 : -1;
    };
    std::vector<std::pair<const char*, std::string>> lines;
    lines.push_back({"MIPS ABI Flags Version", Format("%d", words.Read16())});
    // The level, then the revision when it is above 1: bytes 32 and 2 give "MIPS32r2", 32 and 1
    // give "MIPS32".
    lines.push_back({"ISA", Format("MIPS%d", p[2]) + (p[3] > 1 ? Format("r%d", p[3]) : std::string())});
    lines.push_back({"GPR size", Format("%d", registerBits(p[4]))});
    lines.push_back({"CPR1 size", Format("%d", registerBits(p[5]))});
    lines.push_back({"CPR2 size", Format("%d", registerBits(p[6]))});
    lines.push_back({"FP ABI", CAttributeReader::FpAbi(p[7])});
    const uint32_t extension = words.At(8).Read32();
    std::string text = Format("Unknown (%d)", static_cast<int>(extension));
    // The number stays as the text unless an entry of the table matches it.
    for (const NamedAttribute& named : MipsIsaExtensions)
        if (named.value == extension)
            text = named.name;
    lines.push_back({"ISA Extension", text});
    const uint32_t ases = words.At(12).Read32();
    std::string aseNames;
    // Each entry is a bit, so several names may be joined; bits outside the known mask follow them
    // as one hexadecimal number.
    for (const NamedAttribute& named : MipsAses)
        if (ases & named.value)
            aseNames += (aseNames.empty() ? "" : ", ") + std::string(named.name);
    if (ases == 0)
        aseNames = "None";
    else if ((ases & ~ElfMipsAseMask) != 0)
        aseNames += (aseNames.empty() ? "" : ", ") + Format("Unknown (%x)", ases & ~ElfMipsAseMask);
    lines.push_back({"ASEs", aseNames});
    lines.push_back({"FLAGS 1", Format("%8.8x", words.At(16).Read32())});
    lines.push_back({"FLAGS 2", Format("%8.8x", words.At(20).Read32())});
    // The lines have to stay in the order of MipsFieldEnds, one line for each end, because fields
    // counts entries of that table. ISA level and revision share one entry.
    for (size_t i = 0; i < fields; ++i)
        reader.Add(lines[i].first, lines[i].second);
}

// Leaves vendor unset when it returns false, so callers have to leave before using it.
bool MachineVendor(uint16_t machine, Vendor& vendor)
{
    switch (machine)
    {
    case ElfMachineArm:
        vendor = Vendor::Arm;
        return true;
    case ElfMachineRiscV:
        vendor = Vendor::RiscV;
        return true;
    case ElfMachineMips:
    case ElfMachineMipsLittleEndian:
        vendor = Vendor::Mips;
        return true;
    default:
        return false;
    }
}

// The type is tested together with the machine because ELF lets each processor give its own
// meaning to the processor-specific types. MIPS files match by the GNU type alone.
bool IsAttributeSection(uint32_t type, Vendor vendor)
{
    // SHT_ARM_ATTRIBUTES and SHT_RISCV_ATTRIBUTES are one value.
    return type == ElfSectionGnuAttributes ||
           (vendor != Vendor::Mips &&
            type == (vendor == Vendor::Arm ? ElfSectionArmAttributes : ElfSectionRiscVAttributes));
}

} // namespace

// Makes the same tests as DecodeAttributes without decoding anything, so a kind of section added
// to one has to be added to the other. True does not promise rows from intact data: a damaged
// section counts as well.
bool HasAttributes(const CELF& elf)
{
    Vendor vendor;
    if (!MachineVendor(elf.GetHeader()->e_machine, vendor))
        return false;
    for (unsigned i = 0; i < elf.GetSectionCount(); ++i)
        if (IsAttributeSection(elf.GetSectionHeader(i)->sh_type, vendor))
            return true;
    return vendor == Vendor::Mips && elf.FindSectionIndex(".MIPS.abiflags") >= 0;
}

AttributeRows DecodeAttributes(const CELF& elf)
{
    AttributeRows decoded;
    // Writes its texts straight into decoded.names, so the rows' indices are valid for the object
    // that is returned. One instance serves every section, which keeps the indices consistent
    // among them.
    CAttributeNames names(decoded.names);
    Vendor vendor;
    if (!MachineVendor(elf.GetHeader()->e_machine, vendor))
        return decoded;
    // Sections are read in table order, and a file may have more than one that matches.
    for (unsigned i = 0; i < elf.GetSectionCount(); ++i)
        if (IsAttributeSection(elf.GetSectionHeader(i)->sh_type, vendor))
            ReadSection(elf, i, vendor, names, decoded.rows);
    if (vendor == Vendor::Mips)
        ReadMipsAbiFlags(elf, names, decoded.rows);
    return decoded;
}
