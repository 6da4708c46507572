/*
 * Turns what CDwarf finds for an address into text for display. FindFrames converts each
 * DwarfFrame to a SourceFrame with wide strings, and NameSource and SourceFrameLines join such
 * frames into one line or a line per frame. The order CDwarf gives is kept all the way through;
 * both joiners treat index 0 as the innermost frame and put "inlined into" before the later ones.
 */
#include "views/DwarfSourceNamer.h"

#include "elf/Dwarf.h"
#include "views/Demangle.h"
#include "views/ElfTableModel.h"

namespace {

std::string BaseName(const std::string& path)
{
    // Either separator ends the directory part: "src/a.c" and "src\a.c" both give "a.c". A path
    // that ends in a separator gives an empty name.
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

    // The result is dropped: the lookup is made for what CDwarf reads on the way, so address 0
    // need not have a source position.
    void Prepare() override { m_dwarf.FindSource(0); }

    std::vector<SourceFrame> FindFrames(uint32_t address) override
    {
        const std::vector<DwarfFrame> found = m_dwarf.FindSource(address);
        std::vector<SourceFrame> frames(found.size());
        for (size_t i = 0; i < found.size(); ++i)
        {
            AppendWide(frames[i].function,
                       found[i].function.empty() ? std::string("??") : DemangleName(found[i].function));
            AppendWide(frames[i].file, BaseName(found[i].file));
            frames[i].line = found[i].line;
        }
        return frames;
    }

private:
    CDwarf& m_dwarf;
};

} // namespace

std::wstring SourcePosition(const SourceFrame& frame)
{
    std::wstring text = frame.file;
    text += L':';
    AppendDecimal(text, frame.line);
    return text;
}

std::vector<std::wstring> SourceFrameLines(const std::vector<SourceFrame>& frames)
{
    std::vector<std::wstring> lines;
    for (size_t i = 0; i < frames.size(); ++i)
        lines.push_back((i > 0 ? L"inlined into " : L"") + frames[i].function + L" at " + SourcePosition(frames[i]));
    return lines;
}

std::wstring CSourceNamer::NameSource(uint32_t address)
{
    const std::vector<SourceFrame> frames = FindFrames(address);
    std::wstring text;
    for (size_t i = 0; i < frames.size(); ++i)
    {
        if (i > 0)
            text += L", inlined into ";
        // One frame: the symbol before it names the function already.
        if (frames.size() > 1)
            text += frames[i].function + L" at ";
        text += SourcePosition(frames[i]);
    }
    return text;
}

std::unique_ptr<CSourceNamer> MakeDwarfSourceNamer(CDwarf& dwarf)
{
    return std::unique_ptr<CSourceNamer>(new CDwarfSourceNamer(dwarf));
}
