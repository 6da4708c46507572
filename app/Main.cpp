// Entry function: the whole command line, every double quote removed, is one
// path to open before the frame is shown.
#include <string>

#include <windows.h>

#include <boost/algorithm/string/erase.hpp>

#include "app/ZentrelFrame.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    std::string path(commandLine != nullptr ? commandLine : "");
    boost::algorithm::erase_all(path, "\"");

    CZentrelFrame frame(path);
    frame.EndProcessWithWindow();
    frame.Center(nullptr);
    frame.Show(SW_SHOW);
    Framework::Win32::CWindow::RunMessageLoop(&frame);
    return 0;
}
