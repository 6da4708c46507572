// Arbitrary bytes as an ELF file, disassembled: the rows of every code
// section with the decoder the machine, the flags and the mapping symbols
// choose, the text of a bounded set of rows (the first, the last, a spread
// between) and the row of a few addresses. Inputs whose code sections add
// up to more than MaxCodeBytes are left out: the work grows with the bytes
// decoded, and the hostile set opens large ones in every test run.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "elf/Disassembly.h"
#include "elf/Elf.h"
#include "tests/fuzz/BoundedTables.h"

namespace {

const uint64_t MaxCodeBytes = 1 << 12;
const uint32_t RowsDecoded = 256;

volatile uint32_t sink;

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes = FuzzInput::BoundTables(data, size);
    try
    {
        CELF elf(bytes.data(), bytes.size());
        uint64_t code = 0;
        for (unsigned i = 0; i < elf.GetSectionCount(); ++i)
            if ((elf.GetSectionHeader(i)->sh_flags & 0x4) != 0)
                code += elf.GetSectionFileSize(i);
        if (code > MaxCodeBytes)
            return 0;
        CDisassembly disassembly(elf);
        const uint32_t rows = disassembly.GetRowCount();
        const uint32_t step = rows / RowsDecoded + 1;
        for (uint32_t row = 0; row < rows; row += (row < RowsDecoded / 2 ? 1 : step))
        {
            DisassembledText text;
            disassembly.Decode(row, text);
            Check(!text.mnemonic.empty());
            const DisassemblyRow record = disassembly.GetRow(row);
            const CByteRange range = disassembly.GetBytes(record);
            if (range.size != 0)
            {
                Check(range.data >= bytes.data() && range.data + range.size <= bytes.data() + bytes.size());
                sink = range.data[range.size - 1];
                Check(disassembly.FindRow(disassembly.GetAddress(record)) >= 0);
            }
            if (text.hasTarget)
                sink = static_cast<uint32_t>(disassembly.FindRow(text.target));
        }
        if (rows != 0)
        {
            DisassembledText last;
            disassembly.Decode(rows - 1, last);
        }
    }
    catch (const std::exception&)
    {
    }
    return 0;
}
