// Find (Ctrl+F in a list): a modal dialog that asks for the text to find and
// whether case counts.
#pragma once

#include <windows.h>

#include <string>

// title: what the list holds ("Find Symbol" in the symbol lists, "Find" in
// the tables). The dialog opens with text, selected, and matchCase; true,
// with both set to what the user confirmed, on Enter (OK); false, both left
// as they were, when it is cancelled or its text does not fit in memory.
bool ShowFindDialog(HWND owner, const wchar_t* title, std::wstring& text, bool& matchCase);
