// proof_make_hostile OUTDIR [FIXTURE...]: writes the hostile set made from
// the fixtures (the set's bases by default) into OUTDIR, one file per case, for
// seeding the fuzzers and for looking at a case by hand.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/common/Fixtures.h"
#include "tests/common/HostileFiles.h"

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: proof_make_hostile OUTDIR [FIXTURE...]\n");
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
            const std::string path = folder + "/" + hostile.name;
            FILE* file = std::fopen(path.c_str(), "wb");
            if (!file || (!hostile.bytes.empty() &&
                          std::fwrite(hostile.bytes.data(), 1, hostile.bytes.size(), file) != hostile.bytes.size()))
            {
                std::fprintf(stderr, "proof_make_hostile: cannot write %s\n", path.c_str());
                return 1;
            }
            std::fclose(file);
            ++written;
        }
    }
    std::printf("%u files\n", written);
    return 0;
}
