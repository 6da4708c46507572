// Zentrel.exe as a user copies it to a bare Windows: alone in a folder of
// its own, it opens a program whose DWARF is zlib-compressed and shows its
// source lines as llvm-dwarfdump reads them; and its version resource says
// what it is, as Explorer's Properties shows it. (That it needs no DLL but
// the system's is app_imports_tests: Wine cannot run a program without its
// own zlib1.dll, which Debian's Wine builds its user32.dll against.)
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include <commctrl.h>

#include "tests/common/DwarfReferences.h"
#include "tests/common/Fixtures.h"
#include "tests/common/Program.h"
#include "tests/common/WindowProbe.h"

using namespace TestSupport;

namespace {

// Two tests of the built Zentrel.exe. The first copies it into an otherwise empty temporary
// folder, starts it on the compressed fixture, selects Source Lines in its tree and compares the
// list, read from the other process, with the reference dump row by row. Each step there waits on
// the one before: the frame must exist before the tree can be driven, and the list must hold rows
// before its columns are read. The second starts nothing: it loads the version resource from the
// file and checks the fixed numbers, then the strings, which VersionString looks up in the block
// named by the translation entry.
TEST(BareWindows, StartsAloneAndShowsCompressedSourceLines)
{
    // A folder of its own, with nothing beside the program.
    wchar_t temp[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
    // The process id keeps test processes running at the same time out of each other's folder. A
    // folder left over under the same id is accepted, and the copy below overwrites a program left
    // in it.
    const std::wstring folder = std::wstring(temp) + L"zentrel-alone-" + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    const std::wstring alone = folder + L"\\Zentrel.exe";
    ASSERT_TRUE(CopyFileW(ZENTREL_EXE, alone.c_str(), FALSE)) << "CopyFile: " << GetLastError();
    // Declared before the CProgram, so it is destroyed after it, also when an ASSERT returns
    // early. Windows does not delete the file of a program that is still running. The file goes
    // first because RemoveDirectoryW removes only an empty folder.
    struct Cleanup
    {
        std::wstring folder, program;
        ~Cleanup()
        {
            DeleteFileW(program.c_str());
            RemoveDirectoryW(folder.c_str());
        }
    } cleanup{folder, alone};

    const std::string path = FixturePath(ZENTREL_COMPRESSED_DWARF);
    std::unique_ptr<CProgram> started(new CProgram(alone, L"\"" + WindowsPath(path) + L"\""));
    CProgram& program = *started;
    ASSERT_TRUE(program.Started()) << "CreateProcess: " << program.StartError();
    HWND tree = nullptr;
    HWND frame = WaitForFrameWithTree(program.Id(), &tree);
    if (frame == nullptr)
    {
        DWORD exitCode = 0;
        if (program.WaitForExit(0, &exitCode))
            FAIL() << "Zentrel.exe ended at its start, exit code 0x" << std::hex << exitCode;
        FAIL() << "Zentrel.exe showed no frame";
    }

    HTREEITEM item = RemoteTopLevelItem(program.Process(), tree, L"Source Lines");
    ASSERT_NE(item, nullptr) << "no Source Lines item";
    // The item is a handle, not a pointer to a structure, so it can be sent to the other process
    // as it is.
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    HWND list = nullptr;
    // The list is looked up anew at each try, and a visible but still empty one does not end the
    // wait.
    ASSERT_TRUE(WaitUntil([&] {
        list = VisibleDescendant(frame, WC_LISTVIEWW);
        return list != nullptr && SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0;
    })) << "Source Lines shows no rows";

    // Every row llvm-dwarfdump reads from the file, in its order.
    std::vector<DumpLineRow> expected;
    for (const DumpLineTable& table : ReadDumpLineTables(ZENTREL_COMPRESSED_DWARF))
        expected.insert(expected.end(), table.rows.begin(), table.rows.end());
    // Without this, an empty reference would let the loop below pass with nothing compared.
    ASSERT_GT(expected.size(), 1u);
    const std::vector<std::wstring> addresses = RemoteListColumn(program.Process(), list, 0);
    const std::vector<std::wstring> files = RemoteListColumn(program.Process(), list, 1);
    const std::vector<std::wstring> lines = RemoteListColumn(program.Process(), list, 2);
    // Fatal, because the loop indexes the shown columns by the reference's row count.
    ASSERT_EQ(addresses.size(), expected.size());
    for (size_t row = 0; row < expected.size(); ++row)
    {
        char address[16];
        // Eight upper-case digits, padded with zeros: 0x80f4 becomes "0x000080F4".
        std::snprintf(address, sizeof address, "0x%08X", static_cast<unsigned>(expected[row].address));
        EXPECT_EQ(Narrow(addresses[row]), address) << "row " << row;
        EXPECT_EQ(Narrow(lines[row]), std::to_string(expected[row].line)) << "row " << row;
        EXPECT_EQ(Narrow(files[row]), expected[row].file) << "row " << row;
    }
}

// A missing or empty string comes back as "(none)", so the caller's comparison fails with readable
// text. The length counts characters and can include the terminating null, which is stripped
// because std::wstring would otherwise compare it.
std::wstring VersionString(const std::vector<BYTE>& info, const std::wstring& block, const wchar_t* name)
{
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = L"\\StringFileInfo\\" + block + L"\\" + name;
    if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || value == nullptr || length == 0)
        return L"(none)";
    std::wstring text(static_cast<const wchar_t*>(value), length);
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return text;
}

TEST(VersionResource, NamesTheProgramItsVersionAndItsMakers)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(ZENTREL_EXE, &ignored);
    ASSERT_GT(size, 0u) << "no version resource, error " << GetLastError();
    // VerQueryValueW returns pointers into this buffer, so it must stay alive and unresized while
    // fixed and translation are in use.
    std::vector<BYTE> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(ZENTREL_EXE, 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // MAKELONG takes the low word first, so the major number lands in the high word: 1.2 gives
    // 0x00010002.
    const DWORD versionMS = MAKELONG(ZENTREL_VERSION_MINOR, ZENTREL_VERSION_MAJOR);
    EXPECT_EQ(fixed->dwFileVersionMS, versionMS);
    EXPECT_EQ(fixed->dwProductVersionMS, versionMS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    // The string table Explorer reads is the one the translation names.
    struct Translation
    {
        WORD language;
        WORD codePage;
    }* translation = nullptr;
    ASSERT_TRUE(
        VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
    // The value is an array of language and code page pairs; one is enough, as only the first is
    // read.
    ASSERT_GE(length, sizeof(Translation));
    wchar_t block[9];
    // Four hex digits each, so eight characters and the null fill the block exactly: 0x0409 and
    // 0x04B0 give "040904b0".
    swprintf(block, 9, L"%04x%04x", translation->language, translation->codePage);

    const std::wstring version = Widen(ZENTREL_VERSION);
    struct Expected
    {
        const wchar_t* name;
        std::wstring text;
    } expected[] = {
        {L"ProductName", L"Zentrel"},
        {L"FileDescription", L"Zentrel ELF viewer"},
        {L"FileVersion", version},
        {L"ProductVersion", version},
        {L"CompanyName", L"The Zentrel developers"},
        {L"LegalCopyright", L"Copyright (C) The Zentrel developers"},
        {L"OriginalFilename", L"Zentrel.exe"},
    };
    for (const Expected& e : expected)
        EXPECT_EQ(Narrow(VersionString(info, block, e.name)), Narrow(e.text)) << Narrow(e.name);
}

} // namespace
