// Header-table counts kept in proportion to the input. Copying a table of
// 65535 records costs milliseconds under ASan whatever the file holds, and
// mutations of the two count fields make such inputs common, so most inputs
// have their counts cut to the records that fit in the file plus a margin
// that lies past its end. An input whose last identification byte (padding,
// which the parser ignores) has its low six bits set keeps the counts it
// claims, so that whole tables of 65535 records stay within the fuzzer's
// reach at one mutation of that byte in 64; the hostile set opens them in
// every test run as well. The choice is not made by length: inputs cut at
// the fuzzer's length limit all share one length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "elf/ElfTypes.h"

namespace FuzzInput {

// Records past the end of the file that a cut count still claims.
const uint32_t PastEndRecords = 256;

// Caps the 16-bit count at offset `countAt` by the records of `recordSize`
// bytes that lie between the table's offset (at `offsetAt`) and the end.
inline void CapCount(std::vector<uint8_t>& bytes, std::size_t offsetAt, std::size_t countAt, uint32_t recordSize)
{
    uint32_t offset;
    uint16_t count;
    std::memcpy(&offset, &bytes[offsetAt], sizeof(offset));
    std::memcpy(&count, &bytes[countAt], sizeof(count));
    const std::size_t inFile = offset < bytes.size() ? (bytes.size() - offset) / recordSize : 0;
    const std::size_t cap = inFile + PastEndRecords;
    if (count > cap)
    {
        const uint16_t capped = static_cast<uint16_t>(cap);
        std::memcpy(&bytes[countAt], &capped, sizeof(capped));
    }
}

// The identification byte that lets an input keep its counts.
const std::size_t KeepCountsAt = sizeof(ELFHEADER::e_ident) - 1;
const uint8_t KeepCountsBits = 0x3F;

// The input, with its counts capped unless it is one of the few that keep
// them.
inline std::vector<uint8_t> BoundTables(const uint8_t* data, std::size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    if (size < sizeof(ELFHEADER) || (data[KeepCountsAt] & KeepCountsBits) == KeepCountsBits)
        return bytes;
    CapCount(bytes, offsetof(ELFHEADER, e_phoff), offsetof(ELFHEADER, e_phnum), sizeof(ELFPROGRAMHEADER));
    CapCount(bytes, offsetof(ELFHEADER, e_shoff), offsetof(ELFHEADER, e_shnum), sizeof(ELFSECTIONHEADER));
    return bytes;
}

} // namespace FuzzInput
