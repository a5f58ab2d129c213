// Info blocks from untrusted bytes: parsing never reads past the input, and whatever parses
// serializes back to the same leading bytes; integrity sums that parse serialize back to theirs.
#include "package/InfoBlock.h"
#include "package/PackageIntegrity.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using package::InfoBlock;
    using package::InfoParseDepth;
    InfoBlock table;
    InfoBlock::Parse(data, size, InfoParseDepth::ChunkTable, table);
    InfoBlock whole;
    if (InfoBlock::Parse(data, size, InfoParseDepth::Everything, whole)) {
        const std::vector<uint8_t> again = whole.Serialize();
        if (again.size() > size || std::memcmp(again.data(), data, again.size()) != 0)
            std::abort();
        package::IntegrityRecord record;
        if (package::ReadIntegrity(whole, record) == package::IntegrityState::Present) {
            const std::vector<uint8_t> sums = record.Serialize();
            if (sums.size() > whole.trailing.size() || std::memcmp(sums.data(), whole.trailing.data(), sums.size()) != 0)
                std::abort();
        }
    }
    return 0;
}
