/*
 * Decodes a DWARF line number program into rows of address, file, line and column. Read must
 * succeed before Run: it checks the header, builds the file names when asked, and keeps the
 * sections, the opcode settings and the bounds of the opcode bytes. Run then plays those opcodes
 * through a state machine and hands rows to the sink. Both read through a bounds-checked cursor
 * whose failure flag is sticky, so several reads can be made in a row and tested once. Failures
 * become a message in m_problem and a false result.
 */
#include "elf/DwarfLineProgram.h"

#include <cstdio>
#include <cstring>

#include "elf/Dwarf.h"

namespace {

std::string Hex(uint64_t value)
{
    // The longest text is "0x", 16 digits and the NUL, 19 characters, so 24 hold any 64-bit value.
    char text[24];
    snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// Reads little-endian values within [at, end) of data; past the end a read
// gives 0 and sets failed, and every read after it fails too.
struct CCursor
{
    // at and end are offsets from data, the start of the whole section and not of one program, so
    // they can be compared with section offsets and reported as they are.
    const uint8_t* data;
    uint64_t at;
    uint64_t end;
    bool failed = false;

    // The count is compared with what is left rather than added to at, because a huge count read
    // from the file, such as a block length, could wrap the sum and pass the test.
    bool Has(uint64_t count)
    {
        // at may lie past end: a header whose length ends it before its
        // fixed fields.
        if (!failed && at <= end && count <= end - at)
            return true;
        failed = true;
        return false;
    }

    // The bytes 34 12 give 0x1234. size may be at most 8, or the shift would exceed the 64 bits of
    // value. A failed read leaves at where it was.
    uint64_t Fixed(unsigned size)
    {
        if (!Has(size))
            return 0;
        uint64_t value = 0;
        for (unsigned i = 0; i < size; ++i)
            value |= uint64_t(data[at + i]) << (8 * i);
        at += size;
        return value;
    }

    void Skip(uint64_t count)
    {
        if (Has(count))
            at += count;
    }

    // Unsigned LEB128: seven bits a byte, lowest first, with the top bit set while more follow. AC
    // 02 gives 0x2C + (2 << 7) = 300. Bits past the 64th are dropped, but their bytes are still
    // consumed, so the next read starts in the right place.
    uint64_t Uleb()
    {
        uint64_t value = 0;
        for (unsigned shift = 0;; shift += 7)
        {
            if (!Has(1))
                return 0;
            const uint8_t byte = data[at++];
            if (shift < 64)
                value |= uint64_t(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0)
                return value;
        }
    }

    // Signed LEB128: read as in Uleb, then extended from bit 6 of the last byte.
    int64_t Sleb()
    {
        uint64_t value = 0;
        for (unsigned shift = 0;; shift += 7)
        {
            if (!Has(1))
                return 0;
            const uint8_t byte = data[at++];
            if (shift < 64)
                value |= uint64_t(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0)
            {
                // The single byte 7E gives 126 with bit 6 set; filling from bit 7 upwards makes it
                // -2. A tenth byte (shift 63) has already reached the top bit, so nothing is left
                // to fill, and a shift by 70 would be undefined.
                if (shift + 7 < 64 && (byte & 0x40) != 0)
                    value |= ~uint64_t(0) << (shift + 7);
                return static_cast<int64_t>(value);
            }
        }
    }

    // A NUL-terminated string, without its NUL.
    std::string String()
    {
        // The length is unknown until the NUL is found, so Has cannot be used here; testing at
        // against end first keeps end - at from wrapping.
        const uint8_t* start = data + at;
        const void* nul = failed || at > end ? nullptr : memchr(start, 0, static_cast<size_t>(end - at));
        if (nul == nullptr)
        {
            failed = true;
            return std::string();
        }
        const size_t length = static_cast<const uint8_t*>(nul) - start;
        // Moves by the full length even when Cut shortens the text, so that the next field is read
        // from its own start.
        at += length + 1;
        return Cut(reinterpret_cast<const char*>(start), length);
    }

    // A longer text keeps its first MaxStringLength bytes and gains "...", so the result can be
    // three characters over that limit.
    static std::string Cut(const char* text, size_t length)
    {
        if (length <= CELF::MaxStringLength)
            return std::string(text, length);
        return std::string(text, CELF::MaxStringLength) + "...";
    }
};

// DW_FORM values of the file name entries of DWARF 5.
enum : uint64_t
{
    FormBlock2 = 0x03,
    FormBlock4 = 0x04,
    FormData2 = 0x05,
    FormData4 = 0x06,
    FormData8 = 0x07,
    FormString = 0x08,
    FormBlock = 0x09,
    FormBlock1 = 0x0a,
    FormData1 = 0x0b,
    FormFlag = 0x0c,
    FormSdata = 0x0d,
    FormStrp = 0x0e,
    FormUdata = 0x0f,
    FormSecOffset = 0x17,
    FormStrx = 0x1a,
    FormStrpSup = 0x1d,
    FormData16 = 0x1e,
    FormLineStrp = 0x1f,
    FormStrx1 = 0x25,
    FormStrx2 = 0x26,
    FormStrx3 = 0x27,
    FormStrx4 = 0x28,
};

// The content codes of an entry format that are used here. Fields with other codes are still read,
// since that is the way to reach the next field.
enum : uint64_t
{
    ContentPath = 1,
    ContentDirectoryIndex = 2,
};

// A name of the header: the text, or why it cannot be read.
struct Name
{
    std::string text;
    // Empty when the name could be read, even if text is empty too; the two together tell a blank
    // name from a lost one.
    std::string unreadable;
};

// Looks up a name that the header gives as an offset into a string section. Failure is returned in
// the Name instead of stopping Read, so one bad offset costs one name and not the program. The
// offset is tested before the search, which keeps section.size - offset from wrapping.
Name StringAt(const CByteRange& section, bool present, const char* sectionName, uint64_t offset)
{
    Name name;
    if (!present)
        name.unreadable = std::string("the file has no ") + sectionName;
    else if (offset >= section.size)
        name.unreadable = Hex(offset) + " is past the end of " + sectionName;
    else
    {
        const void* nul = memchr(section.data + offset, 0, section.size - static_cast<size_t>(offset));
        if (nul == nullptr)
            name.unreadable = "the name at " + Hex(offset) + " runs past the end of " + sectionName;
        else
            name.text = CCursor::Cut(reinterpret_cast<const char*>(section.data + offset),
                                     static_cast<const uint8_t*>(nul) - (section.data + offset));
    }
    return name;
}

} // namespace

bool CDwarfLineProgram::Read(const DwarfLineSections& sections, uint64_t offset, bool names)
{
    // Kept for Run, which takes the opcodes from the same section. The results of an earlier Read
    // are cleared, since one object can read several programs in turn.
    m_sections = sections;
    m_offset = offset;
    m_end = 0;
    m_names = names;
    m_files.clear();
    m_problem.clear();
    const std::string where = "The line program at " + Hex(offset) + " could not be read: ";
    const uint64_t size = sections.line.size;
    CCursor cursor{sections.line.data, offset, size};
    if (offset >= size || sections.line.data == nullptr)
    {
        m_problem = where + "it starts past the end of .debug_line (" + Hex(size) + " bytes)";
        return false;
    }
    // A 32-bit length of 0xFFFFFFFF is the mark of 64-bit DWARF: the real length follows in 8
    // bytes, and later offsets in the header, including those of names, are 8 bytes wide instead
    // of 4.
    uint64_t length = cursor.Fixed(4);
    m_offsetSize = 4;
    if (length == 0xFFFFFFFF)
    {
        m_offsetSize = 8;
        length = cursor.Fixed(8);
    }
    if (cursor.failed || length > size - cursor.at)
    {
        m_problem = where + "its length " + Hex(length) + " passes the end of .debug_line (" + Hex(size) + " bytes)";
        return false;
    }
    const uint64_t end = cursor.at + length;
    // Set before the version and the other fields are checked, so a caller can step over a program
    // that is refused below.
    m_end = end;
    cursor.end = end;
    m_version = static_cast<unsigned>(cursor.Fixed(2));
    // A failed read gives version 0, which would be reported as a bad version; the test of failed
    // leaves that case to the common check after the fixed fields.
    if (!cursor.failed && (m_version < 2 || m_version > 5))
    {
        m_problem = where + "its version " + std::to_string(m_version) + " is not 2 to 5";
        return false;
    }
    // The address size is not needed: Run takes the width of an address from the length of the
    // opcode that sets it.
    if (m_version >= 5)
        cursor.Skip(2); // address_size, segment_selector_size
    const uint64_t headerLength = cursor.Fixed(m_offsetSize);
    if (!cursor.failed && headerLength > end - cursor.at)
    {
        m_problem = where + "its header length " + Hex(headerLength) + " passes its end";
        return false;
    }
    // The header length counts from the end of its own field, so this is the first opcode. The
    // check above guarantees that it is not past m_end.
    m_programStart = cursor.at + headerLength;
    m_minimumInstructionLength = static_cast<unsigned>(cursor.Fixed(1));
    // The field exists from version 4 on; reading it in an older header would shift the fields
    // after it by one byte. A 0 must not remain, because Run divides by this value.
    m_maximumOperations = m_version >= 4 ? static_cast<unsigned>(cursor.Fixed(1)) : 1;
    if (m_maximumOperations == 0)
        m_maximumOperations = 1; // as readelf and llvm-dwarfdump take it
    m_defaultIsStmt = cursor.Fixed(1) != 0;
    // The cast to a signed byte matters: 0xFB is -5, which lets special opcodes move the line
    // backwards.
    m_lineBase = static_cast<int8_t>(cursor.Fixed(1));
    m_lineRange = static_cast<unsigned>(cursor.Fixed(1));
    m_opcodeBase = static_cast<unsigned>(cursor.Fixed(1));
    // Operand counts of opcodes 1 to m_opcodeBase - 1: a base of 13 is followed by 12 bytes.
    // Cleared first so that no counts of a previous program remain.
    memset(m_opcodeLengths, 0, sizeof m_opcodeLengths);
    for (unsigned opcode = 1; opcode < m_opcodeBase; ++opcode)
        m_opcodeLengths[opcode] = static_cast<uint8_t>(cursor.Fixed(1));
    // One check covers the fixed fields above, since a failed cursor stays failed and gives zeros.
    if (cursor.failed)
    {
        m_problem = where + "its header passes its end";
        return false;
    }
    // A header length of 3, say, would put the first opcode inside the fields just read. Refusing
    // it also guarantees that at is not past the new end given to the cursor for the names.
    if (cursor.at > m_programStart)
    {
        m_problem = where + "its header length " + Hex(headerLength) + " ends it before its fields";
        return false;
    }
    // Run divides by the line range for special opcodes and for DW_LNS_const_add_pc.
    if (m_lineRange == 0)
    {
        m_problem = where + "its line range is 0";
        return false;
    }
    // With a base of 0, Run would take even byte 0 as a special opcode and never reach the
    // extended ones, which end sequences and set addresses.
    if (m_opcodeBase == 0)
    {
        m_problem = where + "its opcode base is 0";
        return false;
    }
    if (!names)
        return true;

    // Names must end within the header; without this bound an unterminated one would run on into
    // the opcodes.
    cursor.end = m_programStart;
    std::vector<Name> directories;
    if (m_version >= 5)
    {
        // Entry formats, then entries: directories, then file names.
        std::vector<std::pair<uint64_t, uint64_t>> formats;
        std::vector<Name>* tables[] = {&directories, nullptr};
        std::vector<Name> fileNames;
        std::vector<uint64_t> fileDirectories;
        tables[1] = &fileNames;
        // Both tables have the same layout, so one loop reads them: pass 0 fills directories, pass
        // 1 fileNames. fileDirectories grows along with fileNames and shares its indexes.
        for (unsigned table = 0; table < 2; ++table)
        {
            formats.clear();
            const unsigned formatCount = static_cast<unsigned>(cursor.Fixed(1));
            for (unsigned i = 0; i < formatCount && !cursor.failed; ++i)
            {
                // Read in its own statement because the content code comes before the form in the
                // file.
                const uint64_t content = cursor.Uleb();
                formats.push_back({content, cursor.Uleb()});
            }
            const uint64_t count = cursor.Uleb();
            for (uint64_t entry = 0; entry < count && !cursor.failed; ++entry)
            {
                Name name;
                uint64_t directory = 0;
                for (const auto& format : formats)
                {
                    uint64_t value = 0;
                    bool isString = false;
                    // A form must consume exactly its own bytes even when its value is not wanted,
                    // or the fields and entries after it would be misread.
                    switch (format.second)
                    {
                    case FormString:
                        name.text = cursor.String();
                        isString = true;
                        break;
                    case FormLineStrp:
                    case FormStrp:
                    case FormStrpSup:
                        value = cursor.Fixed(m_offsetSize);
                        // The offset is looked up for paths alone; for other contents reading it
                        // is enough.
                        if (format.first == ContentPath && !cursor.failed)
                            name = format.second == FormLineStrp
                                       ? StringAt(sections.lineStr, sections.hasLineStr, ".debug_line_str", value)
                                   : format.second == FormStrp
                                       ? StringAt(sections.str, sections.hasStr, ".debug_str", value)
                                       : Name{std::string(), "it is in a supplementary file"};
                        isString = true;
                        break;
                    case FormStrx:
                    case FormStrx1:
                    case FormStrx2:
                    case FormStrx3:
                    case FormStrx4:
                        value = format.second == FormStrx ? cursor.Uleb()
                                                          : cursor.Fixed(format.second == FormStrx4   ? 4
                                                                         : format.second == FormStrx3 ? 3
                                                                         : format.second == FormStrx2 ? 2
                                                                                                      : 1);
                        // Such an index counts from a base that belongs to a compilation unit, and
                        // none is known here, so the name is marked unreadable with its index.
                        name = Name{std::string(),
                                    "it is string index " + std::to_string(value) + " of a unit's .debug_str_offsets"};
                        isString = true;
                        break;
                    case FormSecOffset:
                        value = cursor.Fixed(m_offsetSize);
                        break;
                    case FormUdata:
                        value = cursor.Uleb();
                        break;
                    case FormSdata:
                        value = static_cast<uint64_t>(cursor.Sleb());
                        break;
                    case FormData1:
                    case FormFlag:
                        value = cursor.Fixed(1);
                        break;
                    case FormData2:
                        value = cursor.Fixed(2);
                        break;
                    case FormData4:
                        value = cursor.Fixed(4);
                        break;
                    case FormData8:
                        value = cursor.Fixed(8);
                        break;
                    case FormData16:
                        cursor.Skip(16);
                        break;
                    case FormBlock:
                        cursor.Skip(cursor.Uleb());
                        break;
                    case FormBlock1:
                        cursor.Skip(cursor.Fixed(1));
                        break;
                    case FormBlock2:
                        cursor.Skip(cursor.Fixed(2));
                        break;
                    case FormBlock4:
                        cursor.Skip(cursor.Fixed(4));
                        break;
                    default:
                        // Without the size of the form, the start of the next field is unknown, so
                        // the rest of the tables is given up.
                        m_problem = where + "its file names are written in form " + Hex(format.second) +
                                    ", which has no known size";
                        return false;
                    }
                    if (format.first == ContentDirectoryIndex && !isString)
                        directory = value;
                    if (format.first != ContentPath && isString)
                        name = Name(); // a string of another content is no name
                }
                tables[table]->push_back(name);
                if (table == 1)
                    fileDirectories.push_back(directory);
            }
        }
        if (cursor.failed)
        {
            m_problem = where + "its file names pass the end of its header";
            return false;
        }
        // Joins relative names to their directories. Index 0 is a real directory in DWARF 5, so
        // the number is used as it stands: directory 1 is directories[1]. An index past the table
        // leaves the name alone, and an unreadable directory is described in its place.
        for (size_t i = 0; i < fileNames.size(); ++i)
        {
            Name file = fileNames[i];
            if (file.unreadable.empty() && !file.text.empty() && file.text[0] != '/' &&
                fileDirectories[i] < directories.size())
            {
                const Name& directory = directories[size_t(fileDirectories[i])];
                if (!directory.unreadable.empty())
                    file.text = "(directory " + std::to_string(fileDirectories[i]) +
                                ", unreadable: " + directory.unreadable + ")/" + file.text;
                else if (!directory.text.empty())
                    file.text = directory.text + "/" + file.text;
            }
            // An unreadable file still takes its slot; leaving it out would shift the numbers by
            // which rows refer to the files after it.
            m_files.push_back(file.unreadable.empty()
                                  ? file.text
                                  : "(file " + std::to_string(i) + ", unreadable: " + file.unreadable + ")");
        }
        return true;
    }

    // DWARF 2 to 4: directories 1 to n, then file names, each list ended by
    // an empty string.
    for (;;)
    {
        std::string directory = cursor.String();
        if (cursor.failed || directory.empty())
            break;
        directories.push_back(Name{directory, std::string()});
    }
    for (;;)
    {
        std::string file = cursor.String();
        if (cursor.failed || file.empty())
            break;
        // If one of these numbers is cut off, the sticky failure makes the next String fail too,
        // which ends the loop and leads to the error below.
        const uint64_t directory = cursor.Uleb();
        cursor.Uleb(); // modification time
        cursor.Uleb(); // length
        // Directories count from 1 here: with "inc" and "src" listed, directory 2 is
        // directories[1] and "a.c" becomes "src/a.c". Directory 0, the compilation directory, is
        // not in the table, so such a name stays as written.
        if (!file.empty() && file[0] != '/' && directory >= 1 && directory <= directories.size() &&
            !directories[size_t(directory - 1)].text.empty())
            file = directories[size_t(directory - 1)].text + "/" + file;
        m_files.push_back(file);
    }
    if (cursor.failed)
    {
        m_problem = where + "its file names pass the end of its header";
        return false;
    }
    return true;
}

bool CDwarfLineProgram::Run(CDwarfLineSink& sink)
{
    CCursor cursor{m_sections.line.data, m_programStart, m_end};
    DwarfLineState state;
    // The header's default for is_stmt, applied at the start and again after each end of sequence.
    const uint8_t initial = m_defaultIsStmt ? DwarfRowStatement : 0;
    state.flags = initial;
    uint64_t operation = 0; // op_index of VLIW programs
    // Moves by operations, not bytes. With 4 operations to an instruction and operation at 3,
    // advancing by 2 makes 5: the address moves one instruction and operation becomes 1. With a
    // maximum of 1, operation stays 0 and this is a plain multiplication.
    auto advance = [&](uint64_t operations) {
        const uint64_t total = operation + operations;
        state.address += uint64_t(m_minimumInstructionLength) * (total / m_maximumOperations);
        operation = total % m_maximumOperations;
    };
    // The basic block, prologue and epilogue marks hold for one row, so they are dropped once it
    // is given; the statement flag carries on.
    auto row = [&]() {
        sink.Row(state);
        state.flags &= DwarfRowStatement;
    };
    while (cursor.at < cursor.end)
    {
        // Kept so that an error names the place of the opcode and not of the operand that failed.
        const uint64_t at = cursor.at;
        const unsigned opcode = static_cast<unsigned>(cursor.Fixed(1));
        // Tested before the switch because the header sets the border: with a base of 10, bytes 10
        // to 12 are special opcodes and not the standard ones below.
        if (opcode >= m_opcodeBase)
        {
            // One byte moves both address and line, then gives a row. With base 13, line base -5
            // and line range 14, opcode 75 gives 62: 62 / 14 advances 4 operations, and -5 + 62 %
            // 14 adds 1 to the line. A negative sum wraps as uint32_t and so subtracts.
            const unsigned adjusted = opcode - m_opcodeBase;
            advance(adjusted / m_lineRange);
            state.line += static_cast<uint32_t>(m_lineBase + int(adjusted % m_lineRange));
            row();
            continue;
        }
        switch (opcode)
        {
        case 0: // extended
        {
            const uint64_t length = cursor.Uleb();
            if (cursor.failed || length > cursor.end - cursor.at)
            {
                m_problem = "The line program at " + Hex(m_offset) + " stopped at " + Hex(at) +
                            ": an extended opcode of " + Hex(length) + " bytes passes its end";
                return false;
            }
            if (length == 0)
                break;
            // The length includes the byte of the extended opcode. Going on from next, whatever
            // was read in between, skips unknown extended opcodes and leftover operand bytes.
            const uint64_t next = cursor.at + length;
            const unsigned extended = static_cast<unsigned>(cursor.Fixed(1));
            if (extended == 1) // DW_LNE_end_sequence
            {
                // Sent directly and not through row, because the whole state, address included,
                // starts afresh for the next sequence.
                state.flags |= DwarfRowEndSequence;
                sink.Row(state);
                state = DwarfLineState();
                state.flags = initial;
                operation = 0;
            }
            else if (extended == 2) // DW_LNE_set_address
            {
                // What remains after the opcode byte is the address: a length of 9 means 8 bytes,
                // 5 means 4. No more than 8 are read, the limit of Fixed.
                const uint64_t size = length - 1;
                state.address = cursor.Fixed(static_cast<unsigned>(size > 8 ? 8 : size));
                operation = 0;
            }
            else if (extended == 3 && m_names && m_version < 5) // DW_LNE_define_file
            {
                // The end is narrowed so that a name without a NUL cannot run into the next
                // opcode. Its failure is then cleared: the name is lost, but the rows go on. Since
                // files are added here, GetFiles can grow during Run.
                cursor.end = next;
                std::string file = cursor.String();
                cursor.end = m_end;
                if (!cursor.failed)
                    m_files.push_back(file);
                cursor.failed = false;
            }
            cursor.at = next;
            break;
        }
        case 1: // DW_LNS_copy
            row();
            break;
        case 2: // DW_LNS_advance_pc
            advance(cursor.Uleb());
            break;
        case 3: // DW_LNS_advance_line
            // A negative step wraps as uint32_t, so the addition moves the line back.
            state.line += static_cast<uint32_t>(cursor.Sleb());
            break;
        case 4: // DW_LNS_set_file
            state.file = cursor.Uleb();
            break;
        case 5: // DW_LNS_set_column
            state.column = cursor.Uleb();
            break;
        case 6: // DW_LNS_negate_stmt
            state.flags ^= DwarfRowStatement;
            break;
        case 7: // DW_LNS_set_basic_block
            state.flags |= DwarfRowBasicBlock;
            break;
        case 8: // DW_LNS_const_add_pc
            // Advances as special opcode 255 would, but leaves the line alone and gives no row:
            // base 13 and range 14 make 242 / 14 = 17 operations.
            advance((255 - m_opcodeBase) / m_lineRange);
            break;
        case 9: // DW_LNS_fixed_advance_pc
            // The operand is a plain byte count, so it is not scaled by the minimum instruction
            // length as advance would do.
            state.address += cursor.Fixed(2);
            operation = 0;
            break;
        case 10: // DW_LNS_set_prologue_end
            state.flags |= DwarfRowPrologueEnd;
            break;
        case 11: // DW_LNS_set_epilogue_begin
            state.flags |= DwarfRowEpilogueBegin;
            break;
        case 12: // DW_LNS_set_isa
            // The value is not kept, but must be read to reach the next opcode.
            cursor.Uleb();
            break;
        default: // unknown: as many LEB128 operands as the header says
            // Lets a program with standard opcodes newer than those above be followed;
            // m_opcodeLengths is used for these alone.
            for (unsigned i = 0; i < m_opcodeLengths[opcode]; ++i)
                cursor.Uleb();
            break;
        }
        // Checked once for the operands of the standard opcodes. A failed one reads as 0, and no
        // row is given from it, since the opcodes that give rows have no operands that could fail.
        if (cursor.failed)
        {
            m_problem = "The line program at " + Hex(m_offset) + " stopped at " + Hex(at) +
                        ": the operands of opcode " + std::to_string(opcode) + " pass its end";
            return false;
        }
    }
    return true;
}
