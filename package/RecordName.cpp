#include "RecordName.h"

#include "package/PackageTexts.h"

namespace package {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsOnlyDotsAndSpaces(std::string_view component)
{
    return component.find_first_not_of(". ") == std::string_view::npos;
}

} // namespace

bool IsSafeRecordName(std::string_view name)
{
    if (name.empty())
        return true;
    if (name[0] != '/' || (name.size() > 1 && IsSeparator(name[1])))
        return false;
    if (name.find('\0') != std::string_view::npos || name.find(':') != std::string_view::npos)
        return false;
    size_t componentStart = 1;
    for (size_t pos = 1; pos <= name.size(); ++pos) {
        if (pos < name.size() && !IsSeparator(name[pos]))
            continue;
        const std::string_view component = name.substr(componentStart, pos - componentStart);
        if (!component.empty() && IsOnlyDotsAndSpaces(component))
            return false;
        componentStart = pos + 1;
    }
    return true;
}

bool IsServerFileName(std::string_view name)
{
    return name.find(kServerArchiveMarker) != std::string_view::npos ||
           name.find(kServerProgramMarker) != std::string_view::npos;
}

} // namespace package
