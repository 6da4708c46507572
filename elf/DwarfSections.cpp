/*
 * Hands an ELF file's sections to libdwarf through callbacks, with debug sections inflated and
 * relocated on the way. The constructor only notes for each section where its bytes lie, how they
 * are compressed and which relocation sections apply. The work is done at the first load of a
 * section, and its result is kept in the Section for later requests. Load finds a section by name
 * and goes through the same callbacks, so its caller and libdwarf see the same bytes. What cannot
 * be inflated or relocated is told in m_problems, while limits shared by the sections bound the
 * memory and time a file can take.
 */
#include "elf/DwarfSections.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>

#include <dwarf.h>
#include <libdwarf.h>
#include <zlib.h>

#include "elf/ByteReader.h"
#include "elf/Elf.h"
#include "elf/ElfConstants.h"
#include "elf/ElfNames.h"
#include "elf/ElfRelocations.h"

namespace {

// 4 bytes of magic and 8 of size; the zlib stream starts right after them.
const uint32_t ZdebugHeaderSize = 12; // "ZLIB" and the size, big-endian

std::string Hex(uint64_t value)
{
    // The cast gives %llx the type it reads on platforms where uint64_t is unsigned long.
    char text[24];
    snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

const uint16_t FileRelocatable = 1; // ET_REL

// What a relocation type does to the bytes at its offset, of S + A (the
// symbol's value and the addend; for SHT_REL the addend is what the bytes
// hold).
enum class RelocationOperation
{
    Set,  // S + A
    Add,  // the bytes + S + A
    Sub,  // the bytes - (S + A)
    Set6, // the low 6 bits: S + A
    Sub6, // the low 6 bits: the bytes - (S + A)
};

// The width is in bytes, 1, 2 or 4: Relocate reads the held value by it and treats whatever is not
// 1 or 2 as 4.
struct RelocationAction
{
    uint32_t width;
    RelocationOperation operation;
};

// The same number means different relocations on different machines, so the machine is chosen
// first. For a type not listed the result is false and action is left unset; the caller then
// counts the type as not applied. The comma in the returns assigns the action and yields true.
bool FindRelocationAction(uint16_t machine, uint32_t type, RelocationAction& action)
{
    const uint32_t word = 4;
    switch (machine)
    {
    case ElfMachine386:
        if (type == 1) // R_386_32
            return action = {word, RelocationOperation::Set}, true;
        return false;
    case ElfMachineArm:
        if (type == 2) // R_ARM_ABS32
            return action = {word, RelocationOperation::Set}, true;
        return false;
    case ElfMachineMips:
        if (type == 2) // R_MIPS_32
            return action = {word, RelocationOperation::Set}, true;
        return false;
    case ElfMachineX8664:             // a 32-bit file of this machine is x32
        if (type == 10 || type == 11) // R_X86_64_32, R_X86_64_32S
            return action = {word, RelocationOperation::Set}, true;
        return false;
    case ElfMachineRiscV:
        // RISC-V writes the difference of two labels as a pair at one offset. For a length from
        // 0x100 to 0x120 over bytes holding 0, ADD32 makes them 0x120 and SUB32 then leaves 0x20,
        // so each entry has to work on what the one before it wrote.
        switch (type)
        {
        case 1: // R_RISCV_32
            return action = {word, RelocationOperation::Set}, true;
        case 33: // R_RISCV_ADD8
            return action = {1, RelocationOperation::Add}, true;
        case 34: // R_RISCV_ADD16
            return action = {2, RelocationOperation::Add}, true;
        case 35: // R_RISCV_ADD32
            return action = {word, RelocationOperation::Add}, true;
        case 37: // R_RISCV_SUB8
            return action = {1, RelocationOperation::Sub}, true;
        case 38: // R_RISCV_SUB16
            return action = {2, RelocationOperation::Sub}, true;
        case 39: // R_RISCV_SUB32
            return action = {word, RelocationOperation::Sub}, true;
        case 52: // R_RISCV_SUB6
            return action = {1, RelocationOperation::Sub6}, true;
        case 53: // R_RISCV_SET6
            return action = {1, RelocationOperation::Set6}, true;
        case 54: // R_RISCV_SET8
            return action = {1, RelocationOperation::Set}, true;
        case 55: // R_RISCV_SET16
            return action = {2, RelocationOperation::Set}, true;
        case 56: // R_RISCV_SET32
            return action = {word, RelocationOperation::Set}, true;
        default:
            return false;
        }
    default:
        return false;
    }
}

void WriteLittle(uint8_t* at, uint32_t width, uint32_t value)
{
    // Byte by byte, so the place need not be aligned and the host's byte order does not matter.
    // Bits above the width are dropped: 0x12345678 with width 2 writes 78 56.
    for (uint32_t i = 0; i < width; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

std::string Count(uint64_t count, const char* one, const char* many)
{
    // Only 1 takes the first form, so 0 reads as a plural. The forms may carry the verb, as
    // "relocation names" and "relocations name" do.
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

// What is known of one section, at the same index in m_sections as in the ELF header table, so
// libdwarf's indexes, sh_link and sh_info can be used unchanged.
struct CDwarfSections::Section
{
    // The name libdwarf and Load see; a .zdebug_ section has its plain name here.
    std::string name;
    const ELFSECTIONHEADER* header = nullptr;
    // The section as it lies in the file, still compressed if it is.
    CByteRange bytes;
    // A compressed section: its stream and the size its header claims.
    bool compressed = false;
    // Without data when the compression header was refused; Inflate then returns headerProblem.
    CByteRange stream;
    uint64_t claimedSize = 0;
    std::string headerProblem; // why there is no stream
    // Stays empty when inflating failed, which is how later requests know to fail again.
    std::vector<uint8_t> inflated;
    bool loaded = false;
    // In a relocatable file: the SHT_REL and SHT_RELA sections that apply
    // to this one, and the copy of its bytes they are applied to.
    std::vector<unsigned> relocations;
    // Used for uncompressed sections only; a compressed one is relocated in its inflated bytes.
    std::vector<uint8_t> copy;
    // A second pass would add or subtract values again, or take a finished value for an addend, so
    // relocations are applied at most once.
    bool relocated = false;
};

// The functions behind AccessMethods. libdwarf passes back the object pointer stored in
// m_interface, which Of turns into the CDwarfSections again.
struct DwarfSectionsAccess
{
    static CDwarfSections& Of(void* object) { return *static_cast<CDwarfSections*>(object); }

    static int GetSectionInfo(void* object, Dwarf_Unsigned index, Dwarf_Obj_Access_Section_a* out, int* error)
    {
        CDwarfSections& self = Of(object);
        if (index >= self.m_sections.size())
        {
            *error = DW_DLE_MDE;
            return DW_DLV_ERROR;
        }
        const CDwarfSections::Section& section = self.m_sections[index];
        *out = Dwarf_Obj_Access_Section_a();
        out->as_name = section.name.c_str();
        // Section 0 has no header recorded; it is reported with its empty name and zeros.
        if (section.header == nullptr)
            return DW_DLV_OK;
        out->as_type = section.header->sh_type;
        // The flag is taken off because the bytes handed over are already inflated; libdwarf would
        // otherwise take them for compressed ones.
        out->as_flags = section.header->sh_flags & ~ElfSectionFlagCompressed;
        out->as_addr = section.header->sh_addr;
        out->as_offset = section.header->sh_offset;
        // Asked for before the section is loaded, so only the claim is known. It agrees with the
        // buffer later, because Inflate accepts a stream only if it yields exactly that many
        // bytes.
        out->as_size = section.compressed ? section.claimedSize : section.bytes.size;
        out->as_link = section.header->sh_link;
        out->as_info = section.header->sh_info;
        out->as_addralign = section.header->sh_addralign;
        out->as_entrysize = section.header->sh_entsize;
        return DW_DLV_OK;
    }

    // No exception may cross libdwarf's C code.
    static int LoadSection(void* object, Dwarf_Unsigned index, Dwarf_Small** data, int* error)
    {
        try
        {
            return TryLoadSection(object, index, data, error);
        }
        catch (...)
        {
            *error = DW_DLE_ALLOC_FAIL;
            return DW_DLV_ERROR;
        }
    }

    // No entry means there is nothing to load: section 0, an index past the table, or an
    // uncompressed section without bytes. A compressed section that cannot be inflated is an error
    // instead. The data handed out stays owned by this side, and libdwarf must not free it.
    static int TryLoadSection(void* object, Dwarf_Unsigned index, Dwarf_Small** data, int* error)
    {
        CDwarfSections& self = Of(object);
        if (index == 0 || index >= self.m_sections.size())
            return DW_DLV_NO_ENTRY;
        CDwarfSections::Section& section = self.m_sections[index];
        if (!section.compressed)
        {
            if (section.bytes.empty())
                return DW_DLV_NO_ENTRY;
            // Most direct case: no copy is made, and the cast is there only because the interface
            // takes a pointer to non-const.
            if (section.relocations.empty())
            {
                *data = const_cast<Dwarf_Small*>(section.bytes.data);
                return DW_DLV_OK;
            }
            // Relocated in a copy: the file's bytes are not written.
            if (!section.loaded)
            {
                section.loaded = true;
                section.copy.assign(section.bytes.data, section.bytes.data + section.bytes.size);
                RelocateUnasked(self, index);
            }
            *data = section.copy.data();
            return DW_DLV_OK;
        }
        if (!section.loaded)
        {
            // Set before inflating, so a damaged section is tried once and its problem is listed
            // once, however often it is asked for.
            section.loaded = true;
            std::string problem = Inflate(section, self.m_inflatedSize);
            if (!problem.empty())
            {
                // Gives back what was inflated before the failure; partial bytes are not handed
                // out.
                section.inflated = std::vector<uint8_t>();
                self.m_problems.push_back(section.name + ": " + problem);
            }
            // After a failure this does nothing, as Relocate returns when there are no bytes.
            RelocateUnasked(self, index);
        }
        if (section.inflated.empty())
        {
            *error = DW_DLE_ZLIB_DATA_ERROR;
            return DW_DLV_ERROR;
        }
        *data = section.inflated.data();
        return DW_DLV_OK;
    }

    // Inflates a step at a time, so that what is allocated follows the
    // bytes the stream really yields, not the size its header claims.
    static std::string Inflate(CDwarfSections::Section& section, uint64_t& inflatedSize)
    {
        if (section.stream.data == nullptr)
            return section.headerProblem;
        // An empty buffer is what TryLoadSection takes for a failure, so a claim of 0 is refused
        // here with a reason of its own.
        if (section.claimedSize == 0)
            return "the compressed section claims 0 bytes";
        // Deflate yields at most about 1032 bytes for one byte of input; 1024 more are allowed as
        // slack. A stream of 100 bytes may claim up to 103200 + 1024 = 104224. The product is
        // taken in 64 bits so that it cannot wrap.
        if (section.claimedSize > CDwarfSections::MaxInflatedSize ||
            section.claimedSize > uint64_t(section.stream.size) * 1032 + 1024)
            return "the compressed section claims " + Hex(section.claimedSize) + " bytes, more than its " +
                   Hex(section.stream.size) + " bytes can hold";
        // The limit for all sections together. The subtraction cannot go below zero, since
        // inflatedSize grows only by sizes that passed this test.
        if (section.claimedSize > CDwarfSections::MaxInflatedSize - inflatedSize)
            return "the compressed section claims " + Hex(section.claimedSize) +
                   " bytes, and the sections inflated before it hold " + Hex(inflatedSize) + " of the " +
                   Hex(CDwarfSections::MaxInflatedSize) + " bytes they may take together";
        z_stream stream{};
        if (inflateInit(&stream) != Z_OK)
            return "zlib could not start";
        stream.next_in = const_cast<Bytef*>(section.stream.data);
        // The whole stream is given at once, so there is no refilling in the loop.
        stream.avail_in = section.stream.size;
        const size_t step = 1 << 20;
        int result = Z_OK;
        size_t done = 0;
        try
        {
            // A stream that is cut short ends the loop too: once input is used up and nothing more
            // can be written, inflate returns Z_BUF_ERROR rather than Z_OK.
            while (result == Z_OK)
            {
                // At most 1 MiB, or what is left up to one byte past the claim: for a claim of 100
                // the first room is 101. It is never 0, because the loop ends as soon as done
                // passes the claim.
                const size_t room = std::min<uint64_t>(step, section.claimedSize + 1 - done);
                // Doubling, but never past the claimed size and one byte
                // (the byte that tells a stream longer than it claims).
                if (done + room > section.inflated.capacity())
                    section.inflated.reserve(static_cast<size_t>(std::min<uint64_t>(
                        std::max<uint64_t>(2 * section.inflated.capacity(), done + room), section.claimedSize + 1)));
                // May move the buffer, so next_out has to be set again after it in each round.
                section.inflated.resize(done + room);
                stream.next_out = section.inflated.data() + done;
                stream.avail_out = static_cast<uInt>(room);
                result = inflate(&stream, Z_NO_FLUSH);
                // avail_out is now the part of the room left unwritten.
                done += room - stream.avail_out;
                if (done > section.claimedSize)
                    break;
                if (result == Z_BUF_ERROR && stream.avail_out != 0)
                    break; // the input ran out before the stream's end
            }
        }
        catch (const std::bad_alloc&)
        {
            // zlib's own state is not freed by the vector or the stream variable, so each way out
            // after inflateInit has to end it.
            inflateEnd(&stream);
            return "out of memory inflating " + Hex(section.claimedSize) + " bytes";
        }
        inflateEnd(&stream);
        // Tested first: the loop may have been left with Z_OK here, which the next test would call
        // damage.
        if (done > section.claimedSize)
            return "inflates to more than the " + Hex(section.claimedSize) + " bytes its header claims";
        if (result != Z_STREAM_END)
            return "the compressed stream is damaged after " + Hex(done) + " inflated bytes";
        if (done != section.claimedSize)
            return "inflates to " + Hex(done) + " bytes, not the " + Hex(section.claimedSize) +
                   " bytes its header claims";
        // Cuts off the unused room after the last byte, so that the size is the claimed one.
        section.inflated.resize(done);
        // Only sections that succeeded use up the shared limit.
        inflatedSize += done;
        return std::string();
    }

    // libdwarf calls this once a section it loaded has relocations. No
    // exception may cross its C code.
    static int RelocateSection(void* object, Dwarf_Unsigned index, Dwarf_Debug, int* error)
    {
        try
        {
            // Harmless for a section already relocated at load time, since Relocate then returns
            // at once; Load relies on this.
            Relocate(Of(object), index);
            return DW_DLV_OK;
        }
        catch (...)
        {
            *error = DW_DLE_ALLOC_FAIL;
            return DW_DLV_ERROR;
        }
    }

    // libdwarf asks to relocate a section only when a relocation section
    // follows it in the header table (it meets them in index order); when
    // all of them come before it, they are applied as it is loaded.
    static void RelocateUnasked(CDwarfSections& self, Dwarf_Unsigned index)
    {
        // For section 5, a relocation section at 3 is applied now, while one at 6 leaves the work
        // to RelocateSection. With both 3 and 6 all waits for that call, which applies the two
        // together, in table order.
        const std::vector<unsigned>& relocations = self.m_sections[index].relocations;
        if (!relocations.empty() &&
            std::none_of(relocations.begin(), relocations.end(), [&](unsigned source) { return source > index; }))
            Relocate(self, index);
    }

    // Walks the entries of each relocation section that applies, computes S and the addend, and
    // writes the result into the loaded bytes. An entry that cannot be applied is skipped and
    // counted, so that one bad entry does not lose the others. The section must have been loaded
    // first, or there are no bytes to work on.
    static void Relocate(CDwarfSections& self, Dwarf_Unsigned index)
    {
        if (index == 0 || index >= self.m_sections.size())
            return;
        CDwarfSections::Section& section = self.m_sections[index];
        if (section.relocated || section.relocations.empty())
            return;
        // Set before the first write: if an exception ends the work halfway, the entries already
        // applied are not applied again.
        section.relocated = true;
        std::vector<uint8_t>& bytes = section.compressed ? section.inflated : section.copy;
        if (bytes.empty())
            return;
        const CELF& elf = self.m_elf;
        const uint16_t machine = elf.GetHeader()->e_machine;
        // Counted by type, so thousands of entries of one unknown type give one problem line, in
        // the order of the type numbers.
        std::map<uint32_t, uint64_t> unknownTypes;
        uint64_t pastEnd = 0;
        uint64_t noSymbol = 0;
        bool stopped = false;
        for (unsigned source : section.relocations)
        {
            const CElfRelocationSection relocations(elf, source, nullptr);
            const uint32_t count = relocations.GetCount();
            for (uint32_t n = 0; n < count && !stopped; ++n)
            {
                // The budget is shared by all sections and not refilled. Relocation sections may
                // overlap in the file, so their counts alone would not bound the work.
                if (self.m_relocationBudget == 0)
                {
                    // The flag, not the break alone, keeps the loops over the remaining relocation
                    // sections from starting.
                    stopped = true;
                    break;
                }
                --self.m_relocationBudget;
                const ElfRelocation entry = relocations.Read(n);
                RelocationAction action;
                if (!FindRelocationAction(machine, entry.type, action))
                {
                    if (entry.type != 0) // R_*_NONE does nothing
                        ++unknownTypes[entry.type];
                    continue;
                }
                // The offset is compared first so that the subtraction cannot wrap. With 10 bytes
                // and width 4, offset 6 fits, and at 7 only 3 bytes remain.
                if (entry.offset > bytes.size() || action.width > bytes.size() - entry.offset)
                {
                    ++pastEnd;
                    continue;
                }
                uint32_t value = 0; // S
                // Symbol 0 means no symbol: S stays 0 and the addend alone counts.
                if (entry.symbol != 0)
                {
                    const ElfSymbolRef symbol = relocations.ReadSymbol(entry);
                    if (!symbol.found)
                    {
                        ++noSymbol;
                        continue;
                    }
                    value = symbol.entry.st_value;
                    const uint16_t shndx = symbol.entry.st_shndx;
                    // Reserved indexes, such as that of absolute symbols, name no section, so no
                    // address is added for them. The extended index is the exception: it says that
                    // the real index is kept elsewhere, and GetSectionIndex is asked for it.
                    const bool reserved = shndx >= ElfSectionIndexLowReserve && shndx != ElfSectionIndexExtended;
                    const ELFSECTIONHEADER* in =
                        reserved ? nullptr
                                 : elf.GetSectionHeader(
                                       relocations.GetSymbols().GetSectionIndex(symbol.index, symbol.entry));
                    // In a relocatable file a symbol's value counts from the start of its section,
                    // so the section's address, usually 0, is added.
                    if (in != nullptr)
                        value += in->sh_addr;
                }
                uint8_t* at = bytes.data() + entry.offset;
                CByteReader field(at, action.width);
                // Read before anything is written: the held value serves as the addend when the
                // entry has none, and as an operand of every operation but Set.
                const uint32_t held = action.width == 1   ? field.Read8()
                                      : action.width == 2 ? field.Read16()
                                                          : field.Read32();
                // Unsigned arithmetic wraps as the 32-bit field does, so negative addends work: -4
                // becomes 0xFFFFFFFC, and 0x100 plus that is 0xFC.
                value += entry.HasAddend() ? static_cast<uint32_t>(entry.addend) : held;
                switch (action.operation)
                {
                case RelocationOperation::Set:
                    break;
                case RelocationOperation::Add:
                    value = held + value;
                    break;
                case RelocationOperation::Sub:
                    // May wrap below zero; WriteLittle keeps the low bytes, which is the right
                    // result for the field's width.
                    value = held - value;
                    break;
                case RelocationOperation::Set6:
                    // The top 2 bits belong to something else, such as the opcode of a call frame
                    // instruction, and are kept: held 0xC5 and value 0x47 give 0xC0 | 0x07 = 0xC7.
                    value = (held & ~0x3Fu) | (value & 0x3F);
                    break;
                case RelocationOperation::Sub6:
                    // The subtraction may borrow from the top 2 bits, so it is masked before they
                    // are put back: held 0x45 less 3 gives 0x40 | 0x02 = 0x42.
                    value = (held & ~0x3Fu) | ((held - value) & 0x3F);
                    break;
                }
                WriteLittle(at, action.width, value);
            }
        }
        // Problems are written after all entries are done, one line a kind, each starting with the
        // section's name.
        const std::string where = section.name + ": ";
        for (const auto& type : unknownTypes)
        {
            // Null for a type without a known name; its number is shown then.
            const char* name = RelocationTypeName(machine, type.first);
            self.m_problems.push_back(where + Count(type.second, "relocation", "relocations") + " of type " +
                                      (name != nullptr ? name : std::to_string(type.first)) + " not applied");
        }
        if (pastEnd != 0)
            self.m_problems.push_back(where + Count(pastEnd, "relocation", "relocations") + " past its " +
                                      Hex(bytes.size()) + " bytes not applied");
        if (noSymbol != 0)
            self.m_problems.push_back(where + Count(noSymbol, "relocation names", "relocations name") +
                                      " a symbol its section's symbol table does not hold, not applied");
        if (stopped)
            self.m_problems.push_back(where +
                                      "relocations stopped: the relocation sections name more entries than "
                                      "the file's bytes hold");
    }

    // These three answers are fixed: the sections are served as those of a 32-bit little-endian
    // file, without a look at the ELF header.
    static Dwarf_Small GetByteOrder(void*) { return DW_END_little; }
    static Dwarf_Small GetLengthSize(void*) { return 4; }
    static Dwarf_Small GetPointerSize(void*) { return 4; }
    static Dwarf_Unsigned GetFileSize(void* object) { return Of(object).m_reportedSize; }
    static Dwarf_Unsigned GetSectionCount(void* object) { return Of(object).m_sections.size(); }
};

namespace {

// Filled by position, so the order must be that of libdwarf's struct. The interface keeps the
// address of this table, which lives as long as the program.
const Dwarf_Obj_Access_Methods_a AccessMethods = {
    DwarfSectionsAccess::GetSectionInfo, DwarfSectionsAccess::GetByteOrder,    DwarfSectionsAccess::GetLengthSize,
    DwarfSectionsAccess::GetPointerSize, DwarfSectionsAccess::GetFileSize,     DwarfSectionsAccess::GetSectionCount,
    DwarfSectionsAccess::LoadSection,    DwarfSectionsAccess::RelocateSection,
};

} // namespace

// Stores this in the interface, so the object has to stay at its address while libdwarf uses it.
// Nothing is inflated or relocated yet, and a bad compression header is only noted, to be told
// when the section is asked for.
CDwarfSections::CDwarfSections(const CELF& elf)
    : m_elf(elf)
    , m_interface(new Dwarf_Obj_Access_Interface_a_s{this, &AccessMethods})
{
    const unsigned count = elf.GetSectionCount();
    // Sized at once, because a relocation section may name a target that the loop has not reached
    // yet.
    m_sections.resize(count);
    m_reportedSize = elf.GetFileLength();
    // A program's or a library's relocation sections are the loader's: its
    // debug sections hold final values already.
    m_relocatable = elf.GetHeader()->e_type == FileRelocatable;
    // An entry takes at least ElfRelEntrySize bytes, so relocation sections that do not overlap
    // cannot run out of this budget.
    m_relocationBudget = elf.GetFileLength() / ElfRelEntrySize;
    // Section 0 is ELF's null section; its entry keeps the defaults, and its null header is what
    // GetSectionInfo tests.
    for (unsigned i = 1; i < count; ++i)
    {
        Section& section = m_sections[i];
        section.header = elf.GetSectionHeader(i);
        // sh_info names the section the entries apply to. A value of 0, the section itself or one
        // past the table is no target and is passed over.
        if (m_relocatable && IsRelocationSection(*section.header) && section.header->sh_info != 0 &&
            section.header->sh_info != i && section.header->sh_info < count)
            m_sections[section.header->sh_info].relocations.push_back(i);
        section.name = elf.GetSectionName(i);
        section.bytes = elf.GetSectionBytes(i);
        const bool zdebug = section.name.compare(0, 8, ".zdebug_") == 0;
        // ".zdebug_info" loses its second character and becomes ".debug_info", so a look-up by the
        // plain name finds it.
        if (zdebug)
        {
            // Shown as the plain section it holds.
            section.name = "." + section.name.substr(2);
            // Set even when the header turns out bad, so that the raw bytes are not handed out as
            // debug data and headerProblem is told instead.
            section.compressed = true;
            if (section.bytes.size >= ZdebugHeaderSize && memcmp(section.bytes.data, "ZLIB", 4) == 0)
            {
                // Big-endian whatever the byte order of the file.
                section.claimedSize = CByteReader(section.bytes).At(4).ReadBig64();
                section.stream = {section.bytes.data + ZdebugHeaderSize, section.bytes.size - ZdebugHeaderSize};
            }
            else
                section.headerProblem = "no \"ZLIB\" header";
        }
        else if ((section.header->sh_flags & ElfSectionFlagCompressed) != 0 &&
                 section.name.compare(0, 7, ".debug_") == 0)
        {
            // Reached for .debug_ names only; another section with the flag keeps its raw bytes
            // and is not inflated.
            section.compressed = true;
            // Elf32_Chdr: ch_type, ch_size, ch_addralign.
            CByteReader header(section.bytes);
            const uint32_t type = header.Read32();
            const uint32_t size = header.Read32();
            // The size is tested along with the type, and a header that is cut off is told before
            // an unknown method, since the type read from it would mean nothing.
            if (section.bytes.size >= ElfCompressionHeaderSize && type == ElfCompressZlib)
            {
                section.claimedSize = size;
                section.stream = {section.bytes.data + ElfCompressionHeaderSize,
                                  section.bytes.size - ElfCompressionHeaderSize};
            }
            else if (section.bytes.size < ElfCompressionHeaderSize)
                section.headerProblem = "the compression header is cut off";
            else
                section.headerProblem = "compressed with method " + std::to_string(type) + ", not zlib (1)";
        }
        // Raises the size reported for the file, so that an inflated section does not look larger
        // than the file it comes from. The cap matters because a .zdebug_ header can claim up to
        // 64 bits' worth, which could overflow the sum.
        if (section.compressed)
            m_reportedSize += std::min<uint64_t>(section.claimedSize, MaxInflatedSize);
    }
}

// Defined here, where Section is a complete type, as destroying m_sections needs.
CDwarfSections::~CDwarfSections() = default;

// True means that a section of that name exists, not that it could be loaded: bytes is then empty,
// and for a compressed section m_problems tells why. Of several sections with the name, the first
// one decides.
bool CDwarfSections::Load(const std::string& name, CByteRange& bytes)
{
    bytes = CByteRange();
    for (size_t index = 1; index < m_sections.size(); ++index)
    {
        if (m_sections[index].name != name)
            continue;
        Dwarf_Small* data = nullptr;
        int error = 0;
        // Relocated too, as libdwarf has it relocated after loading it.
        if (DwarfSectionsAccess::LoadSection(this, index, &data, &error) == DW_DLV_OK &&
            DwarfSectionsAccess::RelocateSection(this, index, nullptr, &error) == DW_DLV_OK)
        {
            const Section& section = m_sections[index];
            // Points into the file's bytes or into a buffer of the Section, so it must not be used
            // after this object is gone.
            bytes.data = data;
            // A relocated copy has the size of the original, so only inflating changes it.
            bytes.size = section.compressed ? static_cast<uint32_t>(section.inflated.size()) : section.bytes.size;
        }
        return true;
    }
    return false;
}

Dwarf_Obj_Access_Interface_a_s* CDwarfSections::GetInterface()
{
    // Still owned by this object; the caller must not delete it, and has to finish with libdwarf
    // before the object goes.
    return m_interface.get();
}
