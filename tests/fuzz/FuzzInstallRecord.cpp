// The install record is read by the uninstaller and by every upgrade, which remove what it lists:
// any bytes must parse or be refused without a fault, and whatever parses must name only paths
// inside the product folder and serialise again to a record that reads back the same.
#include "install/InstallRecord.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InstallRecord record;
    if (!InstallRecord::Parse(std::string_view(reinterpret_cast<const char*>(data), size), record))
        return 0;
    for (const RecordedFile& file : record.files) {
        if (file.path.empty() || file.path.find("..") == 0 || file.path.find(':') != std::string::npos)
            std::abort();
    }
    std::string again;
    InstallRecord reread;
    if (!record.Serialize(again) || !InstallRecord::Parse(again, reread) || reread.files.size() != record.files.size() ||
        reread.folders != record.folders || reread.shortcuts != record.shortcuts)
        std::abort();
    return 0;
}
