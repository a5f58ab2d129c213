// The folder rules from untrusted text: a typed folder and the registry's "InstallLocation". A
// folder that is taken is absolute, in normal form (taking it again changes nothing), ends in a
// backslash and fits the 512-byte folder buffer; a refused one changes nothing.
#include "install/InstallFolder.h"
#include "installer/FolderChoice.h"
#include "tests/install/RecordingInstallPlatform.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void CheckNormal(const std::string& folder)
{
    std::string again;
    if (folder.size() < 3 || folder.size() > 511 || folder[1] != ':' || folder[2] != '\\' || folder.back() != '\\' ||
        NormalFolder(folder, again) != FolderProblem::None || again != folder)
        std::abort();
    // Byte searches for "\\.\\" would misread trail bytes 0x5C; taking the folder again (above)
    // finds any "." or ".." left. No trail byte is below 0x40, so a slash is a slash.
    if (folder.find('/') != std::string::npos)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string normal;
    if (NormalFolder(text, normal) == FolderProblem::None)
        CheckNormal(normal);
    else if (!normal.empty())
        std::abort();

    const std::string current = "C:\\Old\\";
    const std::string chosen = installer::ChooseTypedFolder(text, current);
    if (chosen != current)
        CheckNormal(chosen);
    ApplyFolderRule(text);

    // As the registry's value: the text up to its first zero, as the platform reads it.
    PackageInfo info;
    testutil::RecordingInstallPlatform platform;
    platform.installLocation = std::string(text.c_str());
    CheckNormal(DefaultInstallFolder(info, platform));
    return 0;
}
