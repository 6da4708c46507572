/*
 * Pairs the sections, function and object symbols and memory regions of two ELF files and keeps
 * each pairing as a row of indexes. The constructor builds the memory maps, copies one symbol
 * table per file and then runs the three comparisons, which do not depend on each other. Symbols
 * take the longest path: a CSide per file hashes and sorts them, CompareSymbols walks both key
 * lists a hash at a time, and PairGroup settles each hash group by name, type and source file. The
 * getters at the end read names, sizes and headers back through the stored indexes, so a row means
 * nothing without the comparison that made it.
 */
#include "elf/BuildComparison.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "elf/Elf.h"

namespace {

// Each compared symbol of a file as a sort key: the hash of its name and
// type, then its index, so that one sort brings each name's symbols
// together in table order.
#pragma pack(push, 1)
struct SymbolKey
{
    // Packing makes a key 12 bytes where alignment would make it 16, which counts with one key per
    // compared symbol.
    uint64_t hash;
    uint32_t index;
};
#pragma pack(pop)

// Indexes differ within a file, so no two keys tie and std::sort, which is not stable, still gives
// one fixed order.
bool operator<(const SymbolKey& a, const SymbolKey& b)
{
    return a.hash != b.hash ? a.hash < b.hash : a.index < b.index;
}

// st_info holds the type in its low four bits and the binding in its high four: 0x12 is type 2,
// binding 1.
uint8_t TypeOf(const ELFSYMBOL& symbol)
{
    return symbol.st_info & 0xF;
}
uint8_t BindOf(const ELFSYMBOL& symbol)
{
    return symbol.st_info >> 4;
}

// The type is mixed in as one last byte, so a function and an object of the same name normally
// land in different groups. Equal hashes prove nothing by themselves; PairGroup compares the
// bytes.
uint64_t HashName(CByteRange name, uint8_t type)
{
    uint64_t hash = 0xcbf29ce484222325ull; // FNV-1a
    for (uint32_t i = 0; i < name.size; ++i)
        hash = (hash ^ name.data[i]) * 0x100000001b3ull;
    return (hash ^ type) * 0x100000001b3ull;
}

// The size is tested first so that memcmp is not handed the pointer of an empty range, which may
// be null.
bool SameBytes(CByteRange a, CByteRange b)
{
    return a.size == b.size && (a.size == 0 || std::memcmp(a.data, b.data, a.size) == 0);
}

// Orders bytewise, and on a shared prefix puts the shorter first: "ab" comes before "abc", and an
// empty range before everything else.
int CompareBytes(CByteRange a, CByteRange b)
{
    const uint32_t common = std::min(a.size, b.size);
    const int order = common == 0 ? 0 : std::memcmp(a.data, b.data, common);
    if (order != 0)
        return order;
    return a.size < b.size ? -1 : a.size > b.size ? 1 : 0;
}

// One file's side of the symbol comparison.
class CSide
{
public:
    // One pass in table order fills both lists, which leaves m_files ascending without a sort;
    // FileOf's binary search relies on that.
    explicit CSide(const CSymbolTable& table)
        : m_table(table)
    {
        const unsigned count = table.GetCount();
        ELFSYMBOL symbol;
        for (unsigned i = 0; i < count; ++i)
        {
            // The first symbol that cannot be read ends the pass, so what follows it enters
            // neither list.
            if (!table.ReadSymbol(i, symbol))
                break;
            if (TypeOf(symbol) == ElfSymbolTypeFile)
                m_files.push_back(i);
            else if (CBuildComparison::IsCompared(symbol))
                m_keys.push_back({HashName(table.GetNameBytes(symbol), TypeOf(symbol)), i});
        }
        std::sort(m_keys.begin(), m_keys.end());
    }

    const std::vector<SymbolKey>& Keys() const { return m_keys; }

    ELFSYMBOL Symbol(uint32_t index) const { return m_table.GetSymbol(index); }
    CByteRange Name(uint32_t index) const { return m_table.GetNameBytes(Symbol(index)); }

    // The name of the STT_FILE symbol a local symbol follows; empty for
    // other symbols and for a local before every STT_FILE.
    CByteRange FileOf(uint32_t index) const
    {
        if (BindOf(Symbol(index)) != ElfSymbolBindLocal)
            return {};
        // Finds the first STT_FILE index not below this one; the entry before it is the nearest
        // preceding file. With files at 1 and 10, symbol 5 belongs to 1 and symbol 12 to 10, while
        // symbol 0 has none.
        auto next = std::lower_bound(m_files.begin(), m_files.end(), index);
        if (next == m_files.begin())
            return {};
        return m_table.GetNameBytes(Symbol(*(next - 1)));
    }

    // Swapping with an empty vector gives the memory back, which clear() would not do. Afterwards
    // Symbol and Name still work, but FileOf finds no file for anything.
    void Release()
    {
        std::vector<SymbolKey>().swap(m_keys);
        std::vector<uint32_t>().swap(m_files);
    }

private:
    // Held by reference, so the table must outlive the side.
    const CSymbolTable& m_table;
    std::vector<SymbolKey> m_keys;
    std::vector<uint32_t> m_files; // indexes of STT_FILE symbols, ascending
};

// A symbol of a group with the texts it is paired by.
struct Member
{
    uint32_t index;
    CByteRange name;
    uint8_t type;
    CByteRange file;
    // Set once the walk by file has given this symbol a row, so that the pass over the leftovers
    // does not give it a second one.
    bool paired = false;
};

// Pairs the symbols of one hash group: by name and type, then among those
// that share both by file, then in table order.
void PairGroup(const CSide& oldSide, const SymbolKey* oldKeys, size_t oldCount, const CSide& newSide,
               const SymbolKey* newKeys, size_t newCount, std::vector<SymbolChange>& rows)
{
    // The usual group has one symbol each side and needs no lists or sorting. Should two different
    // names share a hash, the test fails and the general walk below reports one removed and one
    // added.
    if (oldCount == 1 && newCount == 1)
    {
        const uint32_t o = oldKeys[0].index, n = newKeys[0].index;
        if (SameBytes(oldSide.Name(o), newSide.Name(n)) && TypeOf(oldSide.Symbol(o)) == TypeOf(newSide.Symbol(n)))
        {
            rows.push_back({o, n, SymbolMatch::ByName});
            return;
        }
    }

    auto members = [](const CSide& side, const SymbolKey* keys, size_t count) {
        std::vector<Member> list;
        list.reserve(count);
        for (size_t i = 0; i < count; ++i)
        {
            const uint32_t index = keys[i].index;
            list.push_back({index, side.Name(index), TypeOf(side.Symbol(index)), side.FileOf(index)});
        }
        // By name and type, then file, then table order: equal runs pair up.
        std::sort(list.begin(), list.end(), [](const Member& a, const Member& b) {
            // The walk below needs this order: name and type must rank first, exactly as in
            // nameLess, and file next, for the inner walk to find its runs contiguous.
            if (int order = CompareBytes(a.name, b.name))
                return order < 0;
            if (a.type != b.type)
                return a.type < b.type;
            if (int order = CompareBytes(a.file, b.file))
                return order < 0;
            return a.index < b.index;
        });
        return list;
    };
    std::vector<Member> olds = members(oldSide, oldKeys, oldCount);
    std::vector<Member> news = members(newSide, newKeys, newCount);

    auto sameName = [](const Member& a, const Member& b) { return a.type == b.type && SameBytes(a.name, b.name); };
    auto nameLess = [](const Member& a, const Member& b) {
        int order = CompareBytes(a.name, b.name);
        return order != 0 ? order < 0 : a.type < b.type;
    };

    // Walk both lists a name at a time.
    size_t i = 0, j = 0;
    // A merge of two sorted lists: the smaller head exists in one file only and gets a row alone,
    // while equal heads are handled as whole runs. Each turn advances at least one side.
    while (i < olds.size() || j < news.size())
    {
        if (j == news.size() || (i < olds.size() && nameLess(olds[i], news[j])))
        {
            rows.push_back({olds[i++].index, NotInFile, SymbolMatch::None});
            continue;
        }
        if (i == olds.size() || nameLess(news[j], olds[i]))
        {
            rows.push_back({NotInFile, news[j++].index, SymbolMatch::None});
            continue;
        }
        // Neither head is less than the other, so both have the same name and type and each run
        // holds at least one symbol.
        size_t oldEnd = i, newEnd = j;
        while (oldEnd < olds.size() && sameName(olds[oldEnd], olds[i]))
            ++oldEnd;
        while (newEnd < news.size() && sameName(news[newEnd], news[j]))
            ++newEnd;
        // A name that is single on both sides pairs whatever its file, so a static function moved
        // to another source file is still matched.
        if (oldEnd - i == 1 && newEnd - j == 1)
        {
            rows.push_back({olds[i].index, news[j].index, SymbolMatch::ByName});
        }
        else
        {
            // Several share the name: those of one file each side pair by
            // file, the rest of each file in order.
            size_t a = i, b = j;
            while (a < oldEnd && b < newEnd)
            {
                // A file found on one side only is stepped over here; its symbols stay unpaired
                // and go to the leftovers below. Symbols without a file have an empty name and so
                // come first.
                const int order = CompareBytes(olds[a].file, news[b].file);
                if (order < 0)
                {
                    ++a;
                    continue;
                }
                if (order > 0)
                {
                    ++b;
                    continue;
                }
                size_t aEnd = a, bEnd = b;
                while (aEnd < oldEnd && SameBytes(olds[aEnd].file, olds[a].file))
                    ++aEnd;
                while (bEnd < newEnd && SameBytes(news[bEnd].file, news[b].file))
                    ++bEnd;
                // One each side: by its file, or by name alone for the one
                // symbol of the name that no file holds (a global).
                const bool unique = aEnd - a == 1 && bEnd - b == 1;
                // One "init" under a.c in each build gives ByFile; two in the old against one in
                // the new give InOrder, since the choice between them rests on position alone.
                const SymbolMatch match = !unique                ? SymbolMatch::InOrder
                                          : olds[a].file.empty() ? SymbolMatch::ByName
                                                                 : SymbolMatch::ByFile;
                // Pairs up to the length of the shorter run. With three against two, two rows are
                // made and the third stays unpaired, to be tried again among the leftovers.
                for (; a < aEnd && b < bEnd; ++a, ++b)
                {
                    rows.push_back({olds[a].index, news[b].index, match});
                    olds[a].paired = news[b].paired = true;
                }
                a = aEnd;
                b = bEnd;
            }
            // What no file paired: in table order.
            std::vector<uint32_t> restOld, restNew;
            for (size_t k = i; k < oldEnd; ++k)
                if (!olds[k].paired)
                    restOld.push_back(olds[k].index);
            for (size_t k = j; k < newEnd; ++k)
                if (!news[k].paired)
                    restNew.push_back(news[k].index);
            // The leftovers were collected by file and then index, so they need sorting again to
            // stand in table order across files.
            std::sort(restOld.begin(), restOld.end());
            std::sort(restNew.begin(), restNew.end());
            size_t k = 0;
            // Three old leftovers against two new ones give two InOrder rows and one removed; at
            // most one of the two loops that follow adds anything.
            for (; k < restOld.size() && k < restNew.size(); ++k)
                rows.push_back({restOld[k], restNew[k], SymbolMatch::InOrder});
            for (size_t r = k; r < restOld.size(); ++r)
                rows.push_back({restOld[r], NotInFile, SymbolMatch::None});
            for (size_t r = k; r < restNew.size(); ++r)
                rows.push_back({NotInFile, restNew[r], SymbolMatch::None});
        }
        i = oldEnd;
        j = newEnd;
    }
}

// Returns a reference to one of its arguments. The constructor passes temporaries, so the result
// has to be copied within the same expression, as the member initializers do.
const CSymbolTable& ChooseTable(const CSymbolTable& symtab, const CSymbolTable& dynsym)
{
    return symtab.GetCount() != 0 ? symtab : dynsym;
}

} // namespace

const wchar_t* ChangeStatusName(ChangeStatus status)
{
    switch (status)
    {
    case ChangeStatus::Added:
        return L"Added";
    case ChangeStatus::Removed:
        return L"Removed";
    case ChangeStatus::Grown:
        return L"Grown";
    case ChangeStatus::Shrunk:
        return L"Shrunk";
    case ChangeStatus::Same:
        return L"Same";
    }
    return L"";
}

// Presence is decided before size: a new symbol of size 0 has 0 on both sides and would otherwise
// count as Same.
ChangeStatus StatusOfChange(bool inOld, uint64_t oldSize, bool inNew, uint64_t newSize)
{
    if (!inOld)
        return ChangeStatus::Added;
    if (!inNew)
        return ChangeStatus::Removed;
    if (newSize > oldSize)
        return ChangeStatus::Grown;
    if (newSize < oldSize)
        return ChangeStatus::Shrunk;
    return ChangeStatus::Same;
}

// Only the type is looked at, so undefined functions and objects, such as imports, are compared
// too.
bool CBuildComparison::IsCompared(const ELFSYMBOL& symbol)
{
    const uint8_t type = TypeOf(symbol);
    return type == ElfSymbolTypeFunction || type == ElfSymbolTypeObject;
}

CBuildComparison::CBuildComparison(const CELF& oldFile, const CELF& newFile)
    : m_old(&oldFile)
    , m_new(&newFile)
    , m_oldMap(oldFile)
    , m_newMap(newFile)
    , m_oldSymbols(ChooseTable(CSymbolTable(oldFile), CSymbolTable(oldFile, CSymbolTable::DynamicSymbolTableName)))
    , m_newSymbols(ChooseTable(CSymbolTable(newFile), CSymbolTable(newFile, CSymbolTable::DynamicSymbolTableName)))
{
    CompareSections();
    CompareSymbols();
    CompareRegions();
}

void CBuildComparison::CompareSections()
{
    // The old file's sections by name, each name's in header order.
    std::unordered_map<std::string, std::vector<uint32_t>> oldByName;
    const unsigned oldCount = m_old->GetSectionCount();
    // Section 0 is the reserved null entry of an ELF file, so both files are counted from 1.
    for (unsigned i = 1; i < oldCount; ++i)
        oldByName[m_old->GetSectionName(i)].push_back(i);
    // How many old sections of each name already have a partner, which is also the position of the
    // next one to give out.
    std::unordered_map<std::string, size_t> taken;
    std::vector<bool> oldPaired(oldCount, false);

    const unsigned newCount = m_new->GetSectionCount();
    for (unsigned i = 1; i < newCount; ++i)
    {
        SectionChange change;
        change.newIndex = i;
        change.newSize = m_new->GetSectionHeader(i)->sh_size;
        const std::string name = m_new->GetSectionName(i);
        auto found = oldByName.find(name);
        if (found != oldByName.end())
        {
            size_t& next = taken[name];
            // With old ".data" at 2 and 5 and three in the new file, the first two pair with 2 and
            // 5 and the third finds none left and becomes Added.
            if (next < found->second.size())
            {
                change.oldIndex = found->second[next++];
                change.oldSize = m_old->GetSectionHeader(change.oldIndex)->sh_size;
                oldPaired[change.oldIndex] = true;
            }
        }
        change.status = StatusOfChange(change.InOld(), change.oldSize, true, change.newSize);
        m_sections.push_back(change);
    }
    // Old sections that no new one claimed follow in header order, after all the rows of the new
    // file.
    for (unsigned i = 1; i < oldCount; ++i)
    {
        if (oldPaired[i])
            continue;
        SectionChange change;
        change.oldIndex = i;
        change.oldSize = m_old->GetSectionHeader(i)->sh_size;
        change.status = ChangeStatus::Removed;
        m_sections.push_back(change);
    }
}

void CBuildComparison::CompareSymbols()
{
    CSide oldSide(m_oldSymbols), newSide(m_newSymbols);
    const std::vector<SymbolKey>& oldKeys = oldSide.Keys();
    const std::vector<SymbolKey>& newKeys = newSide.Keys();
    // Every key ends up in exactly one row, so the larger count is the least the result can hold;
    // unpaired symbols can take it up to the sum of both.
    m_symbols.reserve(std::max(oldKeys.size(), newKeys.size()));

    size_t i = 0, j = 0;
    while (i < oldKeys.size() || j < newKeys.size())
    {
        // Packed keys: their fields are read by value, never bound by reference.
        const uint64_t oldHash = i < oldKeys.size() ? uint64_t(oldKeys[i].hash) : ~0ull;
        const uint64_t newHash = j < newKeys.size() ? uint64_t(newKeys[j].hash) : ~0ull;
        // Takes the smaller hash of the two heads, or the only one left when a side has run out.
        const uint64_t hash = i == oldKeys.size()   ? newHash
                              : j == newKeys.size() ? oldHash
                                                    : std::min(oldHash, newHash);
        // One of the runs may be empty, and PairGroup then reports the whole other run as added or
        // removed. The other run holds at least the head the hash came from, so the loop moves on.
        size_t oldEnd = i, newEnd = j;
        while (oldEnd < oldKeys.size() && oldKeys[oldEnd].hash == hash)
            ++oldEnd;
        while (newEnd < newKeys.size() && newKeys[newEnd].hash == hash)
            ++newEnd;
        PairGroup(oldSide, oldKeys.data() + i, oldEnd - i, newSide, newKeys.data() + j, newEnd - j, m_symbols);
        i = oldEnd;
        j = newEnd;
    }
    // The keys are done with once all groups are paired, and are freed before the rows are sorted
    // and trimmed. The references to them above now see empty lists.
    oldSide.Release();
    newSide.Release();

    // The new file's rows in its table order, then the removed in the old's.
    std::sort(m_symbols.begin(), m_symbols.end(), [](const SymbolChange& a, const SymbolChange& b) {
        // Rows (old 3, new 7), (old 5, none) and (old 2, new 4) come out with new 4, new 7, then
        // old 5. An index occurs in one row only, so there are no ties.
        if (a.InNew() != b.InNew())
            return a.InNew();
        return a.InNew() ? a.newIndex < b.newIndex : a.oldIndex < b.oldIndex;
    });
    m_symbols.shrink_to_fit();
}

void CBuildComparison::CompareRegions()
{
    // Both maps list regions by address; a region pairs with the first of
    // the other file's that overlaps it.
    const std::vector<MemoryRegion>& olds = m_oldMap.GetRegions();
    const std::vector<MemoryRegion>& news = m_newMap.GetRegions();
    size_t i = 0, j = 0;
    // A side passed as NotInFile keeps its totals at 0.
    auto add = [this, &olds, &news](uint32_t o, uint32_t n) {
        RegionChange change;
        change.oldRegion = o;
        change.newRegion = n;
        if (o != NotInFile)
        {
            change.oldLoaded = olds[o].loaded;
            change.oldRuns = olds[o].runs;
        }
        if (n != NotInFile)
        {
            change.newLoaded = news[n].loaded;
            change.newRuns = news[n].runs;
        }
        m_regions.push_back(change);
    };
    while (i < olds.size() || j < news.size())
    {
        // An end counts as exclusive: a region ending at 0x2000 does not overlap one that starts
        // there.
        if (j == news.size() || (i < olds.size() && olds[i].end <= news[j].start))
        {
            add(uint32_t(i++), NotInFile);
        }
        else if (i == olds.size() || news[j].end <= olds[i].start)
        {
            add(NotInFile, uint32_t(j++));
        }
        else
        {
            // Both sides advance, so a region is used once. An old region 0x0 to 0x4000 against
            // new ones 0x0 to 0x1000 and 0x2000 to 0x3000 pairs with the first, and the second
            // gets a row of its own.
            add(uint32_t(i++), uint32_t(j++));
        }
    }
}

// Like the getters below that fall back to the old file, this expects a row with at least one side
// present, as all rows made here have.
std::string CBuildComparison::GetSectionName(const SectionChange& change) const
{
    return change.InNew() ? m_new->GetSectionName(change.newIndex) : m_old->GetSectionName(change.oldIndex);
}

const ELFSECTIONHEADER* CBuildComparison::GetSectionHeader(const SectionChange& change) const
{
    return change.InNew() ? m_new->GetSectionHeader(change.newIndex) : m_old->GetSectionHeader(change.oldIndex);
}

ELFSYMBOL CBuildComparison::GetSymbol(const SymbolChange& change) const
{
    return change.InNew() ? m_newSymbols.GetSymbol(change.newIndex) : m_oldSymbols.GetSymbol(change.oldIndex);
}

CByteRange CBuildComparison::GetSymbolName(const SymbolChange& change) const
{
    // The name must come from the table the entry was read from, since a symbol holds only an
    // offset into its own file's string table.
    return (change.InNew() ? m_newSymbols : m_oldSymbols).GetNameBytes(GetSymbol(change));
}

std::string CBuildComparison::GetSymbolSectionName(const SymbolChange& change) const
{
    const ELFSYMBOL symbol = GetSymbol(change);
    // Indexes from the reserved range up, such as those for absolute and common symbols, are
    // markers and not positions in the section header table.
    if (symbol.st_shndx == ElfSectionIndexUndefined || symbol.st_shndx >= ElfSectionIndexLowReserve)
        return {};
    return (change.InNew() ? m_new : m_old)->GetSectionName(symbol.st_shndx);
}

uint32_t CBuildComparison::GetOldSize(const SymbolChange& change) const
{
    // Goes by the old index directly, because GetSymbol would return the new file's entry for a
    // symbol both files have.
    return change.InOld() ? m_oldSymbols.GetSymbol(change.oldIndex).st_size : 0;
}

uint32_t CBuildComparison::GetNewSize(const SymbolChange& change) const
{
    return change.InNew() ? m_newSymbols.GetSymbol(change.newIndex).st_size : 0;
}

// Worked out on each call, as a row stores no sizes: 40 bytes in the old file and 52 in the new
// give Grown.
ChangeStatus CBuildComparison::GetStatus(const SymbolChange& change) const
{
    return StatusOfChange(change.InOld(), GetOldSize(change), change.InNew(), GetNewSize(change));
}
