// proof_make_hostile OUTDIR [FIXTURE...]: writes the hostile set made from
// the fixtures (the set's bases by default) into OUTDIR, one file per case, for
// seeding the fuzzers and for looking at a case by hand.
// proof_make_hostile --relocations COUNT FILE: writes one file with a REL
// section of COUNT entries, for timing how long its table takes to open.
// proof_make_hostile --overlapping COUNT COPIES FILE: COPIES relocation
// sections over one run of COUNT entries (131072 16385: 2,147,614,720 rows,
// a list of 100,000,000), for timing work on the rows a list can show.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/common/Fixtures.h"
#include "tests/common/HostileFiles.h"

namespace {

bool Write(const std::string& path, const TestSupport::Bytes& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file && (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    if (file)
        std::fclose(file);
    if (!written)
        std::fprintf(stderr, "proof_make_hostile: cannot write %s\n", path.c_str());
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--relocations")
    {
        const unsigned long count = std::strtoul(argv[2], nullptr, 10);
        // Eight bytes an entry; the section's size is 32-bit.
        if (count == 0 || count > 0x1FFFFFFFul)
        {
            std::fprintf(stderr, "proof_make_hostile: COUNT must be 1 to %lu\n", 0x1FFFFFFFul);
            return 2;
        }
        if (!Write(argv[3], Proof::MakeManyRelocations(static_cast<unsigned>(count)).bytes))
            return 1;
        std::printf("%lu relocations\n", count);
        return 0;
    }
    if (argc == 5 && std::string(argv[1]) == "--overlapping")
    {
        const unsigned long count = std::strtoul(argv[2], nullptr, 10);
        const unsigned long copies = std::strtoul(argv[3], nullptr, 10);
        if (count == 0 || count > 0x1FFFFFFFul || copies == 0 || copies > 0xFFFEul)
        {
            std::fprintf(stderr, "proof_make_hostile: COUNT 1 to %lu, COPIES 1 to 65534\n", 0x1FFFFFFFul);
            return 2;
        }
        const Proof::HostileCase made =
            Proof::MakeOverlappingRelocations(static_cast<unsigned>(count), static_cast<unsigned>(copies));
        if (!Write(argv[4], made.bytes))
            return 1;
        std::printf("%lu sections of %lu relocations\n", copies, count);
        return 0;
    }
    if (argc < 2)
    {
        std::fprintf(stderr,
                     "usage: proof_make_hostile OUTDIR [FIXTURE...]\n"
                     "       proof_make_hostile --relocations COUNT FILE\n"
                     "       proof_make_hostile --overlapping COUNT COPIES FILE\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::vector<std::string> names(argv + 2, argv + argc);
    if (names.empty())
        names = Proof::HostileBases();
    unsigned written = 0;
    for (const std::string& name : names)
    {
        const auto bytes = TestSupport::ReadFileBytes(TestSupport::FixturePath(name));
        auto cases = Proof::MakeStructureCases(name, bytes);
        // The identification bytes need one base only.
        if (name == "hello.o")
        {
            const auto ident = Proof::MakeIdentCases(name, bytes);
            cases.insert(cases.end(), ident.begin(), ident.end());
        }
        for (const Proof::HostileCase& hostile : cases)
        {
            if (!Write(folder + "/" + hostile.name, hostile.bytes))
                return 1;
            ++written;
        }
    }
    for (const Proof::HostileCase& hostile : Proof::MakeDwarfPageCases())
    {
        if (!Write(folder + "/" + hostile.name, hostile.bytes))
            return 1;
        ++written;
    }
    const Proof::HostileCase bombs = Proof::MakeDemanglingBombs();
    if (!Write(folder + "/" + bombs.name, bombs.bytes))
        return 1;
    ++written;
    std::printf("%u files\n", written);
    return 0;
}
