// The Disassembly page's table: a row per instruction, data word or note of
// every code section (elf/Disassembly), in address order, with "Address",
// "Bytes", "Instruction", "Target", "Function", "Source", and in an object
// file "Section" and "Relocation". The rows keep 8 bytes each; a row's texts
// are made, its instruction decoded again, when a cell of it is asked for.
#pragma once

#include <memory>
#include <string>

#include "elf/Disassembly.h"
#include "views/TableModel.h"

class CDwarf;
class CELF;

enum DisassemblyColumn
{
    DisassemblyAddress,
    DisassemblyBytes,
    DisassemblyInstruction,
    DisassemblyTarget,
    DisassemblyFunction,
    DisassemblySource,
    // An object file's alone.
    DisassemblySection,
    DisassemblyRelocation,
    DisassemblyColumnCount
};

class CDisassemblyTable : public CTableModel
{
public:
    // elf and dwarf (null: no Source) must outlive the table. progress: as
    // CDisassembly takes it, while the rows are found.
    CDisassemblyTable(const CELF& elf, CDwarf* dwarf, const CDisassembly::Progress& progress = {});
    ~CDisassemblyTable() override;

    unsigned GetColumnCount() const override;
    const wchar_t* GetColumnHeader(unsigned column) const override;
    // Address by number, the others by their text.
    SortKind GetSortKind(unsigned column) const override;
    unsigned GetRowCount() const override;
    void AppendCellText(unsigned row, unsigned column, std::wstring& out) const override;
    uint64_t GetSortNumber(unsigned row, unsigned column) const override;
    void AppendRowTexts(unsigned row, std::wstring* cells) const override;
    bool RowContains(unsigned row, const std::wstring& text, bool matchCase) const override;

    // A row holds its instruction's bytes; named by its Function.
    bool HasAddresses() const override { return true; }
    bool GetAddressSpan(unsigned row, AddressSpan& span) const override;
    std::wstring GetAddressName(unsigned row) const override;

    // Where the row's instruction leads (the address its Target starts
    // with); false when it has no target.
    bool GetTarget(unsigned row, uint32_t& address) const;
    const CDisassembly& GetDisassembly() const { return m_code; }

private:
    struct Impl;
    void AppendCell(unsigned row, unsigned column, const DisassembledText& text, std::wstring& out) const;

    CDisassembly m_code;
    std::unique_ptr<Impl> m_impl;
};

std::unique_ptr<CTableModel> MakeDisassemblyTable(const CELF& elf, CDwarf* dwarf);
