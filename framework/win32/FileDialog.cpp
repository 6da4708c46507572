#include "framework/win32/FileDialog.h"

#include <cstdint>
#include <new>
#include <vector>

namespace Framework {
namespace Win32 {

namespace {

// The current directory, however long; empty when it cannot be read.
std::vector<wchar_t> SaveCurrentDirectory()
{
    std::vector<wchar_t> saved(MAX_PATH);
    DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(saved.size()), saved.data());
    // A directory longer than the buffer fills nothing and reports the size it
    // needs (terminator included); grow to that and read again.
    while (length >= saved.size())
    {
        saved.resize(length);
        length = GetCurrentDirectoryW(static_cast<DWORD>(saved.size()), saved.data());
    }
    if (length == 0)
    {
        saved.clear();
    }
    return saved;
}

} // namespace

CFileDialog::CFileDialog(unsigned int capacity)
    : path(nullptr)
{
    if (capacity > SIZE_MAX / sizeof(wchar_t) || uint64_t(capacity) * sizeof(wchar_t) > UINT32_MAX)
    {
        throw std::bad_alloc();
    }
    // At least one character, so the buffer can hold its empty string even for
    // a capacity of 0; the dialog is still told the real capacity.
    path = new wchar_t[capacity != 0 ? capacity : 1];
    path[0] = L'\0';

    ZeroMemory(&openFileName, sizeof(openFileName));
    openFileName.lStructSize = 88;
    openFileName.lpstrFile = path;
    openFileName.nMaxFile = capacity;
}

CFileDialog::~CFileDialog()
{
    delete[] path;
}

BOOL CFileDialog::ShowOpenDialog(HWND owner)
{
    std::vector<wchar_t> saved = SaveCurrentDirectory();
    openFileName.hwndOwner = owner;
    BOOL result = GetOpenFileNameW(&openFileName);
    if (!saved.empty())
    {
        SetCurrentDirectoryW(saved.data());
    }
    return result;
}

const wchar_t* CFileDialog::GetPath() const
{
    return path;
}

} // namespace Win32
} // namespace Framework
