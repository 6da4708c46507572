// The system open-file dialog, keeping the process's current directory.
#pragma once

#include <windows.h>

#include <commdlg.h>

namespace Framework {
namespace Win32 {

class CFileDialog
{
public:
    // capacity: characters of the path buffer, terminator included.
    explicit CFileDialog(unsigned int capacity);
    virtual ~CFileDialog();

    // Non-zero when a file was chosen; 0 when cancelled or failed.
    BOOL ShowOpenDialog(HWND owner);
    // The chosen full path; empty until a dialog succeeds.
    const wchar_t* GetPath() const;

    // Callers may set fields (the filter) before running the dialog.
    OPENFILENAMEW openFileName;

private:
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    wchar_t* path;
};

} // namespace Win32
} // namespace Framework
