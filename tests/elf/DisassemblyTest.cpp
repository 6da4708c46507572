// CDisassembly against llvm-objdump -d on the disassembly fixtures.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <set>

#include "elf/Disassembly.h"
#include "elf/Elf.h"
#include "elf/ElfConstants.h"
#include "elf/SymbolTable.h"
#include "tests/common/Fixtures.h"
#include "tests/common/ObjdumpListing.h"

using namespace TestSupport;

namespace {

// Two lower-case hex digits a byte, high nibble first, a blank between bytes: 0x0A and 0x1F give
// "0a 1f". CompareRow matches this against ObjdumpLine::bytes as a string, so the form has to stay
// the listing's. An empty range gives an empty string.
std::string BytesText(const CByteRange& bytes)
{
    static const char Digits[] = "0123456789abcdef";
    std::string text;
    for (uint32_t i = 0; i < bytes.size; ++i)
    {
        if (i != 0)
            text += ' ';
        text += Digits[bytes.data[i] >> 4];
        text += Digits[bytes.data[i] & 15];
    }
    return text;
}

// '$', '.' and '_' count as parts of a word, so that the 4 of "$4" is no number to DecimalNumbers
// and a register name is taken whole by the rules that rewrite one.
bool IsWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '.';
}

// Every number written in decimal, whatever base it had.
std::string DecimalNumbers(const std::string& text)
{
    std::string out;
    size_t i = 0;
    while (i < text.size())
    {
        // A number starts where no word runs into it: the 0 of "r0" follows a letter and is
        // copied. A minus sign belongs to the number if a digit follows and no word precedes:
        // "#-16" holds -16, but in "a-16" the sign is copied and 16 read alone.
        const bool starts = (i == 0 || !IsWordChar(text[i - 1])) &&
                            ((text[i] >= '0' && text[i] <= '9') ||
                             (text[i] == '-' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9'));
        if (!starts)
        {
            out += text[i++];
            continue;
        }
        const bool negative = text[i] == '-';
        size_t at = negative ? i + 1 : i;
        long long value = 0;
        size_t end = at;
        // Tested behind the sign, so "-0x10" is read as -16 too.
        if (text.compare(at, 2, "0x") == 0)
        {
            end = at + 2;
            while (end < text.size() && std::isxdigit(static_cast<unsigned char>(text[end])))
                ++end;
            value = std::stoll(text.substr(at + 2, end - at - 2), nullptr, 16);
        }
        else
        {
            while (end < text.size() && text[end] >= '0' && text[end] <= '9')
                ++end;
            value = std::stoll(text.substr(at, end - at));
        }
        // Digits that run on into a word, as in "1f", are part of a name: they are copied with
        // their sign, and the rest follows character by character, since a word character now
        // precedes it.
        if (end < text.size() && IsWordChar(text[end]))
        {
            out += text.substr(i, end - i);
            i = end;
            continue;
        }
        // As 32-bit values: -1 and 4294967295, -16 and 0xfffffff0 alike.
        out += std::to_string(static_cast<uint32_t>(negative ? -value : value));
        i = end;
    }
    return out;
}

// MIPS registers by number, as llvm-objdump names most of them.
std::string MipsNumberedRegisters(const std::string& text)
{
    // The index is the register's number, so the order must stay: "t8" and "t9" stand at 24 and
    // 25, behind the s registers.
    static const char* const Names[32] = {"zero", "at", "v0", "v1", "a0", "a1", "a2", "a3", "t0", "t1", "t2",
                                          "t3",   "t4", "t5", "t6", "t7", "s0", "s1", "s2", "s3", "s4", "s5",
                                          "s6",   "s7", "t8", "t9", "k0", "k1", "gp", "sp", "fp", "ra"};
    std::string out;
    size_t i = 0;
    while (i < text.size())
    {
        if (text[i] != '$')
        {
            out += text[i++];
            continue;
        }
        size_t end = i + 1;
        // A '$' starts the next register, though IsWordChar takes it as part of a word.
        while (end < text.size() && IsWordChar(text[end]) && text[end] != '$')
            ++end;
        const std::string name = text.substr(i + 1, end - i - 1);
        // Stays -1 for a name outside the table, such as "$f0" or a register already written
        // "$25". Those are copied, so a second pass changes nothing.
        int number = -1;
        for (int r = 0; r < 32; ++r)
            if (name == Names[r])
                number = r;
        // llvm-objdump keeps these names.
        if (number < 0 || name == "zero" || name == "gp" || name == "sp" || name == "fp" || name == "ra")
            out += text.substr(i, end - i);
        else
            out += "$" + std::to_string(number);
        i = end;
    }
    return out;
}

// A condition suffix, or llvm-objdump's <und> for an undefined one.
bool IsCondition(const std::string& suffix)
{
    // "<und>" is five characters long, so it matches the remainder that SameButCondition cuts off,
    // not the two characters WithoutCondition tries.
    static const char* const Conditions[] = {"eq", "ne", "cs", "hs", "cc", "lo", "mi", "pl", "vs",
                                             "vc", "hi", "ls", "ge", "lt", "gt", "le", "al", "<und>"};
    for (const char* condition : Conditions)
        if (suffix == condition)
            return true;
    return false;
}

// The same mnemonic but for a condition suffix ("lsl" and "lsllt", "bx" and
// "bxns" alike: a bit that ARMv7 leaves zero read as v8-M's non-secure form).
std::string WithoutCondition(const std::string& mnemonic)
{
    // More than two characters, so that no mnemonic is cut to nothing. The cut goes by letters
    // alone: "lsls" ends in "ls" and becomes "ls", which is one reason why SameButCondition has a
    // second way.
    if (mnemonic.size() > 2 && IsCondition(mnemonic.substr(mnemonic.size() - 2)))
        return mnemonic.substr(0, mnemonic.size() - 2);
    return mnemonic;
}

bool SameButCondition(const std::string& ours, const std::string& theirs)
{
    if (WithoutCondition(ours) == WithoutCondition(theirs))
        return true;
    // The second way: one name is the other and a suffix. "lsls" and "lslseq" are cut to "ls" and
    // "lsls" above and differ, but here the remainder "eq" is a condition. "<und>" and "ns" are
    // found here too. Different names of one length fail the prefix test.
    const std::string& shorter = ours.size() < theirs.size() ? ours : theirs;
    const std::string& longer = ours.size() < theirs.size() ? theirs : ours;
    if (longer.compare(0, shorter.size(), shorter) != 0)
        return false;
    const std::string suffix = longer.substr(shorter.size());
    return IsCondition(suffix) || suffix == "ns";
}

// Blanks as single spaces, none at the ends.
std::string Squeezed(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        // Tabs count as blanks, so a listing's column layout makes no difference.
        const bool blank = c == ' ' || c == '\t';
        if (blank && (out.empty() || out.back() == ' '))
            continue;
        out += blank ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::string Lower(std::string text)
{
    // Through unsigned char, because std::tolower is undefined for a negative char.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// One per reference, handed from row to row in row order: what one row sets in outOfStep or
// oddSymbol decides how the next ones are judged. A row ends as agreed, under one or more
// differences, or as a fault.
struct Comparison
{
    // A stripped ARM library has no $d: its data decodes as Thumb, IT
    // instructions among it, which capstone and llvm-objdump follow apart.
    bool dataAsCode = false;
    // After bytes that decode as nothing, llvm-objdump's ARM decoders step a
    // single byte, and its rows fall out of step with ours until they meet
    // again.
    bool outOfStep = false;
    // Rows of a symbol that llvm-objdump starts at an odd address.
    bool oddSymbol = false;
    // Not the sum of the other counts, as one row can stand under several differences.
    unsigned rows = 0;
    // Rows whose text is the same but for blanks. Those that match after a rewriting rule count
    // under differences instead.
    unsigned agree = 0;
    std::map<std::string, unsigned> differences; // by naming difference
    // The full text of each unexplained row; a single one fails the test.
    std::vector<std::string> faults;
};

const char* const OutOfStep = "rows after undecodable bytes: llvm-objdump steps one byte, out of step until they meet";

// Where unexplained rows end up. While the listing is out of step they are counted under one name
// instead of failing the test. The flag itself is left alone: a matching row clears it.
void Fault(Comparison& result, const std::string& text)
{
    if (result.outOfStep)
        ++result.differences[OutOfStep];
    else
        result.faults.push_back(text);
}

// The first test that fits settles the row: no line, the same text, other bytes, known differences
// over the same bytes, and last the operands rewritten until they match. The order matters, as
// later tests rely on a line being there and on equal bytes. Returns for known differences leave
// outOfStep as it was.
void CompareRow(uint16_t machine, uint32_t address, const std::string& bytes, const DisassembledText& text,
                const ObjdumpLine* line, Comparison& result)
{
    ++result.rows;
    const std::string ours = text.mnemonic + " " + text.operands;
    char where[16];
    std::snprintf(where, sizeof where, "%08x ", address);
    // Text of nothing but '0' and ' ' means all bytes are zero. Zero bytes that the listing does
    // show are compared like other rows.
    if (line == nullptr && bytes.find_first_not_of("0 ") == std::string::npos)
    {
        ++result.differences["zero bytes left out by llvm-objdump (...)"];
        return;
    }
    if (line == nullptr && result.oddSymbol)
    {
        ++result.differences["Thumb IFUNC symbol at its odd address: llvm-objdump decodes from there, out of step"];
        return;
    }
    // Below this, line is not null.
    if (line == nullptr)
    {
        Fault(result, std::string(where) + bytes + " " + ours + ": not in the listing");
        return;
    }
    const std::string theirs = line->mnemonic + " " + line->operands;
    if (Squeezed(ours) == Squeezed(theirs))
    {
        ++result.agree;
        result.outOfStep = false;
        return;
    }
    // The listing's undecoded bytes are the start of ours, such as "4f f0" of "4f f0 01 02". Its
    // next line then begins inside our row, so the rows that follow are out of step.
    if (result.dataAsCode && line->mnemonic == "<unknown>" && line->bytes != bytes &&
        bytes.compare(0, line->bytes.size(), line->bytes) == 0)
    {
        ++result
              .differences["data decoded as Thumb in a stripped library: capstone decodes what llvm-objdump does not"];
        result.outOfStep = true;
        return;
    }
    // Below this both sides have the same bytes, so what is left is how they are read or written.
    if (line->bytes != bytes)
    {
        Fault(result, std::string(where) + bytes + " " + ours + ": the listing has " + line->bytes + " " + theirs);
        return;
    }
    // The six characters ", pc, " shrink to ", ": "r0, pc, #0x10" becomes "r0, #0x10" and then
    // "r0, #16", which must be the listing's operands to the letter.
    if (text.mnemonic == "addw" && line->mnemonic == "adr.w" && text.operands.find(", pc, ") != std::string::npos &&
        DecimalNumbers(text.operands.substr(0, text.operands.find(", pc, ")) + ", " +
                       text.operands.substr(text.operands.find(", pc, ") + 6)) == line->operands)
    {
        ++result.differences["adr.w written as addw rN, pc, #imm"];
        return;
    }
    if (text.mnemonic == ".byte" && line->mnemonic == "<unknown>")
    {
        ++result.differences["undecodable bytes: .byte here, <unknown> there"];
        return;
    }
    if (text.mnemonic == "rdhwr" && line->mnemonic == ".set")
    {
        ++result.differences["MIPS rdhwr: llvm-objdump 14 writes it inside .set push ... .set pop lines"];
        return;
    }
    if (machine == ElfMachineRiscV && line->mnemonic.compare(0, 2, "c.") == 0 &&
        (line->mnemonic == "c.nop" || line->operands.compare(0, 4, "zero") == 0))
    {
        ++result.differences["RISC-V hints (c.li zero, 1; c.nop 3): capstone 5 decodes none, or c.nop alone"];
        return;
    }
    // Both halves must fit: "c.slli" and "64" make the listing's mnemonic, "a0" and ", 0" our
    // operands. A shift by another amount does not pass.
    if (machine == ElfMachineRiscV && line->mnemonic.size() > 2 &&
        line->mnemonic.compare(line->mnemonic.size() - 2, 2, "64") == 0 && text.mnemonic + "64" == line->mnemonic &&
        text.operands == line->operands + ", 0")
    {
        ++result.differences["RISC-V shift by 0: capstone c.slli a0, 0, llvm-objdump c.slli64 a0"];
        return;
    }
    if (machine == ElfMachineMips && text.mnemonic == ".byte" && line->mnemonic.compare(0, 2, "c.") == 0)
    {
        ++result.differences["MIPS c.cond.fmt with a condition code other than 0: capstone 5 decodes none"];
        return;
    }
    // Must come before the next test, which would take these rows under its broader name.
    if (result.dataAsCode && text.mnemonic != line->mnemonic && SameButCondition(text.mnemonic, line->mnemonic) &&
        DecimalNumbers(text.operands) == DecimalNumbers(line->operands))
    {
        ++result.differences["data decoded as Thumb in a stripped library: IT conditions followed apart"];
        return;
    }
    // Different mnemonics pass here, since the bytes may be data with no right reading. Our .byte
    // against an instruction does not pass and becomes a fault below.
    if (result.dataAsCode && text.mnemonic != line->mnemonic && text.mnemonic != ".byte")
    {
        ++result.differences["data decoded as Thumb in a stripped library: an encoding read apart"];
        return;
    }
    if (text.mnemonic != line->mnemonic)
    {
        Fault(result, std::string(where) + bytes + " " + ours + ": the listing has " + theirs);
        return;
    }
    if (text.operands != line->operands && Lower(text.operands) == Lower(line->operands))
    {
        ++result.differences["special registers in lower case (apsr_nzcv), llvm-objdump APSR_nzcv"];
        return;
    }
    if (text.operands == line->operands)
    {
        ++result.agree;
        result.outOfStep = false;
        return;
    }
    // Copies to rewrite, while ours and theirs keep the original text for a fault. The names of
    // the rules wait in used and are counted once the operands match, so a faulty row adds to no
    // rule's count.
    std::string a = text.operands;
    std::string b = line->operands;
    std::vector<std::string> used;
    if (machine == ElfMachineMips)
    {
        if (MipsNumberedRegisters(a) != a)
        {
            a = MipsNumberedRegisters(a);
            used.push_back("MIPS registers by their ABI names ($t9), llvm-objdump by number ($25)");
        }
        if (a.find("($") != std::string::npos && b.find("0($") != std::string::npos)
        {
            // A "0" goes in where no offset precedes the bracket: "$2, ($3)" becomes "$2, 0($3)",
            // but "8($3)" stays. The step of 3 passes the inserted "0($".
            for (size_t at = a.find("($"); at != std::string::npos; at = a.find("($", at + 3))
                if (at == 0 || a[at - 1] == ' ')
                    a.insert(at, "0");
            used.push_back("MIPS offset 0 left out: ($2), llvm-objdump 0($2)");
        }
    }
    if (machine == ElfMachine386 || machine == ElfMachineX8664)
    {
        // Each rule rewrites one side in place and returns whether it did. Their order counts: the
        // last two compare whole operands, so index forms must be settled before them.
        const struct
        {
            const char* name;
            std::function<bool(std::string&, std::string&)> rule;
        } rules[] = {
            {"x86 SIB byte without index: llvm-objdump adds + eiz / + riz",
             [](std::string&, std::string& theirs) {
                 bool changed = false;
                 for (const char* eiz : {" + eiz", " + riz"})
                     for (size_t at = theirs.find(eiz); at != std::string::npos; at = theirs.find(eiz))
                     {
                         theirs.erase(at, std::strlen(eiz));
                         changed = true;
                     }
                 return changed;
             }},
            {"x86 scaled index: reg*4, llvm-objdump 4*reg",
             [](std::string& ours, std::string&) {
                 bool changed = false;
                 for (size_t at = ours.find('*'); at != std::string::npos; at = ours.find('*', at + 1))
                 {
                     // In "[eax + ecx*4]" the walk back from '*' stops at the blank before ecx.
                     // The scale is a single digit, so the register, '*' and digit, five
                     // characters here, become "4*ecx".
                     size_t start = at;
                     while (start > 0 && IsWordChar(ours[start - 1]))
                         --start;
                     const std::string reg = ours.substr(start, at - start);
                     const std::string scale = ours.substr(at + 1, 1);
                     ours.replace(start, at - start + 2, scale + "*" + reg);
                     at = start + 1;
                     changed = true;
                 }
                 return changed;
             }},
            {"x86 shift by 1: the 1 written, llvm-objdump leaves it out",
             [](std::string& ours, std::string& theirs) {
                 // What is left must equal the listing's operands, so "eax, 1" is cut against
                 // "eax" but not against "eax, 2".
                 if (ours.size() > 3 && ours.compare(ours.size() - 3, 3, ", 1") == 0 &&
                     ours.substr(0, ours.size() - 3) == theirs)
                 {
                     ours.erase(ours.size() - 3);
                     return true;
                 }
                 return false;
             }},
            {"x87: st(0) left out, llvm-objdump writes st",
             [](std::string& ours, std::string& theirs) {
                 // Our "st(1)" fits both "st, st(1)" and "st(1), st".
                 if (theirs == "st, " + ours || theirs == ours + ", st")
                 {
                     theirs = ours;
                     return true;
                 }
                 return false;
             }},
        };
        // Rules stop as soon as the sides match, so one that was not needed is not counted.
        for (const auto& rule : rules)
            if (a != b && rule.rule(a, b))
                used.push_back(rule.name);
    }
    // Both sides go to decimal: "[esp + 0x10]" and "[esp + 16]" meet. The inner test keeps rows
    // that already matched from being counted as a number difference.
    if (DecimalNumbers(a) != a || DecimalNumbers(b) != b)
    {
        if (DecimalNumbers(a) != DecimalNumbers(b) || a != b)
            used.push_back("numbers in hexadecimal, llvm-objdump 14 in decimal");
        a = DecimalNumbers(a);
        b = DecimalNumbers(b);
    }
    if (a != b && machine == ElfMachineMips && text.hasTarget)
    {
        // llvm-objdump 14 writes a MIPS branch's offset from the branch.
        const size_t comma = b.rfind(", ");
        // The offset is the last operand: "$2, $3, 16" splits into "$2, $3, " and "16". Without a
        // comma the whole text is taken.
        const std::string head = comma == std::string::npos ? "" : b.substr(0, comma + 2);
        const std::string offset = b.substr(head.size());
        // std::stoll throws on text that is no number, so a last operand such as a register is
        // left as it is.
        if (!offset.empty() && (std::isdigit(static_cast<unsigned char>(offset[0])) || offset[0] == '-'))
        {
            // DecimalNumbers has already made a negative offset a large one, and the mask below
            // undoes that: at 4194560 an offset of -16 reads 4294967280, the sum is 4299161840,
            // and its low 32 bits are 4194544, the branch's address less 16.
            const long long target = static_cast<long long>(address) + std::stoll(offset);
            b = head + std::to_string(target & 0xFFFFFFFF);
            used.push_back("MIPS branch: the destination, llvm-objdump 14 its offset");
        }
    }
    if (a != b)
    {
        Fault(result, std::string(where) + bytes + " " + ours + ": the listing has " + theirs);
        return;
    }
    for (const std::string& name : used)
        ++result.differences[name];
    result.outOfStep = false;
}

} // namespace

namespace TestSupport {
// gtest finds PrintTo through the namespace of its argument's type, so it stands in TestSupport
// and not in the unnamed namespace. Failures then show the reference's name instead of its raw
// bytes.
void PrintTo(const DisassemblyReference& reference, std::ostream* out)
{
    *out << reference.name;
}
} // namespace TestSupport

namespace {

class DisassemblyOracle : public ::testing::TestWithParam<DisassemblyReference>
{
};

// Every row against llvm-objdump's line at its address: the same bytes and
// mnemonic, operands the same but for the naming differences counted (and
// printed, with how many rows each), the rows of a section one after the
// other from its first byte to its last.
TEST_P(DisassemblyOracle, RowsAreLlvmObjdumps)
{
    const DisassemblyReference& reference = GetParam();
    const std::vector<uint8_t> bytes = ReadFileBytes(reference.file);
    CELF elf(bytes.data(), bytes.size());
    CDisassembly code(elf);
    ASSERT_FALSE(code.GetSections().empty());
    const ObjdumpListing listing = ReadObjdumpListing(FixturePath(reference.name + ".objdump"));
    std::unique_ptr<ObjdumpListing> thumb;
    // Thumb rows of this one reference are looked up in a second listing; for the others thumb
    // stays null.
    if (reference.name == "armhf-libc")
        thumb.reset(new ObjdumpListing(ReadObjdumpListing(FixturePath(reference.name + ".objdump-thumb"))));
    Comparison result;
    CSymbolTable symbols(elf);
    // Without symbols nothing tells an ARM file's data from its code, which turns on the looser
    // tests of CompareRow.
    result.dataAsCode = elf.GetHeader()->e_machine == ElfMachineArm && symbols.GetCount() == 0;
    for (const CDisassembly::Section& section : code.GetSections())
    {
        // The offset at which the next row must start: rows of 4 and 2 bytes must lie at 0 and 4
        // and leave 6, the section's size. A gap, an overlap or an empty row ends the test before
        // the listing is compared.
        uint32_t next = 0;
        for (uint32_t i = section.firstRow; i < section.firstRow + section.rowCount; ++i)
        {
            const DisassemblyRow row = code.GetRow(i);
            if (row.kind == RowNote)
                continue;
            ASSERT_EQ(row.offset, next) << section.name << " row " << i;
            ASSERT_GT(row.length, 0u);
            next = row.offset + row.length;
        }
        EXPECT_EQ(next, section.size) << section.name;
    }
    for (uint32_t i = 0; i < code.GetRowCount(); ++i)
    {
        const DisassemblyRow row = code.GetRow(i);
        if (row.kind == RowNote)
            continue;
        DisassembledText text;
        code.Decode(i, text);
        // The undecoded bit is masked out, so Thumb bytes that decode as nothing are looked up in
        // the Thumb listing too.
        const ObjdumpListing& used = thumb && (row.kind & ~RowUndecoded) == RowThumb ? *thumb : listing;
        // An ARM undecodable row puts llvm-objdump's listing out of step.
        if (IsUndecodedRow(row.kind) && elf.GetHeader()->e_machine == ElfMachineArm)
            result.outOfStep = true;
        const ObjdumpLine* line = used.Find(code.GetSection(row).name, code.GetAddress(row));
        // Found lines clear the flag. A missing one sets it if the listing has a line one byte to
        // either side; with neither, the flag keeps its value, so a run of missing rows stays
        // explained until the listing meets ours again.
        if (line != nullptr)
            result.oddSymbol = false;
        else if (elf.GetHeader()->e_machine == ElfMachineArm &&
                 (used.Find(code.GetSection(row).name, code.GetAddress(row) + 1) != nullptr ||
                  used.Find(code.GetSection(row).name, code.GetAddress(row) - 1) != nullptr))
            result.oddSymbol = true;
        CompareRow(elf.GetHeader()->e_machine, code.GetAddress(row), BytesText(code.GetBytes(row)), text, line, result);
    }
    std::cout << reference.name << ": " << result.rows << " rows, " << result.agree << " the same\n";
    for (const auto& difference : result.differences)
        std::cout << "  " << difference.second << " " << difference.first << "\n";
    EXPECT_GT(result.rows, 0u);
    // Known differences do not fail a row, so at least one row has to agree outright.
    EXPECT_GT(result.agree, 0u);
    EXPECT_EQ(result.faults.size(), 0u) << "rows that differ";
    // At most 20 faults are printed unless the variable is set, to whatever value; the count above
    // covers them all.
    const size_t shown = std::getenv("ZENTREL_ALL_FAULTS") ? result.faults.size() : 20;
    for (size_t i = 0; i < result.faults.size() && i < shown; ++i)
        ADD_FAILURE() << result.faults[i];
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DisassemblyOracle, ::testing::ValuesIn(DisassemblyReferences()),
                         [](const ::testing::TestParamInfo<DisassemblyReference>& info) {
                             // gtest takes letters, digits and underscores in a test name, so
                             // "armhf-libc" could not serve as it stands.
                             return TestNameOf(info.param.name);
                         });

} // namespace
