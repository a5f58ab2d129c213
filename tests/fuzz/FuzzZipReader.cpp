// ZIP archives from untrusted bytes: opening, finding and extracting every entry never crashes or
// reads past the archive. Entries claiming more than 4 MiB are skipped to keep memory small.
#include "ui/skin/ZipReader.h"

#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size + 1]);
    if (size > 0)
        std::memcpy(copy.get(), data, size);
    std::unique_ptr<SkinUI::ZipReader> zip = SkinUI::ZipReader::OpenMemory(copy.get(), size);
    if (!zip)
        return 0;
    zip->FindEntry("test.xml");
    zip->FindEntry("IMAGES\\BUTTON.BIN");
    for (int i = 0; i < zip->GetEntryCount(); ++i) {
        const uint32_t entrySize = zip->GetEntrySize(i);
        if (entrySize > (4u << 20))
            continue;
        std::vector<uint8_t> out(entrySize + 1);
        zip->Extract(i, out.data(), entrySize);
    }
    return 0;
}
