/*
 * Turns the code sections of an ELF file into a flat list of small rows (instructions, data items
 * and notes) and makes the text of a row only when it is asked for. The constructor sorts the
 * sections by address, takes marks from the symbols, and runs capstone without details just to
 * learn where each instruction ends. Decode later reads the bytes of one row again, with details
 * on, to get mnemonic, operands and target. The row's kind links the two passes, as it selects the
 * decoder in both. Within a section the rows lie in rising offset with its notes last, and
 * FindRow's binary search relies on that.
 */
#include "elf/Disassembly.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

#include <capstone/capstone.h>

#include "elf/Attributes.h"
#include "elf/ByteReader.h"
#include "elf/ElfConstants.h"
#include "elf/MachineNames.h"
#include "elf/SymbolTable.h"

namespace {

constexpr uint32_t RiscVFlagCompressed = 0x1;      // EF_RISCV_RVC
constexpr uint32_t MipsFlagMicroMips = 0x02000000; // EF_MIPS_MICROMIPS
constexpr uint32_t MipsFlagArchMask = 0xF0000000;  // EF_MIPS_ARCH
constexpr uint32_t MipsArch32R6 = 0x90000000;      // EF_MIPS_ARCH_32R6

// A NOBITS section takes up no bytes in the file, so it has nothing to decode even when it is
// executable.
bool IsCodeSection(const ELFSECTIONHEADER& section)
{
    return (section.sh_flags & ElfSectionFlagExecute) != 0 && section.sh_type != ElfSectionNoBits &&
           section.sh_type != ElfSectionNull;
}

struct DecoderChoice
{
    cs_arch arch;
    int mode;
};

// Indexed by a row's decoder kind, so the entries must stand in the order of those kinds.
const DecoderChoice DecoderChoices[RowDecoderCount] = {
    {CS_ARCH_ARM, CS_MODE_ARM},
    {CS_ARCH_ARM, CS_MODE_THUMB},
    {CS_ARCH_ARM, CS_MODE_THUMB | CS_MODE_MCLASS},
    {CS_ARCH_RISCV, CS_MODE_RISCV32},
    {CS_ARCH_RISCV, CS_MODE_RISCV32 | CS_MODE_RISCVC},
    {CS_ARCH_MIPS, CS_MODE_MIPS32 | CS_MODE_LITTLE_ENDIAN},
    {CS_ARCH_MIPS, CS_MODE_MIPS32R6 | CS_MODE_LITTLE_ENDIAN},
    {CS_ARCH_MIPS, CS_MODE_MICRO | CS_MODE_LITTLE_ENDIAN},
    {CS_ARCH_X86, CS_MODE_32},
    {CS_ARCH_X86, CS_MODE_64},
};

// The bytes of the instruction that starts at bytes and does not decode, by
// the length its first half-word gives where the machine encodes one there
// (as llvm-objdump steps over it); at least 2 bytes are there for those.
uint8_t UndecodedLength(uint8_t decoder, const uint8_t* bytes)
{
    // The bytes are little-endian, so bytes[1] holds the top bits of the first half-word. Thumb's
    // 0xF000 has 0xF0 there, and 0xF0 >> 3 = 0x1E gives 4 bytes; 0xBF00 gives 0x17 and so 2.
    switch (decoder)
    {
    case RowThumb:
    case RowThumbM:
        // 0b11101, 0b11110 and 0b11111 in the top bits start 32 bits.
        return (bytes[1] >> 3) >= 0x1D ? 4 : 2;
    case RowRiscVCompressed:
        return (bytes[0] & 3) == 3 ? 4 : 2;
    case RowMicroMips: {
        // The major opcode is the top six bits of the half-word: 0x0C00 gives 0x0C >> 2 = 3, which
        // is a 16-bit instruction.
        const unsigned major = bytes[1] >> 2;
        return (major & 7) >= 1 && (major & 7) <= 3 ? 2 : 4;
    }
    case RowX86:
    case RowX86_64:
        // Nothing in the first byte tells the length here, so decoding tries again one byte on.
        return 1;
    default:
        return 4;
    }
}

// What a symbol says about the bytes from its address on. Sorted by offset,
// then by this order, so that a mapping symbol decides before a function's
// low bit.
enum MarkKind : uint8_t
{
    MarkArm,           // $a
    MarkThumb,         // $t
    MarkData,          // $d
    MarkCode,          // RISC-V's $x: the file's decoder again
    MarkThumbFunction, // an ARM function whose address has bit 0 set
    MarkArmFunction,   // an ARM function with bit 0 clear
    MarkBoundary       // any other symbol: decoding starts again here
};

struct Mark
{
    uint32_t offset;
    uint32_t slot; // code section
    uint8_t kind;
};

// The constructor walks sections by slot and positions upwards with a single index into the marks,
// so this must stay the order of that walk. The kind comes last to settle which of several marks
// at one offset counts.
bool operator<(const Mark& a, const Mark& b)
{
    if (a.slot != b.slot)
        return a.slot < b.slot;
    if (a.offset != b.offset)
        return a.offset < b.offset;
    return a.kind < b.kind;
}

// A mapping symbol's kind from its name ("$t", "$d.12", "$xrv32i2p1"), or
// MarkBoundary when it is none.
MarkKind MappingKind(const CByteRange& name, bool arm)
{
    if (name.size < 2 || name.data[0] != '$')
        return MarkBoundary;
    // A mapping symbol is two characters long or goes on after a dot, so "$data" is an ordinary
    // symbol and "$d.12" is a mapping symbol.
    const bool plain = name.size == 2 || name.data[2] == '.';
    switch (name.data[1])
    {
    case 'a':
        return plain && arm ? MarkArm : MarkBoundary;
    case 't':
        return plain && arm ? MarkThumb : MarkBoundary;
    case 'd':
        return plain ? MarkData : MarkBoundary;
    case 'x':
        return !arm && (plain || (name.size > 4 && name.data[2] == 'r' && name.data[3] == 'v')) ? MarkCode
                                                                                                : MarkBoundary;
    default:
        return MarkBoundary;
    }
}

// The first profile attribute of the "aeabi" vendor decides; a file without attributes or without
// that tag is not taken for a microcontroller's.
bool IsMicrocontroller(const CELF& elf)
{
    if (!HasAttributes(elf))
        return false;
    const AttributeRows attributes = DecodeAttributes(elf);
    for (const AttributeRow& row : attributes.rows)
        if (attributes.Vendor(row) == "aeabi" && row.tag == "Tag_CPU_arch_profile")
            return row.value == "Microcontroller";
    return false;
}

void AppendHexByte(std::string& out, uint8_t value)
{
    static const char Digits[] = "0123456789abcdef";
    out += "0x";
    out += Digits[value >> 4];
    out += Digits[value & 15];
}

// "0x" and at least digits lower-case hexadecimal digits.
std::string HexText(uint32_t value, unsigned digits)
{
    static const char Digits[] = "0123456789abcdef";
    unsigned count = 1;
    // Counts the digits needed: 0x1234 gives 4, and 0 keeps 1. The limit of 8 stops the shift
    // before it reaches 32, which would be undefined.
    while (count < 8 && (value >> (4 * count)) != 0)
        ++count;
    count = std::max(count, digits);
    std::string text = "0x";
    for (unsigned i = count; i-- > 0;)
        text += Digits[(value >> (4 * i)) & 15];
    return text;
}

} // namespace

// The capstone handles, opened when first needed: one per decoder to find
// the rows (details off) and one to make a row's text (details on).
struct CDisassembly::Decoders
{
    // One capstone handle with a single instruction record that each decoding overwrites, so what
    // insn points to is good until the next use of the handle.
    struct Handle
    {
        csh handle = 0;
        cs_insn* insn = nullptr;
        // Set before the first attempt to open, so a decoder that failed is not tried again.
        bool tried = false;
        // True once both the handle and its record exist; the destructor releases only such
        // entries.
        bool open = false;
    };

    ~Decoders()
    {
        for (Handle* set : {finders, describers})
            for (unsigned i = 0; i < RowDecoderCount; ++i)
                if (set[i].open)
                {
                    cs_free(set[i].insn, 1);
                    cs_close(&set[i].handle);
                }
    }

    // Null when capstone cannot open the decoder.
    Handle* Get(unsigned kind, bool detail)
    {
        Handle& handle = (detail ? describers : finders)[kind];
        if (!handle.tried)
        {
            handle.tried = true;
            const DecoderChoice& decoder = DecoderChoices[kind];
            if (cs_open(decoder.arch, static_cast<cs_mode>(decoder.mode), &handle.handle) != CS_ERR_OK)
                return nullptr;
            // This must come before cs_malloc, which allocates the detail record only when the
            // option is already on.
            cs_option(handle.handle, CS_OPT_DETAIL, detail ? CS_OPT_ON : CS_OPT_OFF);
            // r9 to r12 as llvm-objdump and the ARM manuals name them, not sb,
            // sl, fp, ip.
            if (decoder.arch == CS_ARCH_ARM)
                cs_option(handle.handle, CS_OPT_SYNTAX, CS_OPT_SYNTAX_NOREGNAME);
            handle.insn = cs_malloc(handle.handle);
            if (handle.insn == nullptr)
            {
                // With open still false, later calls return null, and the destructor leaves the
                // closed handle alone.
                cs_close(&handle.handle);
                return nullptr;
            }
            handle.open = true;
        }
        return handle.open ? &handle : nullptr;
    }

    Handle finders[RowDecoderCount];
    Handle describers[RowDecoderCount];
};

bool CDisassembly::HasCode(const CELF& elf)
{
    const unsigned count = elf.GetSectionCount();
    for (unsigned i = 0; i < count; ++i)
        if (IsCodeSection(*elf.GetSectionHeader(i)) && elf.GetSectionFileSize(i) != 0)
            return true;
    return false;
}

// Sums in 64 bits, since several 32-bit section sizes together can pass 4 GiB.
uint64_t CDisassembly::CodeBytes(const CELF& elf)
{
    uint64_t total = 0;
    const unsigned count = elf.GetSectionCount();
    for (unsigned i = 0; i < count; ++i)
        if (IsCodeSection(*elf.GetSectionHeader(i)))
            total += elf.GetSectionFileSize(i);
    return total;
}

// Lists the machines for which the constructor picks a decoder. A machine added here also needs a
// case in its switch, or it would be read as 32-bit x86.
bool CDisassembly::HasDecoder(uint16_t machine)
{
    return machine == ElfMachineArm || machine == ElfMachineRiscV || machine == ElfMachineMips ||
           machine == ElfMachine386 || machine == ElfMachineX8664;
}

// Builds all rows at once: it collects and sorts the code sections, picks the file's decoder,
// turns symbols into sorted marks, and then walks each section from mark to mark. When there is no
// decoder, or the walk cannot go on, a note row says so in place of the missing rows.
CDisassembly::CDisassembly(const CELF& elf, const Progress& progress)
    : m_elf(elf)
    , m_decoders(new Decoders)
{
    const ELFHEADER& header = *elf.GetHeader();
    // Symbol values in a relocatable file are offsets into their section, and addresses in other
    // files; the flag decides how they are turned into offsets below.
    m_relocatable = header.e_type == ElfTypeRelocatable;
    const unsigned sectionCount = elf.GetSectionCount();
    // Maps a section index of the file to its place in m_sections; -1 marks sections that have no
    // rows.
    std::vector<int> slots(sectionCount, -1);
    for (unsigned i = 0; i < sectionCount; ++i)
    {
        const ELFSECTIONHEADER& section = *elf.GetSectionHeader(i);
        const uint32_t size = elf.GetSectionFileSize(i);
        if (!IsCodeSection(section) || size == 0)
            continue;
        Section code;
        code.index = i;
        code.name = elf.GetSectionName(i);
        code.address = section.sh_addr;
        code.size = size;
        m_sections.push_back(code);
    }
    // The sort is stable so that sections with equal addresses, such as those of a relocatable
    // file where they are commonly all 0, keep the order of the file.
    std::stable_sort(m_sections.begin(), m_sections.end(),
                     [](const Section& a, const Section& b) { return a.address < b.address; });
    // A row holds its section in 20 bits: the sections past them are told.
    const size_t leftOut = m_sections.size() > MaxSections ? m_sections.size() - MaxSections : 0;
    if (leftOut != 0)
        m_sections.resize(MaxSections);
    // Filled after the sort and the cut, since both change the places. Sections that were cut keep
    // -1, and their symbols are skipped below.
    for (size_t slot = 0; slot < m_sections.size(); ++slot)
        slots[m_sections[slot].index] = static_cast<int>(slot);

    if (m_sections.empty())
        return;
    const uint16_t machine = header.e_machine;
    if (!HasDecoder(machine))
    {
        AddNote(0, "Zentrel has no disassembler for this machine's code (" + MachineName(machine) + ").");
        // The note is the only row, and it belongs to the first section.
        m_sections[0].rowCount = m_rowCount;
        return;
    }

    const bool arm = machine == ElfMachineArm;
    // The starting value serves 32-bit x86, which has no case of its own below.
    uint8_t fileDecoder = RowX86;
    switch (machine)
    {
    case ElfMachineArm:
        // A microcontroller core runs Thumb code only, so ARM state is not considered for it.
        fileDecoder = IsMicrocontroller(elf) ? RowThumbM : RowArm;
        break;
    case ElfMachineRiscV:
        fileDecoder = (header.e_flags & RiscVFlagCompressed) != 0 ? RowRiscVCompressed : RowRiscV;
        break;
    case ElfMachineMips:
        // The microMIPS flag is tested before the architecture, so it wins when both are set.
        if ((header.e_flags & MipsFlagMicroMips) != 0)
            fileDecoder = RowMicroMips;
        else if ((header.e_flags & MipsFlagArchMask) == MipsArch32R6)
            fileDecoder = RowMips32R6;
        else
            fileDecoder = RowMips32;
        break;
    case ElfMachineX8664:
        fileDecoder = RowX86_64;
        break;
    default:
        break;
    }
    // The decoder that "$t" and Thumb functions switch to; it keeps the M-profile variant where
    // the file uses that.
    const uint8_t thumbDecoder = fileDecoder == RowThumbM ? RowThumbM : RowThumb;

    // Every symbol that starts inside a code section's bytes: where decoding
    // starts again, and what the mapping symbols and ARM functions say.
    CSymbolTable symbols(elf, CSymbolTable::SymbolTableName);
    // A stripped file may still have its dynamic symbols, which give at least some places to start
    // decoding again.
    if (symbols.GetCount() == 0)
        symbols = CSymbolTable(elf, CSymbolTable::DynamicSymbolTableName);
    std::vector<Mark> marks;
    // Tells for each section whether it has mapping symbols; where it does, they outrank the low
    // bit of ARM function addresses.
    std::vector<bool> hasMapping(m_sections.size(), false);
    for (unsigned i = 0; i < symbols.GetCount(); ++i)
    {
        ELFSYMBOL symbol;
        // Special indices (SHN_XINDEX among them) name no code section here.
        if (!symbols.ReadSymbol(i, symbol) || symbol.st_shndx >= sectionCount ||
            symbol.st_shndx >= ElfSectionIndexLowReserve)
            continue;
        const int slot = slots[symbol.st_shndx];
        const uint8_t type = ElfSymbolType(symbol.st_info);
        if (slot < 0 || type == ElfSymbolTypeSection || type == ElfSymbolTypeFile)
            continue;
        const Section& code = m_sections[size_t(slot)];
        const bool function = type == ElfSymbolTypeFunction || type == ElfSymbolTypeGnuIndirect;
        uint32_t value = symbol.st_value;
        MarkKind kind = MarkBoundary;
        // Mapping symbols have no type, so a function or an object named "$d" stays an ordinary
        // symbol.
        if (type == ElfSymbolTypeNone)
            kind = MappingKind(symbols.GetNameBytes(symbol), arm);
        if (kind == MarkBoundary && arm && function)
        {
            // Bit 0 of an ARM function's value is the Thumb flag and not part of the address:
            // 0x8001 is a Thumb function at 0x8000.
            kind = (value & 1) != 0 ? MarkThumbFunction : MarkArmFunction;
            value &= ~1u;
        }
        // The subtraction is unsigned, so a symbol below the section wraps to a huge offset and
        // the next test drops it. With the section at 0x8000, 0x8010 gives 0x10 and 0x7FF0 gives
        // 0xFFFFFFF0.
        const uint32_t offset = m_relocatable ? value : value - code.address;
        if (offset >= code.size)
            continue;
        // The comparison relies on the enumeration listing the mapping kinds first, with MarkCode
        // as the last of them.
        if (kind <= MarkCode)
            hasMapping[size_t(slot)] = true;
        marks.push_back({offset, static_cast<uint32_t>(slot), static_cast<uint8_t>(kind)});
    }
    std::sort(marks.begin(), marks.end());

    uint64_t total = 0;
    for (const Section& code : m_sections)
        total += code.size;
    uint64_t done = 0;
    // Runs through the marks once for all sections, which works because both are ordered by slot.
    size_t next = 0;
    bool stopped = false;
    for (size_t slot = 0; slot < m_sections.size() && !stopped; ++slot)
    {
        Section& code = m_sections[slot];
        code.firstRow = m_rowCount;
        const CByteRange bytes = elf.GetSectionBytes(code.index);
        // Each section starts afresh with the file's decoder and in code; no state carries over
        // from the section before.
        uint8_t decoder = fileDecoder;
        bool data = false;
        uint32_t position = 0;
        while (position < code.size && !stopped)
        {
            // The marks at position decide what follows; the run ends at
            // the next mark.
            while (next < marks.size() && marks[next].slot == slot && marks[next].offset <= position)
            {
                const Mark& mark = marks[next];
                // Only the first mark at an offset acts. When "$t" and an ARM function share one,
                // MarkThumb sorts first and decides, and the function's mark is passed over.
                const bool first = next == 0 || marks[next - 1].slot != slot || marks[next - 1].offset != mark.offset;
                if (first && mark.offset == position)
                    switch (mark.kind)
                    {
                    case MarkArm:
                        decoder = RowArm;
                        data = false;
                        break;
                    case MarkThumb:
                    case MarkThumbFunction:
                        decoder = thumbDecoder;
                        data = false;
                        break;
                    case MarkData:
                        // The decoder is kept; data rows go on until a mark that sets data to
                        // false.
                        data = true;
                        break;
                    case MarkCode:
                        decoder = fileDecoder;
                        data = false;
                        break;
                    case MarkArmFunction:
                        // A clear low bit means ARM code only where no mapping symbols say
                        // otherwise, and not on a microcontroller.
                        if (!hasMapping[slot] && fileDecoder != RowThumbM)
                        {
                            decoder = RowArm;
                            data = false;
                        }
                        break;
                    // A boundary changes neither decoder nor data. It has already done its work by
                    // ending the run before it, so that decoding starts exactly at the symbol.
                    default:
                        break;
                    }
                ++next;
            }
            // The marks up to position are used up, so the next one lies beyond it and the run has
            // at least one byte.
            uint32_t end = code.size;
            if (next < marks.size() && marks[next].slot == slot)
                end = marks[next].offset;

            // Data in code: .word while 4 bytes are left before the next
            // mark, then .short, then .byte, as llvm-objdump shows them.
            if (data)
            {
                while (position < end)
                {
                    const uint32_t left = end - position;
                    // With 7 bytes left this gives rows of 4, 2 and 1 bytes.
                    const uint8_t length = left >= 4 ? 4 : left >= 2 ? 2 : 1;
                    const uint8_t kind = length == 4 ? RowWord : length == 2 ? RowShort : RowByte;
                    // The row limit is tested before Append, so that the checks after the run can
                    // tell a full list from a lack of memory.
                    if (m_rowCount >= MaxRows || !Append({position, length, kind, static_cast<uint32_t>(slot)}))
                        break;
                    position += length;
                }
            }
            else
            {
                // A null handle does not stop the walk: each row then becomes an undecoded one and
                // the bytes are still all covered.
                Decoders::Handle* handle = m_decoders->Get(decoder, false);
                while (position < end)
                {
                    if (m_rowCount >= MaxRows)
                        break;
                    const uint8_t* at = bytes.data + position;
                    // Ends at the next mark, so that an instruction cannot reach over a symbol
                    // into the code that starts there.
                    size_t left = end - position;
                    uint64_t address = code.address + position;
                    // capstone moves the cursor, the size and the address it is given, so it gets
                    // copies; the distance the cursor moved is the length.
                    const uint8_t* cursor = at;
                    if (handle != nullptr && cs_disasm_iter(handle->handle, &cursor, &left, &address, handle->insn))
                    {
                        const uint8_t length = static_cast<uint8_t>(cursor - at);
                        if (!Append({position, length, decoder, static_cast<uint32_t>(slot)}))
                            break;
                        position += length;
                    }
                    else
                    {
                        // UndecodedLength may look at the second byte, so a single remaining byte
                        // is handled without it. The result is cut at the run's end: a 4-byte
                        // Thumb form with 3 bytes left gives 3.
                        const uint8_t length = static_cast<uint8_t>(
                            end - position < 2 ? 1 : std::min<uint32_t>(UndecodedLength(decoder, at), end - position));
                        // The decoder stays in the kind beside the flag, so the row still tells
                        // which instruction set was tried.
                        if (!Append({position, length, static_cast<uint8_t>(RowUndecoded | decoder),
                                     static_cast<uint32_t>(slot)}))
                            break;
                        position += length;
                    }
                    // Reports about once per 64 KiB. Rows are shorter than 16 bytes, so no
                    // crossing is missed; with 4-byte steps up to four rows in succession report.
                    if ((position & 0xFFFF) < 16 && progress)
                        progress(done + position, total);
                }
            }
            // The note is appended past the limit, since AddNote does not test it.
            if (m_rowCount >= MaxRows && position < code.size)
            {
                AddNote(static_cast<uint32_t>(slot), "The rows stop at " + HexText(code.address + position, 8) +
                                                         ": the code has more than " + std::to_string(MaxRows) +
                                                         " rows, as many as a list can show.");
                stopped = true;
            }
            // Rows are still allowed here, so a run that did not reach its end means that Append
            // failed.
            if (position < end && m_rowCount < MaxRows)
            {
                // Out of memory: the rows found so far stay, with a line that
                // says where they stop.
                AddNote(static_cast<uint32_t>(slot), "The rows of " + code.name + " stop at " +
                                                         HexText(code.address + position, 8) +
                                                         ": there is not enough memory for more.");
                stopped = true;
            }
        }
        const ELFSECTIONHEADER& section = *elf.GetSectionHeader(code.index);
        if (section.sh_size > code.size && !stopped)
            AddNote(static_cast<uint32_t>(slot), "Section " + code.name + " has " + std::to_string(section.sh_size) +
                                                     " bytes, of which only " + std::to_string(code.size) +
                                                     " lie inside the file.");
        done += code.size;
        // Marks of the section not reached (after a stop).
        while (next < marks.size() && marks[next].slot == slot)
            ++next;
        // Notes added for the section are counted in, so its rows are one unbroken range of the
        // list.
        code.rowCount = m_rowCount - code.firstRow;
    }
    if (leftOut != 0 && !stopped)
    {
        Section& last = m_sections.back();
        AddNote(static_cast<uint32_t>(m_sections.size() - 1),
                std::to_string(leftOut) + " more code sections are not shown: the rows show the code of " +
                    std::to_string(MaxSections) + " sections at most.");
        // The loop has already set this section's count, so the late note is added to it by hand.
        ++last.rowCount;
    }
    // Sections not reached after a stop still have firstRow 0; they get an empty range at the end
    // of the list. The first section is left out, as its rows do begin at 0.
    for (size_t slot = 0; slot < m_sections.size(); ++slot)
        if (m_sections[slot].rowCount == 0 && slot > 0 && m_sections[slot].firstRow == 0)
            m_sections[slot].firstRow = m_rowCount;
}

CDisassembly::~CDisassembly() = default;

// Stores the row in fixed blocks, so a growing list never copies the rows it has. Returns false
// when no new block can be had, and then leaves the row count unchanged.
bool CDisassembly::Append(const DisassemblyRow& row)
{
    // The mask replaces a remainder, which holds only while BlockRows is a power of two.
    const uint32_t inBlock = m_rowCount & (BlockRows - 1);
    if (inBlock == 0)
    {
        try
        {
            // Room for the pointer is made first, so that emplace_back does not need to allocate
            // after the block exists, which could lose the block.
            m_blocks.reserve(m_blocks.size() + 1);
            m_blocks.emplace_back(new DisassemblyRow[BlockRows]);
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
    }
    m_blocks.back()[inBlock] = row;
    ++m_rowCount;
    return true;
}

// The row of a note has length 0 and uses its offset field as the index into m_notes. Unlike
// Append, this throws when the row cannot be stored.
void CDisassembly::AddNote(uint32_t section, const std::string& text)
{
    m_notes.push_back(text);
    if (!Append({static_cast<uint32_t>(m_notes.size() - 1), 0, RowNote, section}))
        throw std::bad_alloc();
}

// Gives a view of the section's bytes and not a copy; a note has none and gives an empty range.
CByteRange CDisassembly::GetBytes(const DisassemblyRow& row) const
{
    CByteRange range;
    if (row.kind == RowNote)
        return range;
    const CByteRange bytes = m_elf.GetSectionBytes(m_sections[row.section].index);
    range.data = bytes.data + row.offset;
    range.size = row.length;
    return range;
}

// Finds the row that holds an address, also when the address lies in the middle of an instruction.
// With rows at offsets 0, 2 and 6, offset 4 gives the row at 2 if that is 4 bytes long. The result
// is -1 when no row covers it.
int64_t CDisassembly::FindRow(uint32_t address) const
{
    for (const Section& code : m_sections)
    {
        // Addresses wrap past 0xFFFFFFFF as GetAddress makes them.
        const uint32_t offset = address - code.address;
        // One unsigned comparison tests both ends: an address below the section wraps to a large
        // offset.
        if (offset >= code.size || code.rowCount == 0)
            continue;
        // The last row that starts at or before offset.
        uint32_t low = code.firstRow;
        uint32_t high = code.firstRow + code.rowCount;
        while (high - low > 1)
        {
            const uint32_t middle = low + (high - low) / 2;
            const DisassemblyRow row = GetRow(middle);
            if (row.kind != RowNote && row.offset > offset)
                high = middle;
            else
                low = middle;
        }
        // Notes end a section.
        while (low > code.firstRow && GetRow(low).kind == RowNote)
            --low;
        const DisassemblyRow row = GetRow(low);
        // The row found merely starts at or before the address. Its length must be checked as
        // well, since the rows of a section can stop early.
        if (row.kind != RowNote && row.offset <= offset && offset - row.offset < std::max<uint32_t>(row.length, 1))
            return low;
    }
    return -1;
}

// Reads a little-endian word from the first section that is loaded, has bytes in the file and
// holds all four of them. On failure word is left as it was.
bool CDisassembly::ReadWord(uint32_t address, uint32_t& word) const
{
    const unsigned count = m_elf.GetSectionCount();
    for (unsigned i = 0; i < count; ++i)
    {
        const ELFSECTIONHEADER& section = *m_elf.GetSectionHeader(i);
        if ((section.sh_flags & ElfSectionFlagAlloc) == 0 || section.sh_type == ElfSectionNoBits)
            continue;
        const CByteRange bytes = m_elf.GetSectionBytes(i);
        // With a section at 0x8000 of 0x10 bytes, 0x800C is the last address that passes; 0x800D
        // leaves 3 bytes.
        if (address < section.sh_addr || address - section.sh_addr >= bytes.size ||
            bytes.size - (address - section.sh_addr) < 4)
            continue;
        word = CByteReader(bytes).At(address - section.sh_addr).Read32();
        return true;
    }
    return false;
}

namespace {

// The destination of a branch or call, or the address a PC-relative load
// reads, from capstone's details of the one instruction.
void FindTarget(csh handle, const cs_insn& insn, unsigned kind, DisassembledText& text)
{
    const cs_detail* detail = insn.detail;
    if (detail == nullptr)
        return;
    // The groups tell a destination from an ordinary immediate, which must not become a target.
    const bool branch = cs_insn_group(handle, &insn, CS_GRP_JUMP) || cs_insn_group(handle, &insn, CS_GRP_CALL) ||
                        cs_insn_group(handle, &insn, CS_GRP_BRANCH_RELATIVE);
    const uint32_t address = static_cast<uint32_t>(insn.address);
    switch (kind)
    {
    case RowArm:
    case RowThumb:
    case RowThumbM:
        for (uint8_t i = 0; i < detail->arm.op_count; ++i)
        {
            const cs_arm_op& op = detail->arm.operands[i];
            if (branch && op.type == ARM_OP_IMM)
            {
                // capstone gives ARM destinations as absolute addresses, so the PC is not added.
                text.hasTarget = true;
                text.target = static_cast<uint32_t>(op.imm);
                // A destination is an address, written without the '#' of an
                // immediate, as llvm-objdump writes it.
                const size_t hash = text.operands.rfind('#');
                if (hash != std::string::npos && hash + 1 < text.operands.size() &&
                    (text.operands[hash + 1] == '-' ||
                     std::isdigit(static_cast<unsigned char>(text.operands[hash + 1]))))
                    text.operands.erase(hash, 1);
            }
            else if (op.type == ARM_OP_MEM && op.mem.base == ARM_REG_PC && op.mem.index == ARM_REG_INVALID)
            {
                // The PC reads as the instruction's address plus 8 (ARM) or
                // plus 4 rounded down to a word (Thumb).
                const uint32_t pc = kind == RowArm ? address + 8 : (address + 4) & ~3u;
                const int32_t disp = op.mem.disp;
                text.hasTarget = true;
                // A Thumb load at 0x8002 with displacement 8 has pc = 0x8006 & ~3 = 0x8004 and
                // reads 0x800C. The sum is unsigned, so a negative displacement wraps to the right
                // address.
                text.target = op.subtracted ? pc - static_cast<uint32_t>(disp) : pc + static_cast<uint32_t>(disp);
            }
        }
        break;
    case RowRiscV:
    case RowRiscVCompressed:
        if (branch)
            for (uint8_t i = 0; i < detail->riscv.op_count; ++i)
                if (detail->riscv.operands[i].type == RISCV_OP_IMM)
                {
                    text.hasTarget = true;
                    // Here the immediate is an offset from the instruction, so its address is
                    // added.
                    text.target = address + static_cast<uint32_t>(detail->riscv.operands[i].imm);
                }
        break;
    case RowMips32:
    case RowMips32R6:
    case RowMicroMips:
        if (branch)
            for (uint8_t i = 0; i < detail->mips.op_count; ++i)
                if (detail->mips.operands[i].type == MIPS_OP_IMM)
                {
                    text.hasTarget = true;
                    // MIPS operands already hold the absolute destination.
                    text.target = static_cast<uint32_t>(detail->mips.operands[i].imm);
                }
        break;
    case RowX86:
    case RowX86_64:
        for (uint8_t i = 0; i < detail->x86.op_count; ++i)
        {
            const cs_x86_op& op = detail->x86.operands[i];
            if (branch && op.type == X86_OP_IMM)
            {
                text.hasTarget = true;
                text.target = static_cast<uint32_t>(op.imm);
            }
            else if (op.type == X86_OP_MEM && op.mem.base == X86_REG_RIP)
            {
                text.hasTarget = true;
                // RIP stands for the address of the next instruction: 7 bytes at 0x401000 with
                // displacement 0x20 give 0x401027. For a jump through memory the target is thus
                // the place the pointer is read from.
                text.target = static_cast<uint32_t>(insn.address + insn.size + static_cast<uint64_t>(op.mem.disp));
            }
        }
        break;
    default:
        break;
    }
}

// The operand that starts after the last ", " (or the only one).
size_t LastOperand(const std::string& operands)
{
    // For "a0, a1, 16" the last comma is at 6, so the result is 8, where "16" starts.
    const size_t comma = operands.rfind(", ");
    return comma == std::string::npos ? 0 : comma + 2;
}

// RISC-V as objdump users read it: a branch's or jump's destination as an
// address, not capstone's offset, and the aliases capstone does not make
// (li for an addi from zero, mv for an add to zero, as an expanded c.li and
// c.mv are written).
void ReadAsAlias(DisassembledText& text, uint32_t address)
{
    std::string& operands = text.operands;
    // Branches (b...) and jumps (j, jal) end with their offset: capstone
    // gives them no group, so the operand is read here.
    const std::string& mnemonic = text.mnemonic;
    if (mnemonic[0] == 'b' || mnemonic == "j" || mnemonic == "jal")
    {
        const size_t last = LastOperand(operands);
        const char* begin = operands.c_str() + last;
        char* end = nullptr;
        const long long offset = std::strtoll(begin, &end, 0);
        // The whole operand must be a number; a register name or an empty operand leaves the text
        // alone.
        if (end != begin && *end == '\0')
        {
            text.hasTarget = true;
            // At 0x100 an offset of -8 gives 0xF8, so "a0, zero, -8" becomes "a0, zero, 0xf8".
            text.target = address + static_cast<uint32_t>(offset);
            operands = operands.substr(0, last) + HexText(text.target, 1);
        }
    }
    const size_t first = operands.find(", ");
    if (first == std::string::npos)
        return;
    // Both parts are copies, since operands is overwritten from them below.
    const std::string rd = operands.substr(0, first);
    const std::string rest = operands.substr(first + 2);
    // "addi a0, zero, 5" becomes "li a0, 5"; the 6 is the length of "zero, ".
    if (text.mnemonic == "addi" && rest.compare(0, 6, "zero, ") == 0)
    {
        text.mnemonic = "li";
        operands = rd + ", " + rest.substr(6);
    }
    else if (text.mnemonic == "mv" && rest == "zero")
    {
        text.mnemonic = "li";
        operands = rd + ", 0";
    }
    else if (text.mnemonic == "add" && rest.compare(0, 6, "zero, ") == 0)
    {
        // ExpandCompressedRiscV writes c.mv as an add with zero as first source, so "add a0, zero,
        // a1" has to be turned back into "mv a0, a1".
        text.mnemonic = "mv";
        operands = rd + ", " + rest.substr(6);
    }
}

} // namespace

// Makes the text of one row from its bytes, nothing being kept from the first pass but place,
// length and kind. Although const, it writes to the shared record of the capstone handle, so calls
// on one object must not overlap.
void CDisassembly::Decode(uint32_t index, DisassembledText& text) const
{
    const DisassemblyRow row = GetRow(index);
    text = DisassembledText();
    if (row.kind == RowNote)
    {
        // A note's whole text goes into the mnemonic, and the operands stay empty.
        text.mnemonic = m_notes[row.offset];
        return;
    }
    const CByteRange bytes = GetBytes(row);
    if (!IsInstructionRow(row.kind))
    {
        switch (row.kind)
        {
        case RowWord:
            text.mnemonic = ".word";
            text.operands = HexText(CByteReader(bytes).Read32(), 8);
            break;
        case RowShort:
            text.mnemonic = ".short";
            text.operands = HexText(CByteReader(bytes).Read16(), 4);
            break;
        default:
            text.mnemonic = ".byte";
            for (uint32_t i = 0; i < bytes.size; ++i)
            {
                if (i != 0)
                    text.operands += ", ";
                AppendHexByte(text.operands, bytes.data[i]);
            }
            break;
        }
        return;
    }
    // May differ from row.kind once a compressed instruction is expanded; the decoder and the
    // target follow kind, the bytes shown follow the row.
    unsigned kind = row.kind;
    uint8_t expandedBytes[4];
    const uint8_t* code = bytes.data;
    size_t size = bytes.size;
    // A compressed RISC-V instruction reads as its expansion.
    if (kind == RowRiscVCompressed && bytes.size == 2)
    {
        uint32_t expanded = 0;
        if (ExpandCompressedRiscV(CByteReader(bytes).Read16(), expanded))
        {
            // Written low byte first, as the decoder reads it: 0x00A00513 becomes 13 05 A0 00.
            for (unsigned i = 0; i < 4; ++i)
                expandedBytes[i] = static_cast<uint8_t>(expanded >> (8 * i));
            code = expandedBytes;
            size = 4;
            // The expansion is a plain 32-bit instruction. When there is none, the two bytes go to
            // the compressed decoder as they are.
            kind = RowRiscV;
        }
    }
    Decoders::Handle* handle = m_decoders->Get(kind, true);
    uint64_t address = GetAddress(row);
    bool decoded = false;
    if (handle != nullptr && (kind == RowThumb || kind == RowThumbM))
    {
        // A Thumb instruction's condition may come from an IT instruction
        // up to four rows before it: decoding starts there (cs_disasm starts
        // outside any IT block), else at the row itself.
        uint32_t first = index;
        // Steps back only over rows of the same decoder and section that join without a gap, since
        // an IT block covers consecutive instructions.
        for (uint32_t back = 1; back <= 4 && back <= index; ++back)
        {
            const DisassemblyRow before = GetRow(index - back);
            if (before.kind != row.kind || before.section != row.section ||
                before.offset + before.length != GetRow(index - back + 1).offset)
                break;
            const CByteRange it = GetBytes(before);
            // IT is 0xBF with a low nibble that is not 0; with 0 there the half-word is a hint
            // such as nop (0xBF00). The loop goes on after a match, so the farthest IT in reach
            // becomes the start.
            if (it.size == 2 && it.data[1] == 0xBF && (it.data[0] & 0xF) != 0)
                first = index - back;
        }
        const DisassemblyRow start = GetRow(first);
        const size_t count = index - first + 1;
        cs_insn* all = nullptr;
        // The size ends with this row and the count is the number of rows from first to index: an
        // IT at row 10 and index 12 give 3.
        const size_t found = cs_disasm(handle->handle, GetBytes(start).data, row.offset + row.length - start.offset,
                                       GetAddress(start), count, &all);
        // Checks that capstone split the bytes as the rows do; otherwise the last instruction
        // might not be this row's.
        if (found == count && all[count - 1].address == address)
        {
            // The copy keeps the details in the handle's own record.
            cs_detail* detail = handle->insn->detail;
            *handle->insn = all[count - 1];
            // The assignment above replaced the pointer with one that cs_free releases below, so
            // the handle's own is put back before the details are copied into it.
            handle->insn->detail = detail;
            if (detail != nullptr && all[count - 1].detail != nullptr)
                *detail = *all[count - 1].detail;
            decoded = true;
        }
        if (all != nullptr)
            cs_free(all, found);
    }
    else if (handle != nullptr)
        decoded = cs_disasm_iter(handle->handle, &code, &size, &address, handle->insn);
    // Shows the row's own bytes, not the expanded ones, when this pass cannot decode them.
    if (!decoded)
    {
        text.mnemonic = ".byte";
        for (uint32_t i = 0; i < bytes.size; ++i)
        {
            if (i != 0)
                text.operands += ", ";
            AppendHexByte(text.operands, bytes.data[i]);
        }
        return;
    }
    const cs_insn& insn = *handle->insn;
    text.mnemonic = insn.mnemonic;
    text.operands = insn.op_str;
    // Comes after the operands are set, since it may remove a '#' from them.
    FindTarget(handle->handle, insn, kind, text);
    if (kind == RowRiscV || kind == RowRiscVCompressed)
        ReadAsAlias(text, static_cast<uint32_t>(insn.address));
    // The defined illegal instruction (all zero) as objdump names it.
    if (text.mnemonic == "c.unimp")
        text.mnemonic = "unimp";
    // The architecture is tested along with the id, since capstone numbers instructions separately
    // for each one. The word is shown only if ReadWord finds it in the file.
    if (text.hasTarget && (row.kind == RowArm || row.kind == RowThumb || row.kind == RowThumbM) &&
        insn.id == ARM_INS_LDR)
        text.hasLoadedWord = ReadWord(text.target, text.loadedWord);
}

namespace {

// Both ends are included: Bits(0x4529, 11, 7) is 0x8A & 0x1F = 10. The field must be narrower than
// 32 bits for the shift to be defined.
uint32_t Bits(uint32_t value, unsigned high, unsigned low)
{
    return (value >> low) & ((1u << (high - low + 1)) - 1);
}

// Flips the sign bit and subtracts it again: for 6 bits, 0x3F ^ 0x20 = 0x1F, and 0x1F - 0x20 = -1.
int32_t SignExtend(uint32_t value, unsigned bits)
{
    const uint32_t sign = 1u << (bits - 1);
    return static_cast<int32_t>((value ^ sign) - sign);
}

// Packs the immediate form; the mask keeps a negative immediate out of nothing but its 12 bits, so
// -1 is stored as 0xFFF.
uint32_t TypeI(int32_t imm, uint32_t rs1, uint32_t funct3, uint32_t rd, uint32_t opcode)
{
    return (static_cast<uint32_t>(imm) & 0xFFF) << 20 | rs1 << 15 | funct3 << 12 | rd << 7 | opcode;
}

// The store form has no destination, so the immediate is split around the registers, with its low
// five bits where rd would be.
uint32_t TypeS(int32_t imm, uint32_t rs2, uint32_t rs1, uint32_t funct3, uint32_t opcode)
{
    const uint32_t value = static_cast<uint32_t>(imm);
    return Bits(value, 11, 5) << 25 | rs2 << 20 | rs1 << 15 | funct3 << 12 | Bits(value, 4, 0) << 7 | opcode;
}

// Branch offsets are even, so bit 0 is not stored; bit 11 goes to the place of the lowest rd bit.
uint32_t TypeB(int32_t imm, uint32_t rs2, uint32_t rs1, uint32_t funct3)
{
    const uint32_t value = static_cast<uint32_t>(imm);
    return Bits(value, 12, 12) << 31 | Bits(value, 10, 5) << 25 | rs2 << 20 | rs1 << 15 | funct3 << 12 |
           Bits(value, 4, 1) << 8 | Bits(value, 11, 11) << 7 | 0x63;
}

// Takes an even offset, like TypeB, and scatters its bits in the order the jal encoding asks for.
uint32_t TypeJ(int32_t imm, uint32_t rd)
{
    const uint32_t value = static_cast<uint32_t>(imm);
    return Bits(value, 20, 20) << 31 | Bits(value, 10, 1) << 21 | Bits(value, 11, 11) << 20 |
           Bits(value, 19, 12) << 12 | rd << 7 | 0x6F;
}

uint32_t TypeR(uint32_t funct7, uint32_t rs2, uint32_t rs1, uint32_t funct3, uint32_t rd)
{
    return funct7 << 25 | rs2 << 20 | rs1 << 15 | funct3 << 12 | rd << 7 | 0x33;
}

} // namespace

// Rewrites a 16-bit RV32 instruction as its 32-bit equivalent by gathering the scattered immediate
// bits and packing them again. For 0x4529 op is 1, funct3 is 2, rd is 10 and the immediate is 10,
// which gives 0x00A00513, "addi a0, zero, 10". It returns false for hints and for encodings it
// does not cover, and out is then untouched.
bool ExpandCompressedRiscV(uint16_t c, uint32_t& out)
{
    const uint32_t op = Bits(c, 1, 0);
    const uint32_t funct3 = Bits(c, 15, 13);
    const uint32_t rd = Bits(c, 11, 7); // also rs1
    const uint32_t rs2 = Bits(c, 6, 2);
    // Three-bit register fields can name just x8 to x15, hence the 8 added.
    const uint32_t rdShort = Bits(c, 4, 2) + 8;  // rd' and rs2'
    const uint32_t rs1Short = Bits(c, 9, 7) + 8; // rs1' and rd'
    const uint32_t sp = 2;
    switch (op)
    {
    case 0: {
        // Offsets of the register-based loads and stores: words and doubles.
        const uint32_t wordOffset = Bits(c, 12, 10) << 3 | Bits(c, 6, 6) << 2 | Bits(c, 5, 5) << 6;
        // The fields land at bit 3 and up, so the offset is a multiple of 8 without a separate
        // scaling step.
        const uint32_t doubleOffset = Bits(c, 12, 10) << 3 | Bits(c, 6, 5) << 6;
        switch (funct3)
        {
        case 0: // c.addi4spn
        {
            const uint32_t imm = Bits(c, 12, 11) << 4 | Bits(c, 10, 7) << 6 | Bits(c, 6, 6) << 2 | Bits(c, 5, 5) << 3;
            // An immediate of 0 is reserved. The all-zero half-word ends here too, and so keeps
            // its own name when Decode reads it.
            if (imm == 0)
                return false;
            out = TypeI(static_cast<int32_t>(imm), sp, 0, rdShort, 0x13);
            return true;
        }
        case 1: // c.fld
            out = TypeI(static_cast<int32_t>(doubleOffset), rs1Short, 3, rdShort, 0x07);
            return true;
        case 2: // c.lw
            out = TypeI(static_cast<int32_t>(wordOffset), rs1Short, 2, rdShort, 0x03);
            return true;
        case 3: // c.flw
            out = TypeI(static_cast<int32_t>(wordOffset), rs1Short, 2, rdShort, 0x07);
            return true;
        case 5: // c.fsd
            // The register field that is a destination in the loads is the stored source here.
            out = TypeS(static_cast<int32_t>(doubleOffset), rdShort, rs1Short, 3, 0x27);
            return true;
        case 6: // c.sw
            out = TypeS(static_cast<int32_t>(wordOffset), rdShort, rs1Short, 2, 0x23);
            return true;
        case 7: // c.fsw
            out = TypeS(static_cast<int32_t>(wordOffset), rdShort, rs1Short, 2, 0x27);
            return true;
        default:
            return false;
        }
    }
    case 1: {
        // Worked out before the switch for all cases, though each uses at most one of the three;
        // bit 12 is the sign in each.
        const int32_t imm6 = SignExtend(Bits(c, 12, 12) << 5 | Bits(c, 6, 2), 6);
        const int32_t jump =
            SignExtend(Bits(c, 12, 12) << 11 | Bits(c, 11, 11) << 4 | Bits(c, 10, 9) << 8 | Bits(c, 8, 8) << 10 |
                           Bits(c, 7, 7) << 6 | Bits(c, 6, 6) << 7 | Bits(c, 5, 3) << 1 | Bits(c, 2, 2) << 5,
                       12);
        const int32_t branch = SignExtend(Bits(c, 12, 12) << 8 | Bits(c, 11, 10) << 3 | Bits(c, 6, 5) << 6 |
                                              Bits(c, 4, 3) << 1 | Bits(c, 2, 2) << 5,
                                          9);
        switch (funct3)
        {
        case 0: // c.addi, c.nop; to zero with an immediate a hint
            // With both at 0 this is c.nop, which goes on and becomes 0x00000013, "addi zero,
            // zero, 0".
            if (rd == 0 && imm6 != 0)
                return false;
            out = TypeI(imm6, rd, 0, rd, 0x13);
            return true;
        case 1: // c.jal
            // The link register is implied and is x1 (ra); c.j below is the same jump with x0,
            // which keeps no return address.
            out = TypeJ(jump, 1);
            return true;
        case 2: // c.li (to zero a hint)
            if (rd == 0)
                return false;
            out = TypeI(imm6, 0, 0, rd, 0x13);
            return true;
        case 3:
            // The same funct3 serves two instructions, and a destination of sp selects the stack
            // adjustment.
            if (rd == sp)
            {
                // c.addi16sp
                const int32_t imm = SignExtend(Bits(c, 12, 12) << 9 | Bits(c, 6, 6) << 4 | Bits(c, 5, 5) << 6 |
                                                   Bits(c, 4, 3) << 7 | Bits(c, 2, 2) << 5,
                                               10);
                if (imm == 0)
                    return false;
                out = TypeI(imm, sp, 0, sp, 0x13);
                return true;
            }
            // c.lui (to zero a hint)
            if (rd == 0)
                return false;
            // The sign-extended immediate fills bits 31 to 12, so -1 gives 0xFFFFF000 in the
            // register.
            out = (static_cast<uint32_t>(imm6) & 0xFFFFF) << 12 | rd << 7 | 0x37;
            return true;
        case 4: {
            const uint32_t shamt = Bits(c, 6, 2);
            switch (Bits(c, 11, 10))
            {
            case 0: // c.srli (by 0 a hint)
                // Bit 12 would be bit 5 of the shift amount, which a 32-bit register has no use
                // for.
                if (Bits(c, 12, 12) != 0 || shamt == 0)
                    return false;
                out = TypeI(static_cast<int32_t>(shamt), rs1Short, 5, rs1Short, 0x13);
                return true;
            case 1: // c.srai
                if (Bits(c, 12, 12) != 0 || shamt == 0)
                    return false;
                // 0x400 in the immediate lands on bit 30 of the instruction, which makes the shift
                // arithmetic.
                out = TypeI(static_cast<int32_t>(0x400 | shamt), rs1Short, 5, rs1Short, 0x13);
                return true;
            case 2: // c.andi
                out = TypeI(imm6, rs1Short, 7, rs1Short, 0x13);
                return true;
            default: {
                if (Bits(c, 12, 12) != 0)
                    return false;
                static const uint32_t Funct3[4] = {0, 4, 6, 7}; // sub, xor, or, and
                const uint32_t which = Bits(c, 6, 5);
                // Only sub needs funct7 0x20; with 0 there, the same funct3 would mean add.
                out = TypeR(which == 0 ? 0x20 : 0, rdShort, rs1Short, Funct3[which], rs1Short);
                return true;
            }
            }
        }
        case 5: // c.j
            out = TypeJ(jump, 0);
            return true;
        case 6: // c.beqz
            // The comparison is with x0, which the compressed form implies.
            out = TypeB(branch, 0, rs1Short, 0);
            return true;
        default: // c.bnez
            out = TypeB(branch, 0, rs1Short, 1);
            return true;
        }
    }
    case 2:
        switch (funct3)
        {
        case 0: // c.slli (to zero or by 0 a hint)
            if (Bits(c, 12, 12) != 0 || rd == 0 || rs2 == 0)
                return false;
            out = TypeI(static_cast<int32_t>(rs2), rd, 1, rd, 0x13);
            return true;
        case 1: // c.fldsp
            // Bits 12 and 6 to 2 hold the offset in steps of 8, from 0 to 504.
            out = TypeI(static_cast<int32_t>(Bits(c, 12, 12) << 5 | Bits(c, 6, 5) << 3 | Bits(c, 4, 2) << 6), sp, 3, rd,
                        0x07);
            return true;
        case 2: // c.lwsp
        case 3: // c.flwsp
            // Loading a word into x0 is reserved, while f0 is an ordinary destination for the
            // float load.
            if (funct3 == 2 && rd == 0)
                return false;
            out = TypeI(static_cast<int32_t>(Bits(c, 12, 12) << 5 | Bits(c, 6, 4) << 2 | Bits(c, 3, 2) << 6), sp, 2, rd,
                        funct3 == 2 ? 0x03 : 0x07);
            return true;
        case 4:
            // Bit 12 divides this group: clear for c.jr and c.mv, set for c.ebreak, c.jalr and
            // c.add.
            if (Bits(c, 12, 12) == 0)
            {
                if (rs2 == 0)
                {
                    // c.jr
                    if (rd == 0)
                        return false;
                    // A jump through rd with x0 as link register, so no return address is kept.
                    out = TypeI(0, rd, 0, 0, 0x67);
                    return true;
                }
                if (rd == 0)
                    return false;
                out = TypeR(0, rs2, 0, 0, rd); // c.mv
                return true;
            }
            if (rs2 == 0)
            {
                if (rd == 0)
                {
                    out = 0x00100073; // c.ebreak
                    return true;
                }
                out = TypeI(0, rd, 0, 1, 0x67); // c.jalr
                return true;
            }
            if (rd == 0)
                return false;
            out = TypeR(0, rs2, rd, 0, rd); // c.add
            return true;
        case 5: // c.fsdsp
            out = TypeS(static_cast<int32_t>(Bits(c, 12, 10) << 3 | Bits(c, 9, 7) << 6), rs2, sp, 3, 0x27);
            return true;
        case 6: // c.swsp
        case 7: // c.fswsp
            // The offset counts in steps of 4: bits 12 to 9 give its bits 5 to 2, and bits 8 and 7
            // give its bits 7 and 6.
            out = TypeS(static_cast<int32_t>(Bits(c, 12, 9) << 2 | Bits(c, 8, 7) << 6), rs2, sp, 2,
                        funct3 == 6 ? 0x23 : 0x27);
            return true;
        default:
            return false;
        }
    // Low bits 11 mark an instruction of 32 bits, which has nothing to expand.
    default:
        return false;
    }
}
