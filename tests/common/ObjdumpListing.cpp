#include "tests/common/ObjdumpListing.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace TestSupport {

namespace {

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

std::string Trimmed(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return text.substr(begin, end - begin);
}

// Takes the first "<...>" out of text into symbol.
void TakeSymbol(std::string& text, std::string& symbol)
{
    const size_t open = text.find(" <");
    const size_t close = open == std::string::npos ? open : text.find('>', open);
    if (close == std::string::npos)
        return;
    if (symbol.empty())
        symbol = text.substr(open + 2, close - open - 2);
    text = Trimmed(text.substr(0, open) + text.substr(close + 1));
}

// "08000040 <deregister_tm_clones>:" -> the name.
bool ParseLabel(const std::string& line, std::string& name, uint32_t& address)
{
    const size_t open = line.find(" <");
    if (open == std::string::npos || open == 0 || line.size() < 3 || line.compare(line.size() - 2, 2, ">:") != 0)
        return false;
    for (size_t i = 0; i < open; ++i)
        if (!IsHex(line[i]))
            return false;
    name = line.substr(open + 2, line.size() - open - 4);
    address = static_cast<uint32_t>(std::stoul(line.substr(0, open), nullptr, 16));
    return true;
}

bool ParseLine(const std::string& line, bool x86, ObjdumpLine& out)
{
    size_t at = 0;
    while (at < line.size() && line[at] == ' ')
        ++at;
    const size_t digits = at;
    while (at < line.size() && IsHex(line[at]))
        ++at;
    if (at == digits || at - digits > 8 || at >= line.size() || line[at] != ':')
        return false;
    out.address = static_cast<uint32_t>(std::stoul(line.substr(digits, at - digits), nullptr, 16));
    ++at;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    // Pairs of hex digits, each followed by a space (the last by a tab in
    // data lines).
    while (at + 2 <= line.size() && IsHex(line[at]) && IsHex(line[at + 1]) &&
           (at + 2 == line.size() || line[at + 2] == ' ' || line[at + 2] == '\t'))
    {
        if (!out.bytes.empty())
            out.bytes += ' ';
        out.bytes.append(line, at, 2);
        at += 2;
        if (at < line.size() && line[at] == ' ')
            ++at;
        if (at < line.size() && line[at] == '\t')
            break;
    }
    if (out.bytes.empty())
        return false;
    const std::string rest = Trimmed(line.substr(at));
    const size_t tab = rest.find('\t');
    out.mnemonic = Trimmed(rest.substr(0, tab));
    std::string operands = tab == std::string::npos ? std::string() : Trimmed(rest.substr(tab + 1));
    const size_t comment = operands.find(x86 ? " # " : " @ ");
    if (comment != std::string::npos)
    {
        out.comment = Trimmed(operands.substr(comment + 3));
        operands = Trimmed(operands.substr(0, comment));
    }
    else if (operands.compare(0, 2, x86 ? "# " : "@ ") == 0)
    {
        out.comment = Trimmed(operands.substr(2));
        operands.clear();
    }
    TakeSymbol(operands, out.symbol);
    std::string comment_ = out.comment;
    TakeSymbol(comment_, out.symbol);
    out.operands = Trimmed(operands);
    return true;
}

} // namespace

const ObjdumpLine* ObjdumpListing::Find(const std::string& section, uint32_t address) const
{
    const auto found = sections.find(section);
    if (found == sections.end())
        return nullptr;
    const auto line = found->second.find(address);
    return line == found->second.end() ? nullptr : &line->second;
}

size_t ObjdumpListing::LineCount() const
{
    size_t count = 0;
    for (const auto& section : sections)
        count += section.second.size();
    return count;
}

ObjdumpListing ReadObjdumpListing(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    ObjdumpListing listing;
    std::string line;
    std::string section;
    std::string function;
    uint32_t functionAddress = 0;
    bool x86 = false;
    const std::string sectionStart = "Disassembly of section ";
    while (std::getline(in, line))
    {
        if (line.find("file format elf32-i386") != std::string::npos ||
            line.find("file format elf32-x86-64") != std::string::npos)
            x86 = true;
        if (line.compare(0, sectionStart.size(), sectionStart) == 0)
        {
            section = line.substr(sectionStart.size());
            if (!section.empty() && section.back() == ':')
                section.pop_back();
            continue;
        }
        std::string label;
        uint32_t labelAddress = 0;
        if (ParseLabel(line, label, labelAddress))
        {
            function = label;
            functionAddress = labelAddress;
            continue;
        }
        ObjdumpLine parsed;
        if (!ParseLine(line, x86, parsed))
            continue;
        parsed.function = function;
        parsed.functionAddress = functionAddress;
        listing.sections[section][parsed.address] = parsed;
    }
    if (listing.sections.empty())
        throw std::runtime_error(path + " holds no instruction");
    return listing;
}

std::vector<DisassemblyReference> DisassemblyReferences()
{
    std::vector<DisassemblyReference> references;
    std::stringstream list(ZENTREL_DISASSEMBLY_REFERENCES);
    std::string entry;
    while (std::getline(list, entry, ','))
    {
        const size_t equals = entry.find('=');
        if (equals == std::string::npos)
            continue;
        references.push_back({entry.substr(0, equals), entry.substr(equals + 1)});
    }
    return references;
}

} // namespace TestSupport
