#include "InstallFolder.h"

#include "common/TextEncoding.h"

#include <algorithm>

namespace {

// The folder was read into a 512-byte buffer: with the backslash and the terminating zero it
// keeps at most 510 bytes, cut at a whole character.
constexpr size_t kMaxFolderBytes = 510;

std::string Bounded(const std::string& folder)
{
    size_t end = 0;
    for (size_t i = 0; i < folder.size();) {
        const size_t next = i + text::CharLength(folder, i);
        if (next > kMaxFolderBytes)
            break;
        end = i = next;
    }
    return folder.substr(0, end);
}

// The shape of a text's end, by whole characters.
struct TextEnd {
    size_t characters = 0;
    bool endsWithBackslash = false;
    bool colonBeforeLast = false;
};

TextEnd ReadEnd(const std::string& text)
{
    TextEnd end;
    size_t last = std::string::npos;     // start of the last character
    size_t previous = std::string::npos; // start of the one before it
    for (size_t i = 0; i < text.size(); i += text::CharLength(text, i)) {
        previous = last;
        last = i;
        ++end.characters;
    }
    auto isSingle = [&](size_t start, char ch) {
        return start != std::string::npos && text::CharLength(text, start) == 1 && text[start] == ch;
    };
    end.endsWithBackslash = isSingle(last, '\\');
    end.colonBeforeLast = isSingle(previous, ':');
    return end;
}

} // namespace

std::string ApplyFolderRule(const std::string& folder)
{
    const TextEnd end = ReadEnd(folder);
    if (folder.empty() || end.endsWithBackslash || end.characters == 1 || end.colonBeforeLast)
        return folder;
    return folder + "\\";
}

bool EndsWithBackslash(const std::string& folder) { return ReadEnd(folder).endsWithBackslash; }

std::string FolderFromCommandLine(const std::string& given)
{
    std::string folder = given;
    std::replace(folder.begin(), folder.end(), '/', '\\');
    return ApplyFolderRule(folder);
}

std::string DefaultInstallFolder(const PackageInfo& info, InstallPlatform& platform)
{
    const std::string earlier = platform.ReadInstallLocation(info.uninstallKey.c_str());
    if (!earlier.empty())
        return ApplyFolderRule(Bounded(earlier));
    return Bounded(platform.FolderPath(SpecialFolder::ProgramFiles)) + "\\";
}
