// The cursor of a long wait, put back when the object goes.
#pragma once

#include <windows.h>

namespace Framework {
namespace Win32 {

class CWaitCursor
{
public:
    CWaitCursor()
        : m_previous(SetCursor(LoadCursorW(nullptr, IDC_WAIT)))
    {
    }
    ~CWaitCursor() { SetCursor(m_previous); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    HCURSOR m_previous;
};

} // namespace Win32
} // namespace Framework
