/*
 * Builds DWARF sections as byte vectors and wraps them in an ELF file. The writer appends
 * little-endian values and returns itself for chaining; the other functions use it to write
 * abbreviations, units and line programs. Structures that begin with their own length are built
 * from the inside out: the content goes into one writer, and a second one puts the size in front.
 * A test typically makes section bytes first, passes some through Compressed, and hands them all
 * to DwarfElf.
 */
#include "tests/common/DwarfBuilder.h"

#include <algorithm>
#include <stdexcept>

#include <zlib.h>

namespace TestSupport {

// Keeps the low 8 bits. The wider writers are built on this, low half first, so U16(0x1234) gives
// 34 12 on any host, and bits beyond the width are dropped.
CDwarfWriter& CDwarfWriter::U8(uint64_t value)
{
    bytes.push_back(static_cast<uint8_t>(value));
    return *this;
}

CDwarfWriter& CDwarfWriter::U16(uint64_t value)
{
    return U8(value).U8(value >> 8);
}

CDwarfWriter& CDwarfWriter::U32(uint64_t value)
{
    return U16(value).U16(value >> 16);
}

CDwarfWriter& CDwarfWriter::U64(uint64_t value)
{
    return U32(value).U32(value >> 32);
}

CDwarfWriter& CDwarfWriter::Address(uint64_t value, unsigned size)
{
    // Sizes other than 8 write four bytes.
    return size == 8 ? U64(value) : U32(value);
}

// Seven bits a byte, lowest first, with the top bit set while more follow: 300 gives AC 02. The
// test comes after the write, so 0 still gives one byte.
CDwarfWriter& CDwarfWriter::Uleb(uint64_t value)
{
    do
    {
        uint8_t byte = value & 0x7F;
        value >>= 7;
        if (value != 0)
            byte |= 0x80;
        bytes.push_back(byte);
    } while (value != 0);
    return *this;
}

CDwarfWriter& CDwarfWriter::Sleb(int64_t value)
{
    for (;;)
    {
        const uint8_t byte = value & 0x7F;
        value >>= 7;
        // Stops once the rest is pure sign extension of bit 6 of this byte. -3 ends at once as 7D,
        // but 64 needs C0 00, because 40 alone would read back as -64.
        const bool done = (value == 0 && (byte & 0x40) == 0) || (value == -1 && (byte & 0x40) != 0);
        bytes.push_back(done ? byte : byte | 0x80);
        if (done)
            return *this;
    }
}

CDwarfWriter& CDwarfWriter::String(const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    return *this;
}

CDwarfWriter& CDwarfWriter::Append(const Bytes& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
}

Bytes Abbreviation(uint64_t code, uint32_t tag, bool children, const std::vector<DwarfAttributeSpec>& attributes)
{
    CDwarfWriter out;
    out.Uleb(code).Uleb(tag).U8(children ? 1 : 0);
    for (const DwarfAttributeSpec& attribute : attributes)
        out.Uleb(attribute.name).Uleb(attribute.form);
    // A name and form of 0 end the attribute list. The 0 that ends the whole table is left to the
    // caller.
    out.U8(0).U8(0);
    return out.bytes;
}

// DWARF 5 adds a unit type and puts the address size before the abbreviation offset; earlier
// versions have them the other way round.
Bytes CompileUnit(unsigned version, unsigned addressSize, uint32_t abbreviations, const Bytes& dies)
{
    CDwarfWriter body;
    body.U16(version);
    if (version >= 5)
        body.U8(1).U8(addressSize).U32(abbreviations); // DW_UT_compile
    else
        body.U32(abbreviations).U8(addressSize);
    body.Append(dies);
    CDwarfWriter unit;
    // The length leaves out its own four bytes: a version 4 unit with 10 bytes of DIEs says 17,
    // from 2 + 4 + 1 + 10.
    unit.U32(body.Size()).Append(body.bytes);
    return unit.bytes;
}

CLineOps& CLineOps::SetAddress(uint64_t address, unsigned size)
{
    // An extended opcode: 0, the length of what follows, then the opcode. With four address bytes
    // the length is 5, so size must be the number of bytes Address really writes, 4 or 8.
    U8(0).Uleb(1 + size).U8(2).Address(address, size);
    // U8 and the others return the base class, so returning *this here keeps the chain a CLineOps.
    return *this;
}

CLineOps& CLineOps::AdvancePc(uint64_t bytes)
{
    // The operand counts minimum instruction lengths, which LineProgram sets to 1, so it is in
    // bytes. No row is appended until Copy, Special or EndSequence.
    U8(2).Uleb(bytes);
    return *this;
}

CLineOps& CLineOps::AdvanceLine(int64_t lines)
{
    U8(3).Sleb(lines);
    return *this;
}

CLineOps& CLineOps::SetFile(uint64_t file)
{
    U8(4).Uleb(file);
    return *this;
}

CLineOps& CLineOps::SetColumn(uint64_t column)
{
    U8(5).Uleb(column);
    return *this;
}

CLineOps& CLineOps::Copy()
{
    U8(1);
    return *this;
}

CLineOps& CLineOps::EndSequence()
{
    // Appends the final row and resets the line state machine, so a following sequence has to set
    // its address again.
    U8(0).Uleb(1).U8(1);
    return *this;
}

namespace {

// Special encodes with these values and LineProgram writes them to the header; a reader decodes
// special opcodes from the header, so both must use the same ones.
const int LineBase = -3;
const unsigned LineRange = 12;
const unsigned OpcodeBase = 13;

} // namespace

CLineOps& CLineOps::Special(unsigned address, int line)
{
    // The cast keeps the comparison signed; as unsigned, a line of -3 would become huge and be
    // refused.
    if (line < LineBase || line >= LineBase + int(LineRange))
        throw std::invalid_argument("no special opcode for that line advance");
    const unsigned opcode = unsigned(line - LineBase) + LineRange * address + OpcodeBase;
    if (opcode > 255)
        throw std::invalid_argument("no special opcode for that address advance");
    U8(opcode);
    return *this;
}

Bytes LineProgram(const LineProgramShape& shape, const Bytes& opcodes)
{
    CDwarfWriter header; // from minimum_instruction_length to the file names
    header.U8(1);
    if (shape.version >= 4)
        header.U8(1); // maximum_operations_per_instruction
    header.U8(1).U8(static_cast<uint8_t>(LineBase)).U8(LineRange).U8(OpcodeBase);
    // Operand counts of standard opcodes 1 to 12; there must be OpcodeBase - 1 of them.
    for (uint8_t length : {0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1})
        header.U8(length);
    if (shape.version >= 5)
    {
        const uint32_t form = shape.namesInLineStr ? Dw::FormLineStrp : Dw::FormString;
        header.U8(1).Uleb(1).Uleb(form); // DW_LNCT_path
        // The count comes from directories even when offsets are written, so directoryOffsets
        // needs at least as many entries or at() throws. The same holds for files and fileOffsets.
        header.Uleb(shape.directories.size());
        for (size_t i = 0; i < shape.directories.size(); ++i)
            if (shape.namesInLineStr)
                header.U32(shape.directoryOffsets.at(i));
            else
                header.String(shape.directories[i]);
        header.U8(2).Uleb(1).Uleb(form).Uleb(2).Uleb(Dw::FormUdata); // path, DW_LNCT_directory_index
        header.Uleb(shape.files.size());
        for (size_t i = 0; i < shape.files.size(); ++i)
        {
            if (shape.namesInLineStr)
                header.U32(shape.fileOffsets.at(i));
            else
                header.String(shape.files[i].first);
            header.Uleb(shape.files[i].second);
        }
    }
    else
    {
        // Before DWARF 5 an empty string ends each table, so an empty name among the entries would
        // cut it short. The two zeros after a file's directory are its time and length.
        for (const std::string& directory : shape.directories)
            header.String(directory);
        header.U8(0);
        for (const auto& file : shape.files)
            header.String(file.first).Uleb(file.second).Uleb(0).Uleb(0);
        header.U8(0);
    }
    CDwarfWriter body;
    body.U16(shape.version);
    if (shape.version >= 5)
        body.U8(shape.addressSize).U8(0);
    // The header length counts from just after itself to the first opcode, which is why the header
    // has its own writer.
    body.U32(header.Size()).Append(header.bytes).Append(opcodes);
    CDwarfWriter program;
    program.U32(body.Size()).Append(body.bytes);
    return program.bytes;
}

Bytes Compressed(const Bytes& plain, uint64_t inflatedSize, uint32_t type, int64_t claimedSize)
{
    inflatedSize = std::max<uint64_t>(inflatedSize, plain.size());
    CDwarfWriter out;
    // The type is written as given, but the stream is zlib whatever it says. The last field is the
    // alignment.
    out.U32(type).U32(claimedSize < 0 ? inflatedSize : uint64_t(claimedSize)).U32(1);
    z_stream stream{};
    // Runs of zeros compress best and fastest as runs.
    if (deflateInit2(&stream, 9, Z_DEFLATED, 15, 9, Z_RLE) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    const Bytes zeros(1 << 20, 0);
    Bytes buffer(1 << 16);
    // With 100 bytes of plain and an inflatedSize of 3 MiB, 3145628 zeros remain, fed as two full
    // chunks of 1 MiB and one of 1048476. The one zeros buffer serves them all, so memory stays
    // small for huge sizes.
    uint64_t left = inflatedSize - plain.size();
    bool first = true;
    int result = Z_OK;
    while (result != Z_STREAM_END)
    {
        if (stream.avail_in == 0)
        {
            if (first)
            {
                stream.next_in = const_cast<Bytef*>(plain.data());
                stream.avail_in = static_cast<uInt>(plain.size());
                first = false;
            }
            else if (left != 0)
            {
                const uint64_t chunk = std::min<uint64_t>(left, zeros.size());
                stream.next_in = const_cast<Bytef*>(zeros.data());
                stream.avail_in = static_cast<uInt>(chunk);
                left -= chunk;
            }
        }
        stream.next_out = buffer.data();
        stream.avail_out = static_cast<uInt>(buffer.size());
        // Z_FINISH may be given only once the last input has been handed over; it is then repeated
        // until the stream end fits into the output.
        const bool last = !first && left == 0;
        result = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
        out.bytes.insert(out.bytes.end(), buffer.begin(), buffer.end() - stream.avail_out);
        if (result == Z_STREAM_ERROR)
            break;
    }
    deflateEnd(&stream);
    return out.bytes;
}

Bytes DwarfElf(const std::vector<DwarfSection>& sections)
{
    CElfBuilder builder;
    builder.Header().e_type = 2;
    builder.Header().e_entry = 0x1000;
    // Without file bytes the size has to be set by hand below.
    const unsigned text = builder.AddSection(".text", 8); // SHT_NOBITS: no bytes needed
    builder.Section(text).sh_flags = 6;                   // SHF_ALLOC | SHF_EXECINSTR
    builder.Section(text).sh_addr = 0x1000;
    builder.Section(text).sh_size = 0x2000;
    for (const DwarfSection& section : sections)
    {
        const unsigned index = builder.AddSection(section.name, 1, section.bytes);
        // Sets the flag and nothing more: the bytes must already come from Compressed.
        if (section.compressed)
            builder.Section(index).sh_flags = 0x800;
    }
    return builder.Build().bytes;
}

} // namespace TestSupport
