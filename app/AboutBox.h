// The About box: a task dialog with two links, or a message box where the
// task dialog is missing.
#pragma once

#include <string>

#include <windows.h>

// Texts of the About box.
namespace About {
extern const wchar_t* const Title;   // "About Zentrel"
extern const wchar_t* const Heading; // "Zentrel v1.00"
// The task dialog's content, with the links "mail" and "website".
extern const wchar_t* const Content;
extern const wchar_t* const MailUri;    // opened for the link "mail"
extern const wchar_t* const WebSiteUri; // opened for the link "website"

// The message box text used where the task dialog is missing.
std::wstring FallbackText();

// The task dialog when library exports TaskDialogIndirect, else the message
// box. The frame passes "comctl32.dll".
void Show(HWND owner, const wchar_t* library);

// The task dialog's callback: its two links open in the shell.
HRESULT CALLBACK DialogCallback(HWND window, UINT notification, WPARAM wParam, LPARAM lParam, LONG_PTR referenceData);
} // namespace About
