// A list command's work over many rows, watched: after 2 s it shows how far
// it is in a small window by the list, and Esc stops it at once (the command
// then leaves the list, its selection and the clipboard as they were).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "framework/WorkSteps.h"

// Thrown from CRowWork::Step when the user pressed Esc.
struct CWorkStopped
{
};

class CRowWork final : public CWorkSteps
{
public:
    // what: the work's name in the progress window ("Searching"); total: the
    // steps it will take at the most. Work that undoes a stopped one is not
    // stoppable itself: it only shows how far it is.
    CRowWork(HWND list, const wchar_t* what, uint64_t total, bool stoppable = true);
    ~CRowWork();
    CRowWork(const CRowWork&) = delete;
    CRowWork& operator=(const CRowWork&) = delete;

    // The progress window goes (before work that undoes this one shows its
    // own); the work goes on unshown.
    void Close();

    // One step done; throws CWorkStopped on Esc when stoppable.
    void Step() override
    {
        if (++m_done >= m_nextLook)
            Look();
    }

private:
    void Look();
    void ShowProgress();

    HWND m_list;
    std::wstring m_what;
    uint64_t m_total;
    bool m_stoppable;
    uint64_t m_done = 0;
    uint64_t m_nextLook;
    DWORD m_start;
    DWORD m_shownAt = 0;
    DWORD m_keysAt = 0; // the last look at the keyboard, 0 before it
    HWND m_progress = nullptr;
    bool m_closed = false;
};
