#include "FolderChoice.h"

#include "install/InstallFolder.h"

namespace installer {

std::string ChooseTypedFolder(const std::string& typed, const std::string& current)
{
    // A text that is no full folder on a drive (a single letter, "D:x", ".\\rel") is refused and
    // the old folder stays; any other is taken in its normal form, with its backslash.
    std::string folder;
    return NormalFolder(typed, folder) == FolderProblem::None ? folder : current;
}

int32_t ProgressPercentage(int32_t done, int32_t step)
{
    if (step == 0)
        return 0;
    return static_cast<int32_t>(static_cast<int64_t>(done) * 10 / static_cast<int64_t>(step));
}

} // namespace installer
