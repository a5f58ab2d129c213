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

} // namespace installer
