// Entry function: the whole command line, every double quote removed, is one
// path to open before the frame is shown. A narrow line that does not spell
// the wide one (the system maps characters that the code page lacks to
// look-alikes or '?') opens nothing: it could name another file.
#include <stdexcept>
#include <string>

#include <windows.h>

#include "app/PathRules.h"
#include "app/ZentrelFrame.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    std::string path;
    std::string refusal;
    try
    {
        path = CommandLinePath(commandLine != nullptr ? commandLine : "", GetCommandLineW());
    }
    catch (const std::runtime_error& error)
    {
        refusal = error.what();
    }

    CZentrelFrame frame(path);
    // Like a load error, the box comes before the frame is shown.
    if (!refusal.empty())
        MessageBoxA(frame.hwnd, refusal.c_str(), nullptr, MB_ICONERROR);
    frame.Center(nullptr);
    frame.Show(SW_SHOW);
    Framework::Win32::CWindow::RunMessageLoop(&frame);
    return 0;
}
