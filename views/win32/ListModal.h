// What every list command shares with the others: the modal loops it runs
// (a dialog, a menu, a message box) counted, so that its list's page does
// not go meanwhile, and the message box that tells the user why a command
// did nothing; and whether a key is held.
#pragma once

#include <windows.h>

#include <string>

// Counts the modal loops that list commands run.
class CModalScope
{
public:
    CModalScope();
    ~CModalScope();
    CModalScope(const CModalScope&) = delete;
    CModalScope& operator=(const CModalScope&) = delete;
};

// True while a list command runs a modal loop: a file dropped then waits.
bool IsListCommandModal();

// A message box over list's top-level window (modal, counted), then the
// keyboard focus back on the list.
void TellFromList(HWND list, const std::wstring& message, UINT icon);

// What a command says when it could not get its memory.
extern const wchar_t kListNoMemory[];

// True while key is held down, as of the message being handled.
inline bool IsKeyDown(int key)
{
    return (GetKeyState(key) & 0x8000) != 0;
}
