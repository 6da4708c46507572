/*
 * Counts the words under the packed sections once, then finds the address at a given row without
 * unpacking the whole section. CRelrWords keeps running totals at block boundaries, one run of
 * words for each file offset modulo 4. CRelrSection locates its words in one of those runs and
 * reaches a row by a binary search of the totals and a short walk, remembering where the walk
 * stopped. CSymbolicAddresses works apart from both: it sorts the allocated sections by start and
 * names an address after a symbol or a section.
 */
#include "elf/Relr.h"

#include <algorithm>
#include <cstdio>

#include "elf/ByteReader.h"

namespace {

constexpr uint64_t MaxAddresses = 0xFFFFFFFEu;
// The addresses one bitmap word stands for: bits 1 to 31, one word each.
constexpr uint32_t BitmapSpan = 31 * ElfRelrEntrySize;

// The words of a run from word k on.
CByteReader RunWords(const CRelrWords::Run& run, uint64_t k)
{
    return CByteReader(run.data, uint64_t(run.words) * ElfRelrEntrySize).At(k * ElfRelrEntrySize);
}

unsigned BitCount(uint32_t bits)
{
    unsigned count = 0;
    for (; bits != 0; bits &= bits - 1)
        ++count;
    return count;
}

// The addresses a word stands for: an address word one, a bitmap its bits.
unsigned AddressCount(uint32_t word)
{
    // 0x1000 gives 1, 0x7 gives 2, and 0x1, a bitmap without bits, gives 0.
    return (word & 1) == 0 ? 1 : BitCount(word >> 1);
}

} // namespace

CRelrWords::CRelrWords(const CELF& elf)
{
    std::vector<unsigned> sections;
    for (unsigned i = 0; i < elf.GetSectionCount(); ++i)
        sections.push_back(i);
    Count(elf, sections);
}

CRelrWords::CRelrWords(const CELF& elf, unsigned section)
{
    Count(elf, {section});
}

// The first loop finds the byte range for each offset modulo 4, the second counts the words in it.
// Words between two sections are counted too; a section later subtracts whatever comes before it.
void CRelrWords::Count(const CELF& elf, const std::vector<unsigned>& sections)
{
    // The runs keep raw pointers into these bytes, which must stay in place as long as the runs
    // are read.
    m_file = elf.GetFileBytes(0, elf.GetFileLength()).data;
    uint64_t low[4] = {UINT64_MAX, UINT64_MAX, UINT64_MAX, UINT64_MAX};
    uint64_t high[4] = {};
    for (unsigned section : sections)
    {
        const ELFSECTIONHEADER* header = elf.GetSectionHeader(section);
        if (header == nullptr || header->sh_type != ElfSectionRelr)
            continue;
        const uint32_t words = elf.GetSectionFileSize(section) / ElfRelrEntrySize;
        if (words == 0)
            continue;
        const uint32_t offset = header->sh_offset;
        // Sections at 0x100 and 0x110 of 8 words each share run 0, from 0x100 to 0x130: 12 words,
        // the overlap counted once.
        low[offset % 4] = std::min<uint64_t>(low[offset % 4], offset);
        high[offset % 4] = std::max<uint64_t>(high[offset % 4], offset + uint64_t(words) * ElfRelrEntrySize);
    }
    for (unsigned r = 0; r < 4; ++r)
    {
        if (low[r] == UINT64_MAX)
            continue;
        Run& run = m_runs[r];
        m_firstOffset[r] = static_cast<uint32_t>(low[r]);
        run.data = m_file + low[r];
        run.words = static_cast<uint32_t>((high[r] - low[r]) / ElfRelrEntrySize);
        const size_t blocks = run.words / BlockWords + 1;
        run.before.reserve(blocks);
        run.lastAddress.reserve(blocks);
        uint64_t count = 0;
        uint32_t last = NoWord;
        CByteReader words = RunWords(run, 0);
        for (uint32_t k = 0; k < run.words; ++k)
        {
            if (k % BlockWords == 0)
            {
                // Stored before word k is added, so an entry describes earlier words only; entry 0
                // is 0 and NoWord.
                run.before.push_back(count);
                run.lastAddress.push_back(last);
            }
            const uint32_t word = words.Read32();
            count += AddressCount(word);
            if ((word & 1) == 0)
                last = k;
        }
    }
}

const CRelrWords::Run* CRelrWords::Find(uint32_t offset, uint32_t& first) const
{
    const Run& run = m_runs[offset % 4];
    if (run.data == nullptr || offset < m_firstOffset[offset % 4])
        return nullptr;
    first = (offset - m_firstOffset[offset % 4]) / ElfRelrEntrySize;
    return first < run.words ? &run : nullptr;
}

CRelrSection::CRelrSection(const CELF& elf, unsigned section)
    : CRelrSection(std::make_shared<CRelrWords>(elf, section), elf, section)
{
}

// Each early return leaves m_count at 0 and m_run null, so a public reader must test its index
// against m_count before it touches the run.
CRelrSection::CRelrSection(std::shared_ptr<const CRelrWords> words, const CELF& elf, unsigned section)
    : m_section(section)
    , m_type(RelativeRelocationType(elf.GetHeader()->e_machine))
{
    const ELFSECTIONHEADER* header = elf.GetSectionHeader(section);
    if (header == nullptr || header->sh_type != ElfSectionRelr)
        return;
    const uint32_t count = elf.GetSectionFileSize(section) / ElfRelrEntrySize;
    uint32_t first = 0;
    const CRelrWords::Run* run = count == 0 ? nullptr : words->Find(header->sh_offset, first);
    if (run == nullptr || count > run->words - first)
        return;
    // m_run points into the object m_words owns, so m_words must be held for as long as m_run is
    // used.
    m_words = std::move(words);
    m_run = run;
    m_first = first;
    m_wordCount = count;
    m_before = CountBefore(first);
    // A bitmap before any address word counts from address 0, as readelf's.
    m_count = static_cast<uint32_t>(std::min(CountBefore(first + count) - m_before, MaxAddresses));
}

uint32_t CRelrSection::Word(uint32_t index) const
{
    return RunWords(*m_run, uint64_t(m_first) + index).Read32();
}

uint64_t CRelrSection::CountBefore(uint32_t word) const
{
    // A run of 128 words has entries for blocks 0 and 1 only: for the total before word 128 the
    // walk starts at block 1 and adds its 64 words.
    const size_t block = std::min<size_t>(word / CRelrWords::BlockWords, m_run->before.size() - 1);
    uint64_t count = m_run->before[block];
    CByteReader words = RunWords(*m_run, block * CRelrWords::BlockWords);
    for (uint64_t k = block * CRelrWords::BlockWords; k < word; ++k)
        count += AddressCount(words.Read32());
    return count;
}

// The word sought lies less than one block past the result, because the next boundary's total
// already exceeds the target. Blocks without addresses have equal totals, and the search takes the
// last of them. The section must have at least one word, which an index below m_count ensures.
CRelrSection::Position CRelrSection::Seek(uint32_t index) const
{
    const uint64_t target = m_before + index;
    const std::vector<uint64_t>& before = m_run->before;
    const size_t firstBlock = m_first / CRelrWords::BlockWords;
    const size_t lastBlock = (size_t(m_first) + m_wordCount - 1) / CRelrWords::BlockWords;
    // The last block boundary whose addresses before it do not pass index.
    const size_t block =
        static_cast<size_t>(std::upper_bound(before.begin() + firstBlock, before.begin() + lastBlock + 1, target) -
                            before.begin()) -
        1;
    const uint32_t boundary = static_cast<uint32_t>(block * CRelrWords::BlockWords);
    if (block < firstBlock || boundary <= m_first)
        return {0, 0, 0};
    Position position;
    position.word = boundary - m_first;
    position.before = before[block] - m_before;
    // As the walk from the section's start would leave it: after the last
    // address word, or from 0, one span for each bitmap since.
    const uint32_t last = m_run->lastAddress[block];
    // An address word before the section's start must not set its base. One inside it does: with
    // 0x1000 at run word 60 and the boundary at 64, three bitmaps lie between, so the base is
    // 0x1004 + 3 * 124 = 0x1178.
    if (last == CRelrWords::NoWord || last < m_first)
        position.base = BitmapSpan * (boundary - m_first);
    else
        position.base = RunWords(*m_run, last).Read32() + ElfRelrEntrySize + BitmapSpan * (boundary - last - 1);
    return position;
}

uint32_t CRelrSection::GetAddress(uint32_t index) const
{
    if (index >= m_count)
        return 0;
    // From the last word found when the row is at or after it, as a copy or
    // a paint asks; else, or when that is more than two blocks away, from
    // the index.
    Position from = index >= m_last.before ? m_last : Seek(index);
    // The first try may start from m_last and gives up after 128 words; the second starts from
    // Seek, which lands close enough to reach the word.
    for (int attempt = 0; attempt < 2; ++attempt, from = Seek(index))
    {
        Position at = from;
        for (uint32_t steps = 0; at.word < m_wordCount && steps < 2 * CRelrWords::BlockWords; ++steps)
        {
            const uint32_t word = Word(at.word);
            const unsigned count = AddressCount(word);
            // at.before never passes index, so the difference cannot wrap; a bitmap without bits
            // has count 0 and is stepped over.
            if (index - at.before < count)
            {
                // Keeps the start of the word, not the row, so the next row of the same bitmap is
                // found at once. This writes to the object in a const method: threads sharing one
                // need a lock.
                m_last = at;
                if ((word & 1) == 0)
                    return word;
                // The (index - before)th set bit of bits 1 to 31.
                uint32_t left = static_cast<uint32_t>(index - at.before);
                uint32_t address = at.base;
                // With base 0x1004 and word 0x2B the bits are 0b10101, for 0x1004, 0x100C and
                // 0x1014. left drops on set bits only, so left = 1 gives 0x100C.
                for (uint32_t bits = word >> 1; bits != 0; bits >>= 1, address += ElfRelrEntrySize)
                {
                    if ((bits & 1) != 0 && left-- == 0)
                        return address;
                }
                return 0;
            }
            at.before += count;
            // The base moves on even past an empty bitmap: after 0x1000 it is 0x1004, and one
            // bitmap later 0x1080.
            at.base = (word & 1) == 0 ? word + ElfRelrEntrySize : at.base + BitmapSpan;
            ++at.word;
        }
    }
    return 0;
}

ElfRelocation CRelrSection::Read(uint32_t index) const
{
    ElfRelocation relocation;
    relocation.kind = ElfRelocationKind::Relr;
    // Past the end the record keeps its default offset and type, with just the kind set.
    if (index < m_count)
    {
        relocation.offset = GetAddress(index);
        relocation.type = m_type;
    }
    return relocation;
}

uint32_t RelativeRelocationType(uint16_t machine)
{
    switch (machine)
    {
    case ElfMachine386:
    case ElfMachineX8664:
        return 8; // R_386_RELATIVE, R_X86_64_RELATIVE
    case ElfMachineArm:
        return 23; // R_ARM_RELATIVE
    case ElfMachineMips:
    case ElfMachineRiscV:
    case ElfMachineLoongArch:
        return 3; // R_MIPS_REL32, R_RISCV_RELATIVE, R_LARCH_RELATIVE
    case ElfMachineXtensa:
        return 5; // R_XTENSA_RELATIVE
    case ElfMachineSparc:
    case ElfMachinePowerPc:
        return 22; // R_SPARC_RELATIVE, R_PPC_RELATIVE
    default:
        return 0;
    }
}

const char* CSymbolicAddresses::NamingTableName(const CELF& elf)
{
    return CSymbolTable(elf).GetCount() != 0 ? CSymbolTable::SymbolTableName : CSymbolTable::DynamicSymbolTableName;
}

CSymbolicAddresses::CSymbolicAddresses(const CELF& elf)
    : m_elf(elf)
    , m_ownTable(new CSymbolTable(elf, NamingTableName(elf)))
{
    CUnwatchedSteps steps;
    m_ownIndex.reset(new CSymbolIndex(*m_ownTable, elf.GetHeader()->e_machine, steps));
    m_symbols = m_ownIndex.get();
    ListSections();
}

CSymbolicAddresses::CSymbolicAddresses(const CELF& elf, const CSymbolIndex& symbols)
    : m_elf(elf)
    , m_symbols(&symbols)
{
    ListSections();
}

void CSymbolicAddresses::ListSections()
{
    for (unsigned i = 1; i < m_elf.GetSectionCount(); ++i)
    {
        const ELFSECTIONHEADER* section = m_elf.GetSectionHeader(i);
        // .tbss takes no addresses: the sections after it lie over it.
        const bool tbss = section->sh_type == ElfSectionNoBits && (section->sh_flags & ElfSectionFlagTls) != 0;
        if ((section->sh_flags & ElfSectionFlagAlloc) != 0 && section->sh_size > 0 && !tbss)
            m_sections.push_back({section->sh_addr, section->sh_size, i});
    }
    std::stable_sort(m_sections.begin(), m_sections.end(),
                     [](const Section& a, const Section& b) { return a.start < b.start; });
}

bool CSymbolicAddresses::FindSection(uint32_t address, unsigned& index) const
{
    auto after = std::upper_bound(m_sections.begin(), m_sections.end(), address,
                                  [](uint32_t value, const Section& section) { return value < section.start; });
    bool found = false;
    // Sections seldom overlap; a few before the last that starts at or
    // below the address are looked at for one that reaches it.
    for (unsigned step = 0; after != m_sections.begin() && step < 16; ++step)
    {
        --after;
        // start is at or below address here, so the difference cannot wrap. The end is exclusive:
        // 0x1000 of size 0x100 does not hold 0x1100. Going on after a hit lets the lowest index
        // win.
        if (address - after->start < after->size && (!found || after->index < index))
        {
            index = after->index;
            found = true;
        }
    }
    return found;
}

CSymbolicAddresses::~CSymbolicAddresses() = default;

std::string CSymbolicAddresses::Name(uint32_t address) const
{
    unsigned section = 0;
    if (!FindSection(address, section))
        return std::string();
    uint32_t index = 0;
    const CSymbolTable& table = m_symbols->GetTable();
    std::string name;
    uint32_t value = 0;
    ELFSYMBOL symbol = {};
    // Without a holding symbol the type becomes that of a section, which makes named false before
    // index and symbol are used.
    const uint8_t type = m_symbols->FindHolding(address, index)
                             ? ElfSymbolType((symbol = table.GetSymbol(index)).st_info)
                             : ElfSymbolTypeSection;
    const bool named = (type == ElfSymbolTypeNone || type == ElfSymbolTypeObject || type == ElfSymbolTypeFunction) &&
                       table.GetSectionIndex(index, symbol) == section &&
                       !GetSymbolSpan(table, symbol, m_elf.GetHeader()->e_machine == ElfMachineArm).marker;
    if (named)
        name = table.GetName(index);
    // The span's start serves as the base, not st_value: an ARM function with value 0x8001 starts
    // at 0x8000, so address 0x8000 prints without an offset.
    if (named && !name.empty())
        value = GetSymbolSpan(table, symbol, m_elf.GetHeader()->e_machine == ElfMachineArm).start;
    else
    {
        name = m_elf.GetSectionName(section);
        value = m_elf.GetSectionHeader(section)->sh_addr;
    }
    if (address != value)
    {
        char offset[16];
        std::snprintf(offset, sizeof offset, " + 0x%x", address - value);
        name += offset;
    }
    return name;
}
