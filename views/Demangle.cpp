#include "views/Demangle.h"

#include <cstdlib>
#include <cxxabi.h>

bool IsMangledName(const std::string& name)
{
    return name.size() > 2 && name[0] == '_' && name[1] == 'Z';
}

std::string DemangleName(const std::string& name)
{
    if (!IsMangledName(name))
        return name;
    int status = 0;
    char* demangled = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    if (demangled == nullptr)
        return name;
    std::string result = status == 0 ? std::string(demangled) : name;
    std::free(demangled);
    return result;
}
