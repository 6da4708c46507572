// A program started as a user starts it, with a command line (Windows builds
// only): the test programs that drive Zentrel.exe from outside and the
// benchmark that times it. Test programs built with ZENTREL_EXE defined (the
// "Z:" path of Zentrel.exe under Wine) start that one.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

namespace TestSupport {

class CProgram
{
public:
    // arguments: the command line after the program's name, as typed; the
    // name is put in quotes in front of it.
    CProgram(const std::wstring& program, const std::wstring& arguments);
    // Ends the process if it still runs.
    ~CProgram();
    CProgram(const CProgram&) = delete;
    CProgram& operator=(const CProgram&) = delete;

    bool Started() const { return m_started; }
    // GetLastError of a start that failed.
    DWORD StartError() const { return m_startError; }
    DWORD Id() const { return m_process.dwProcessId; }
    HANDLE Process() const { return m_process.hProcess; }

    // True once the process has ended, within milliseconds at the most; then
    // exitCode, when given, has its exit code.
    bool WaitForExit(DWORD milliseconds, DWORD* exitCode = nullptr) const;
    // Ends the process with exitCode if it still runs, and waits for its end.
    void Kill(UINT exitCode);

private:
    bool m_started = false;
    DWORD m_startError = 0;
    PROCESS_INFORMATION m_process = {};
};

// Drops paths on window, a window of process, as the shell hands files
// over: a DROPFILES block with the wide paths, each ended by a NUL, and one
// more NUL. A posted message carries only the handle, and Wine does not copy
// the block to the receiver, so it is written into the process's own memory:
// the handle of fixed global memory is its address, which DragQueryFileW
// there reads. DragFinish cannot free it; it goes with the process. False
// when the block could not be written or the message posted.
bool PostDroppedFiles(HANDLE process, HWND window, const std::vector<std::wstring>& paths);

} // namespace TestSupport
