// One ELF file read whole into memory, and its parsed view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <boost/core/noncopyable.hpp>

#include "elf/Elf.h"
#include "framework/Stream.h"

// Reads everything a stream holds, from its current position, into one
// buffer that it owns.
class CElfFileContainer : private boost::noncopyable
{
public:
    // Takes the length from GetLength and reads it with one Read. Throws
    // std::bad_alloc when the length does not fit the address space; stream
    // errors pass through. When the stream delivers fewer bytes than its
    // length, the file is that much shorter.
    explicit CElfFileContainer(Framework::CStream& stream);
    virtual ~CElfFileContainer();

    const uint8_t* GetFileData() const;
    // Bytes actually held in the buffer.
    std::size_t GetFileDataLength() const;

private:
    std::unique_ptr<uint8_t[]> m_data;
    std::size_t m_length;
};

// The buffer exists before the parser runs and is freed after it is gone.
// May be deleted through a pointer to either base.
class CElfFile : public CElfFileContainer, public CELF
{
public:
    // Throws what CElfFileContainer and CELF throw; no buffer is left behind.
    explicit CElfFile(Framework::CStream& stream);
    ~CElfFile() override;
};
