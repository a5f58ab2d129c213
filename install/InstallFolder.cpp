#include "InstallFolder.h"

#include "common/FileSystem.h"
#include "common/TextEncoding.h"
#include "install/InstallerCommandLine.h"
#include "install/Messages.h"

#include <cstdio>
#include <cstring>
#include <vector>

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

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A single-byte character that no file or folder name may hold.
bool IsForbiddenInNames(char c)
{
    return static_cast<unsigned char>(c) < 0x20 || std::strchr("<>:\"|?*", c) != nullptr;
}

// One name of the path, as the platform keeps it: its trailing dots and blanks dropped. Empty when
// nothing is left; `bad` when it holds a forbidden character.
std::string PlatformName(const std::string& name, bool& bad)
{
    size_t keep = 0; // bytes up to the last character that is neither a dot nor a blank
    for (size_t i = 0; i < name.size();) {
        const size_t length = text::CharLength(name, i);
        if (length == 1 && IsForbiddenInNames(name[i]))
            bad = true;
        if (length != 1 || (name[i] != '.' && name[i] != ' '))
            keep = i + length;
        i += length;
    }
    return name.substr(0, keep);
}

} // namespace

FolderProblem NormalFolder(const std::string& text, std::string& normal)
{
    if (text.empty())
        return FolderProblem::Empty;
    // Only "X:" followed by a separator (or nothing: "D:" is the drive's root, as the folder rule
    // makes it) is a full folder on a drive.
    if (text.size() < 2 || !IsDriveLetter(text[0]) || text[1] != ':' || (text.size() > 2 && !IsSeparator(text[2])))
        return FolderProblem::Relative;
    std::vector<std::string> names;
    std::string name;
    auto takeName = [&]() {
        if (name == ".." ) {
            if (!names.empty())
                names.pop_back();
        } else if (!name.empty() && name != ".") {
            bool bad = false;
            std::string kept = PlatformName(name, bad);
            if (bad || kept.empty())
                return false;
            names.push_back(std::move(kept));
        }
        name.clear();
        return true;
    };
    for (size_t i = 2; i < text.size();) {
        const size_t length = text::CharLength(text, i);
        // A lead byte without its trail (the text was cut inside a character) would take the
        // backslash that follows as its trail; a trail below 0x40 is no double-byte character of
        // the Chinese, Japanese or Korean code pages. Neither names a folder.
        if ((length == 1 && text::IsLeadByte(static_cast<unsigned char>(text[i]))) ||
            (length == 2 && static_cast<unsigned char>(text[i + 1]) < 0x40))
            return FolderProblem::BadName;
        if (length == 1 && IsSeparator(text[i])) {
            if (!takeName())
                return FolderProblem::BadName;
        } else {
            name.append(text, i, length);
        }
        i += length;
    }
    if (!takeName())
        return FolderProblem::BadName;
    std::string folder = text.substr(0, 2) + "\\";
    for (const std::string& kept : names)
        folder += kept + "\\";
    if (folder.size() > kMaxFolderBytes + 1)
        return FolderProblem::TooLong;
    normal = std::move(folder);
    return FolderProblem::None;
}

const char* FolderProblemText(FolderProblem problem)
{
    switch (problem) {
    case FolderProblem::None: return "";
    case FolderProblem::Empty: return "no folder given";
    case FolderProblem::Relative: return "not a full folder on a drive (such as D:\\Shop)";
    case FolderProblem::BadName: return "a name of dots or blanks only, or with one of < > : \" | ? *";
    case FolderProblem::TooLong: return "longer than 510 bytes";
    }
    return "";
}

std::string DriveOf(const std::string& normalFolder) { return normalFolder.substr(0, 3); }

bool DriveIsPresent(const std::string& normalFolder) { return files::IsDirectory(DriveOf(normalFolder).c_str()); }

std::string DriveMissingMessage(const std::string& normalFolder)
{
    char message[512];
    std::snprintf(message, sizeof message, messages::kMsgDriveMissing, DriveOf(normalFolder).c_str());
    return message;
}

std::string FolderNotInGbkMessage(const std::string& folder)
{
    std::string shown = folder;
    for (char& c : shown) {
        if (c == kNotInGbk)
            c = '?';
    }
    char message[1024];
    std::snprintf(message, sizeof message, messages::kMsgFolderNotInGbk, shown.c_str());
    return message;
}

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
    std::string folder;
    NormalFolder(given, folder);
    return folder;
}

std::string DefaultInstallFolder(const PackageInfo& info, InstallPlatform& platform)
{
    std::string folder;
    const std::string earlier = platform.ReadInstallLocation(info.uninstallKey.c_str());
    if (!earlier.empty() && NormalFolder(Bounded(earlier), folder) == FolderProblem::None)
        return folder;
    const std::string programFiles = Bounded(platform.FolderPath(SpecialFolder::ProgramFiles));
    if (NormalFolder(programFiles, folder) == FolderProblem::None)
        return folder;
    return programFiles + "\\";
}
