// Record streams from untrusted bytes, unpacked for real into a scratch folder that is emptied
// after every input: the walk never reads past the stream and never writes outside the product
// folder.
#include "common/FileSystem.h"
#include "install/ProgressBarAdapters.h"
#include "package/RecordUnpacker.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <string>
#include <unistd.h>

namespace {

std::string g_root;    // Linux path of the scratch folder
std::string g_base;    // installer path of the product folder inside it

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

void Setup()
{
    char pattern[] = "/tmp/pos-fuzz-walker-XXXXXX";
    if (!::mkdtemp(pattern))
        std::abort();
    g_root = pattern;
    if (!files::NativeToAnsiPath(g_root + "/P/", g_base))
        std::abort();
    std::freopen("/dev/null", "w", stdout); // the walk's diagnostic lines
    std::atexit([] { ::nftw(g_root.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); });
}

// Everything the walk made must be inside the product folder.
void CheckAndEmpty()
{
    ::nftw(g_root.c_str(), [](const char* path, const struct stat*, int, struct FTW* ftw) -> int {
        const std::string p = path;
        if (ftw->level == 1 && p != g_root + "/P")
            std::abort();
        return 0;
    }, 16, FTW_PHYS);
    const std::string product = g_root + "/P";
    ::nftw(product.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (g_root.empty())
        Setup();
    if (size == 0)
        return 0;
    // The first byte picks the point's role; an exact-size copy makes over-reads visible.
    const bool mainPoint = data[0] & 1;
    std::unique_ptr<uint8_t[]> stream(new uint8_t[size - 1]);
    std::memcpy(stream.get(), data + 1, size - 1);
    UnpackRecords(stream.get(), size - 1, g_base.c_str(), mainPoint);
    CheckAndEmpty();
    return 0;
}
