// The installer's command line from untrusted text: parsing never reads past the input, reads the
// same way twice, and a line it takes with /D= gives a folder in normal form (or one it marks as
// holding a character GBK cannot hold, which the installer refuses).
#include "install/InstallFolder.h"
#include "install/InstallerCommandLine.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string line(reinterpret_cast<const char*>(data), size);
    const std::string arguments = ArgumentsOf(line);
    if (arguments.size() > line.size())
        std::abort();
    InstallerOptions first, second;
    std::string firstError, secondError;
    const bool taken = ParseInstallerCommandLine(line, first, firstError);
    if (ParseInstallerCommandLine(line, second, secondError) != taken || firstError != secondError ||
        first.folder != second.folder || first.silent != second.silent || first.logPath != second.logPath)
        std::abort();
    if (taken == firstError.empty() ? false : true)
        std::abort();
    if (first.folderNotInGbk != (first.folder.find(kNotInGbk) != std::string::npos))
        std::abort();
    if (taken && !first.folder.empty() && !first.folderNotInGbk) {
        const std::string folder = FolderFromCommandLine(first.folder);
        std::string again;
        if (folder.empty() || NormalFolder(folder, again) != FolderProblem::None || again != folder)
            std::abort();
    }
    return 0;
}
