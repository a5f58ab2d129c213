#include "FolderChoice.h"

#include "install/InstallFolder.h"

namespace installer {

std::string ChooseTypedFolder(const std::string& typed, const std::string& current)
{
    if (typed.empty())
        return current;
    if (EndsWithBackslash(typed))
        return typed;
    // The rule leaves a text without a backslash as it is only when it is no usable folder: a
    // single character, or ":" before the last character ("D" or "D:x").
    const std::string ruled = ApplyFolderRule(typed);
    return ruled == typed ? current : ruled;
}

int32_t ProgressPercentage(int32_t done, int32_t step)
{
    if (step == 0)
        return 0;
    return static_cast<int32_t>(static_cast<int64_t>(done) * 10 / static_cast<int64_t>(step));
}

} // namespace installer
