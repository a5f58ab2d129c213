/*
 * Judges a stored name by its bytes alone, without looking at the disk. IsSafeRecordName splits
 * the name into components and puts each non-empty one through the dot and device tests;
 * IsServerFileName is a separate search. RecordUnpacker relies on the first before joining a name
 * to its path.
 */
#include "RecordName.h"

#include "package/PackageTexts.h"

namespace package {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsOnlyDotsAndSpaces(std::string_view component)
{
    return component.find_first_not_of(". ") == std::string_view::npos;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// `upper` must already be in capitals, since only `text` is folded.
bool EqualsUpper(std::string_view text, std::string_view upper)
{
    if (text.size() != upper.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (Upper(text[i]) != upper[i])
            return false;
    }
    return true;
}

} // namespace

bool IsDeviceName(std::string_view component)
{
    // Cutting at the first dot turns "nul .tar.gz" into "nul ", and the loop then trims it to
    // "nul".
    std::string_view stem = component.substr(0, component.find('.'));
    while (!stem.empty() && stem.back() == ' ')
        stem.remove_suffix(1);
    for (std::string_view device : { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$" }) {
        if (EqualsUpper(stem, device))
            return true;
    }
    // The length test comes first so that stem[3] exists; "COM10" has five characters and is no
    // device here.
    return stem.size() == 4 && (EqualsUpper(stem.substr(0, 3), "COM") || EqualsUpper(stem.substr(0, 3), "LPT")) &&
           stem[3] >= '0' && stem[3] <= '9';
}

bool IsSafeRecordName(std::string_view name)
{
    if (name.empty())
        return true;
    if (name[0] != '/' || (name.size() > 1 && IsSeparator(name[1])))
        return false;
    if (name.find('\0') != std::string_view::npos || name.find(':') != std::string_view::npos)
        return false;
    size_t componentStart = 1;
    // Runs one past the last byte so the final component is tested too: in "/a/..", ".." is cut
    // out at pos 5.
    for (size_t pos = 1; pos <= name.size(); ++pos) {
        if (pos < name.size() && !IsSeparator(name[pos]))
            continue;
        const std::string_view component = name.substr(componentStart, pos - componentStart);
        if (!component.empty() && (IsOnlyDotsAndSpaces(component) || IsDeviceName(component)))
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
