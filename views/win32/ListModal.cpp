#include "views/win32/ListModal.h"

namespace {

int g_modalDepth = 0;

const wchar_t kTitle[] = L"Zentrel";

} // namespace

const wchar_t kListNoMemory[] = L"There is not enough memory to do this. Nothing was changed.";

CModalScope::CModalScope()
{
    ++g_modalDepth;
}

CModalScope::~CModalScope()
{
    --g_modalDepth;
}

bool IsListCommandModal()
{
    return g_modalDepth > 0;
}

void TellFromList(HWND list, const std::wstring& message, UINT icon)
{
    const CModalScope modal;
    MessageBoxW(GetAncestor(list, GA_ROOT), message.c_str(), kTitle, icon);
    SetFocus(list);
}
