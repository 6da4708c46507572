// A table whose cells and rows are steps of watched work: what a list command
// reads through while it copies, finds or rewrites, so that Esc stops it
// (views/win32/RowWork.h watches the steps). Everything else passes on.
#pragma once

#include "views/ForwardingTable.h"
#include "framework/WorkSteps.h"

class CWatchedTable final : public CForwardingTable
{
public:
    // A step for each cell's text and each cell searched, and one for a
    // whole row (its texts, or whether it holds a text): the table may
    // decode the row once for all its cells. Both must outlive the object.
    CWatchedTable(CTableModel& table, CWorkSteps& steps)
        : CForwardingTable(table)
        , m_steps(steps)
    {
    }

    void AppendCellText(unsigned row, unsigned column, std::wstring& out) const override
    {
        m_steps.Step();
        CForwardingTable::AppendCellText(row, column, out);
    }
    bool CellContains(unsigned row, unsigned column, const std::wstring& text, bool matchCase) const override
    {
        m_steps.Step();
        return CForwardingTable::CellContains(row, column, text, matchCase);
    }
    void AppendRowTexts(unsigned row, std::wstring* cells) const override
    {
        m_steps.Step();
        CForwardingTable::AppendRowTexts(row, cells);
    }
    bool RowContains(unsigned row, const std::wstring& text, bool matchCase) const override
    {
        m_steps.Step();
        return CForwardingTable::RowContains(row, text, matchCase);
    }

private:
    CWorkSteps& m_steps;
};
