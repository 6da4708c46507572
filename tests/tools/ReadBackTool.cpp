// readback.exe [--limit N] [--timeout S] FILE... | @LISTFILE
// Opens each file in turn in one real main frame and prints what the user
// sees (tree, pages, symbol list, hex view) as plain text; see ReadBack.h.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <io.h>

#include "tests/common/ReadBack.h"

int main(int argc, char** argv)
{
    _setmode(_fileno(stdout), _O_BINARY);
    unsigned limit = 0;
    unsigned timeout = 120;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--limit" && i + 1 < argc)
            limit = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (argument == "--timeout" && i + 1 < argc)
            timeout = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (argument.size() > 1 && argument[0] == '@')
        {
            std::ifstream list(argument.substr(1));
            if (!list)
            {
                std::fprintf(stderr, "inspect: cannot read %s\n", argument.c_str() + 1);
                return 2;
            }
            for (std::string line; std::getline(list, line);)
            {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (!line.empty())
                    paths.push_back(line);
            }
        }
        else
            paths.push_back(argument);
    }

    Proof::CInspector inspector;
    for (const std::string& path : paths)
    {
        Proof::ArmWatchdog(path, timeout);
        const std::string report = Proof::Format(inspector.Inspect(path, limit));
        Proof::DisarmWatchdog();
        std::fwrite(report.data(), 1, report.size(), stdout);
        std::fflush(stdout);
    }
    return 0;
}
