// Header-table counts kept in proportion to the input. Copying and searching
// a table of 65535 records costs milliseconds under ASan whatever the file
// holds, and mutations of the two count fields make such inputs common, so
// every input has its counts cut to the records that fit in the file plus a
// margin that lies past its end. Tables that claim more records than fit
// are still read, and the offsets and entry sizes stay free, so the bound
// and wrap checks are reached; whole tables of 65535 records are opened by
// the hostile set in every test run.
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

// The input with its counts capped.
inline std::vector<uint8_t> BoundTables(const uint8_t* data, std::size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    if (size < sizeof(ELFHEADER))
        return bytes;
    CapCount(bytes, offsetof(ELFHEADER, e_phoff), offsetof(ELFHEADER, e_phnum), sizeof(ELFPROGRAMHEADER));
    CapCount(bytes, offsetof(ELFHEADER, e_shoff), offsetof(ELFHEADER, e_shnum), sizeof(ELFSECTIONHEADER));
    return bytes;
}

} // namespace FuzzInput
