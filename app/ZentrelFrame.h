// The main frame: an MDI frame with the menu, at most one open document, the
// load error box and the About box.
#pragma once

#include <string>

#include <windows.h>

#include "framework/win32/MDI.h"

class CZentrelEx;

class CZentrelFrame : public Framework::Win32::CMDIFrame
{
public:
    // Creates the frame hidden, with its client and menu; a non-empty path is
    // loaded at once, so its error box comes before the frame is shown.
    explicit CZentrelFrame(const std::string& path);
    ~CZentrelFrame() override;

    // Always 1: the command also reaches the MDI frame's default processing.
    int OnCommand(WPARAM command, unsigned int notificationCode, HWND control) override;
    // Files dropped on the frame open as if chosen in the open-file dialog,
    // unless a modal window (dialog, message box, popup menu) is up: then
    // nothing opens. Everything else is the MDI frame's default processing.
    int OnWndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // File > Open: the open-file dialog, then OpenPath of the chosen path.
    void Open();
    // A path chosen by the user: NarrowPath's check (its message in an error
    // box when it fails, the open document kept), then Load.
    void OpenPath(const std::wstring& path);
    // Closes the current document, then opens path; every failure is
    // reported in an error box and leaves the frame without a document.
    // Retired lists that hold more than kRetiredRowsKeptOnLoad rows are
    // freed first; a load that runs out of memory frees every retired list
    // and is tried once more before it is reported.
    void Load(const std::string& path);
    void CloseDocument();
    void ShowAbout();

    // The open document (possibly hidden by its close box), or null.
    CZentrelEx* GetDocument() const { return m_document; }

private:
    CZentrelEx* m_document = nullptr;
};
