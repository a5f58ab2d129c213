/*
 * Carries the installer's GBK paths over to the host system and runs basic file operations on the
 * result. The Windows branch turns each path into UTF-16 just before the system call, while the
 * Linux branch sends it through ToLinuxPath first. NativeToAnsiPath goes the opposite way, and on
 * Linux OwnExecutablePath relies on it. A path that cannot be converted ends as null, false or an
 * empty string, just like a failed system call, so callers cannot tell the two apart.
 */
#include "FileSystem.h"

#include "TextEncoding.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace files {

bool ReadAll(std::FILE* file, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    uint8_t buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    // fread returns 0 both at the end and on an error; only ferror separates them. After an error,
    // the bytes read so far remain in the vector.
    return std::ferror(file) == 0;
}

#ifdef _WIN32

ScopedFile OpenAnsi(const char* path, const char* mode)
{
    const std::wstring widePath = text::WideName(path);
    if (widePath.empty())
        return nullptr;
    return ScopedFile(::_wfopen(widePath.c_str(), text::WideName(mode).c_str()));
}

bool IsDirectory(const char* path)
{
    const DWORD attributes = ::GetFileAttributesW(text::WideName(path).c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so it must be ruled out
    // first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CreateDirectoryLevel(const char* path) { return ::CreateDirectoryW(text::WideName(path).c_str(), nullptr) != FALSE; }

std::string OwnExecutablePath()
{
    // At most 2000 characters are asked for, as the installer always has.
    wchar_t wide[2048] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, wide, 2000);
    // A path that does not fit is cut and reported with the full buffer size, so 2000 means
    // truncated.
    if (length == 0 || length >= 2000)
        return {};
    std::string path;
    if (text::GbkFromWide(std::wstring_view(wide, length), path))
        return path;
    // A folder GBK cannot name (a download folder of a user named in Hangul, say): the short
    // form of the same path is plain ASCII wherever the volume keeps short names.
    wchar_t shortPath[2048] = {};
    const DWORD shortLength = ::GetShortPathNameW(wide, shortPath, 2000);
    // When the buffer is too small, this call returns the size it needs, which the same limit
    // catches.
    if (shortLength == 0 || shortLength >= 2000 || !text::GbkFromWide(std::wstring_view(shortPath, shortLength), path))
        return {};
    return path;
}

bool NativeToAnsiPath(std::string_view native, std::string& ansi) { return text::Utf8ToGbk(native, ansi); }

#else

// The Linux path for an installer path, or false when it names nothing Linux has.
bool ToLinuxPath(const char* ansi, std::string& linuxPath)
{
    if (!text::GbkToUtf8(ansi, linuxPath))
        return false;
    // Done after the conversion to UTF-8: in GBK the second byte of a character can equal a
    // backslash, in UTF-8 it cannot.
    for (char& c : linuxPath) {
        if (c == '\\')
            c = '/';
    }
    // "Z:\opt\app" becomes "/opt/app" and a bare "Z:" becomes "/", while "C:\app" is refused. A
    // path without a drive passes through and stays relative.
    if (linuxPath.size() >= 2 && linuxPath[1] == ':') {
        if (linuxPath[0] != 'Z' && linuxPath[0] != 'z')
            return false;
        linuxPath.erase(0, 2);
        if (linuxPath.empty())
            linuxPath = "/";
    }
    return true;
}

ScopedFile OpenAnsi(const char* path, const char* mode)
{
    std::string linuxPath;
    if (!ToLinuxPath(path, linuxPath) || linuxPath.empty())
        return nullptr;
    return ScopedFile(std::fopen(linuxPath.c_str(), mode));
}

bool IsDirectory(const char* path)
{
    std::string linuxPath;
    struct stat info {};
    return ToLinuxPath(path, linuxPath) && !linuxPath.empty() && ::stat(linuxPath.c_str(), &info) == 0 &&
           S_ISDIR(info.st_mode);
}

bool CreateDirectoryLevel(const char* path)
{
    std::string linuxPath;
    return ToLinuxPath(path, linuxPath) && !linuxPath.empty() && ::mkdir(linuxPath.c_str(), 0755) == 0;
}

std::string OwnExecutablePath()
{
    char buffer[PATH_MAX] = {};
    // readlink writes no terminator, so the returned length marks the end of the path.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string ansi;
    if (length <= 0 || !NativeToAnsiPath(std::string_view(buffer, static_cast<size_t>(length)), ansi))
        return {};
    return ansi;
}

bool NativeToAnsiPath(std::string_view native, std::string& ansi)
{
    std::string absolute(native);
    // In /home/u, "a/b" becomes "/home/u/a/b", and an empty path becomes the current directory
    // itself.
    if (absolute.empty() || absolute[0] != '/') {
        char cwd[PATH_MAX] = {};
        if (!::getcwd(cwd, sizeof cwd))
            return false;
        absolute = std::string(cwd) + (absolute.empty() ? "" : "/" + absolute);
    }
    if (!text::Utf8ToGbk(absolute, ansi))
        return false;
    // Safe on GBK bytes, because "/" is below the range of a second byte.
    for (char& c : ansi) {
        if (c == '/')
            c = '\\';
    }
    ansi.insert(0, "Z:");
    return true;
}

#endif

} // namespace files
