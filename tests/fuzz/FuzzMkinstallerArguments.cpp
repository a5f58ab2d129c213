// mkinstaller's arguments from untrusted bytes, one argument per zero-separated piece: parsing
// never reads past them and answers the same way twice.
#include "tools/pack/CommandLine.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += char(data[i]);
    }
    pack::CommandLine first, second;
    std::string firstError, secondError;
    const bool taken = pack::ParseCommandLine(args, first, firstError);
    if (pack::ParseCommandLine(args, second, secondError) != taken || firstError != secondError)
        std::abort();
    uint64_t bytes = 0;
    pack::ParseSize(args.front(), bytes);
    pack::IsValidWindowsName(args.front());
    return 0;
}
