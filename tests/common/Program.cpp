/*
 * Starts a program as a child process, waits for it or ends it, and hands it dropped files. The
 * constructor's outcome governs the rest: after a failed start, waiting returns false and both
 * Kill and the destructor do nothing, so no handle is touched that was never opened.
 */
#include "tests/common/Program.h"

#include <algorithm>
#include <vector>

#include <shlobj.h>

namespace TestSupport {

CProgram::CProgram(const std::wstring& program, const std::wstring& arguments)
{
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!arguments.empty())
        commandLine += L" " + arguments;
    // CreateProcessW may write into its command line, so it gets a copy of its own that ends in a
    // NUL.
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    m_started = CreateProcessW(program.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &m_process) != FALSE;
    if (!m_started)
        m_startError = GetLastError();
}

CProgram::~CProgram()
{
    if (!m_started)
        return;
    Kill(1);
    CloseHandle(m_process.hThread);
    CloseHandle(m_process.hProcess);
}

bool CProgram::WaitForExit(DWORD milliseconds, DWORD* exitCode) const
{
    if (!m_started || WaitForSingleObject(m_process.hProcess, milliseconds) != WAIT_OBJECT_0)
        return false;
    return exitCode == nullptr || GetExitCodeProcess(m_process.hProcess, exitCode) != FALSE;
}

void CProgram::Kill(UINT exitCode)
{
    // A wait of zero milliseconds only asks for the state: WAIT_TIMEOUT means that the process
    // still runs.
    if (!m_started || WaitForSingleObject(m_process.hProcess, 0) != WAIT_TIMEOUT)
        return;
    TerminateProcess(m_process.hProcess, exitCode);
    // TerminateProcess returns before the process is gone, hence the wait, ten seconds at the
    // most.
    WaitForSingleObject(m_process.hProcess, 10000);
}

bool PostDroppedFiles(HANDLE process, HWND window, const std::vector<std::wstring>& paths)
{
    std::vector<wchar_t> text;
    for (const std::wstring& path : paths)
    {
        text.insert(text.end(), path.begin(), path.end());
        text.push_back(L'\0');
    }
    text.push_back(L'\0');
    DROPFILES header = {};
    // The offset of the text from the block's start, as the text follows the header directly.
    header.pFiles = sizeof(DROPFILES);
    header.fWide = TRUE;
    std::vector<char> block(sizeof(header) + text.size() * sizeof(wchar_t));
    std::copy_n(reinterpret_cast<const char*>(&header), sizeof(header), block.begin());
    std::copy_n(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t),
                block.begin() + sizeof(header));

    void* remote = VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    return remote != nullptr && WriteProcessMemory(process, remote, block.data(), block.size(), nullptr) &&
           PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0);
}

} // namespace TestSupport
