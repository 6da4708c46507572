#include "views/DwarfSourceNamer.h"

#include <vector>

#include "elf/Dwarf.h"
#include "views/Demangle.h"
#include "views/ElfTableModel.h"

namespace {

std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class CDwarfSourceNamer : public CSourceNamer
{
public:
    explicit CDwarfSourceNamer(CDwarf& dwarf)
        : m_dwarf(dwarf)
    {
    }

    void Prepare() override { m_dwarf.FindSource(0); }

    std::wstring NameSource(uint32_t address) override
    {
        const std::vector<DwarfFrame> frames = m_dwarf.FindSource(address);
        std::wstring text;
        for (size_t i = 0; i < frames.size(); ++i)
        {
            if (i > 0)
                text += L", inlined into ";
            // One frame: the symbol before it names the function already.
            if (frames.size() > 1)
            {
                AppendWide(text, frames[i].function.empty() ? std::string("??") : DemangleName(frames[i].function));
                text += L" at ";
            }
            AppendWide(text, BaseName(frames[i].file));
            text += L':';
            AppendDecimal(text, frames[i].line);
        }
        return text;
    }

private:
    CDwarf& m_dwarf;
};

} // namespace

std::unique_ptr<CSourceNamer> MakeDwarfSourceNamer(CDwarf& dwarf)
{
    return std::unique_ptr<CSourceNamer>(new CDwarfSourceNamer(dwarf));
}
