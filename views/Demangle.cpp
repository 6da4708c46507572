#include "views/Demangle.h"

#include <csetjmp>
#include <cstring>

// The C++ runtime's demangler with its text handed out a piece at a time
// (the one std::terminate uses; libstdc++ has it in every build). It
// allocates nothing: its parse and its printing live on the stack.
extern "C" int __gcclibcxx_demangle_callback(const char* mangled, void (*callback)(const char*, size_t, void*),
                                             void* opaque);

namespace {

struct Output
{
    char* data;
    size_t size;
    std::jmp_buf stop;
};

// Leaves the demangler at once when its text would pass the bound: it runs
// in C frames that hold nothing to release.
void Collect(const char* text, size_t size, void* opaque)
{
    Output* out = static_cast<Output*>(opaque);
    if (size > kMaxDemangledLength - out->size)
        std::longjmp(out->stop, 1);
    std::memcpy(out->data + out->size, text, size);
    out->size += size;
}

// name is NUL-terminated; scratch holds kMaxDemangledLength bytes.
bool DemangleInto(const char* name, char* scratch, size_t& length)
{
    Output out;
    out.data = scratch;
    out.size = 0;
    if (setjmp(out.stop) != 0)
        return false;
    if (__gcclibcxx_demangle_callback(name, &Collect, &out) != 0)
        return false;
    length = out.size;
    return true;
}

bool Contains(const std::string& name, const char* part)
{
    return name.find(part) != std::string::npos;
}

// A pack expansion walks its pattern to find the pack without printing it
// when the pack is empty ("JE"), and so does a pack count ("sP"): a walk the
// text bound does not see, over a pattern whose substitutions may nest.
// Each back reference ("S_", "S<seq>_") can at most double what a walk
// visits, so such a name is demangled only while its length times two to
// the power of its references stays within kMaxSilentWalk. The real names
// of this kind in this machine's libraries reach 2^21.4.
constexpr double kMaxSilentWalk = 16777216.0; // 2^24

bool WalksWithinBound(const std::string& name)
{
    if (!(Contains(name, "Dp") || Contains(name, "sp")) || !(Contains(name, "JE") || Contains(name, "sP")))
        return true;
    double walk = static_cast<double>(name.size());
    for (size_t at = 0; at < name.size(); ++at)
    {
        if (name[at] != 'S')
            continue;
        size_t end = at + 1;
        while (end < name.size() && ((name[end] >= '0' && name[end] <= '9') || (name[end] >= 'A' && name[end] <= 'Z')))
            ++end;
        if (end < name.size() && name[end] == '_')
        {
            walk *= 2;
            if (walk > kMaxSilentWalk)
                return false;
        }
    }
    return true;
}

// The demangled text of a mangled name (version suffix apart) within the
// bounds, or false.
bool DemangleBounded(const std::string& name, std::vector<char>& scratch, std::string& out)
{
    if (name.size() > kMaxMangledLength || name.find('\0') != std::string::npos)
        return false;
    if (!WalksWithinBound(name))
        return false;
    scratch.resize(kMaxDemangledLength);
    size_t length = 0;
    if (!DemangleInto(name.c_str(), scratch.data(), length))
        return false;
    out.assign(scratch.data(), length);
    return true;
}

// As c++filt: the name before the first '@' is demangled, the rest kept.
std::string Demangle(const std::string& name, std::vector<char>& scratch)
{
    if (!IsMangledName(name))
        return name;
    const size_t at = name.find('@');
    std::string result;
    if (!DemangleBounded(at == std::string::npos ? name : name.substr(0, at), scratch, result))
        return name;
    if (at != std::string::npos)
        result.append(name, at, std::string::npos);
    return result;
}

} // namespace

bool IsMangledName(const std::string& name)
{
    return name.size() > 2 && name[0] == '_' && name[1] == 'Z';
}

std::string DemangleName(const std::string& name)
{
    std::vector<char> scratch;
    return Demangle(name, scratch);
}

CDemangledNames::CDemangledNames() = default;
CDemangledNames::~CDemangledNames() = default;

const std::string* CDemangledNames::Find(const char* data, size_t size)
{
    if (data == m_lastData && size == m_lastSize)
        return m_lastText;
    const std::string* text = Lookup(std::string_view(data, size), nullptr);
    m_lastData = data;
    m_lastSize = size;
    m_lastText = text;
    return text;
}

const std::string* CDemangledNames::Find(const std::string& name)
{
    return Lookup(name, &name);
}

const std::string* CDemangledNames::Lookup(std::string_view name, const std::string* owned)
{
    if (name.size() <= 2 || name[0] != '_' || name[1] != 'Z')
        return nullptr;
    // Past the bound a name reads the same: known without a look.
    if (name.substr(0, kMaxMangledLength + 1).find('@') == std::string_view::npos && name.size() > kMaxMangledLength)
        return nullptr;
    auto found = m_byName.find(name);
    if (found == m_byName.end())
    {
        const std::string mangled(name);
        std::string readable = Demangle(mangled, m_scratch);
        ++m_demanglings;
        if (readable == mangled)
            readable.clear();
        if (owned != nullptr)
        {
            m_ownedNames.push_back(*owned);
            name = m_ownedNames.back();
        }
        found = m_byName.emplace(name, std::move(readable)).first;
    }
    return found->second.empty() ? nullptr : &found->second;
}

void CDemangledNames::Clear()
{
    m_byName.clear();
    m_ownedNames.clear();
    m_lastData = nullptr;
    m_lastSize = 0;
    m_lastText = nullptr;
    m_demanglings = 0;
    std::vector<char>().swap(m_scratch);
}
