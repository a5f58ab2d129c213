/*
 * Works on files under the host's own UTF-8 names and tells whether a process is alive, with one
 * implementation for Windows and one for POSIX systems. On Windows, names pass through Wide on the
 * way in and listed names through Utf8 on the way out; elsewhere the bytes are used as they are.
 * ListDirectory returns bare names of one level, which a caller joins to the folder with
 * JoinNative before going deeper. Failures come back as null or false, and no state is kept
 * between calls.
 */
#include "NativeFiles.h"

#include "TextEncoding.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace files {

#ifdef _WIN32

namespace {

// A host name in UTF-8 for the wide calls; empty (naming nothing) when it is not UTF-8.
std::wstring Wide(const std::string& utf8)
{
    std::u16string utf16;
    if (!text::Utf8ToUtf16(utf8, utf16))
        return {};
    // wchar_t is 16 bits wide on Windows, so the units are copied one for one, surrogate pairs
    // included.
    return std::wstring(utf16.begin(), utf16.end());
}

// A found name in UTF-8; false for one that is not UTF-16 (a lone surrogate), of which `utf8`
// then holds the part before the bad unit.
bool Utf8(const wchar_t* wide, std::string& utf8)
{
    const std::wstring_view view(wide);
    return text::Utf16ToUtf8(std::u16string(view.begin(), view.end()), utf8);
}

} // namespace

ScopedFile OpenNative(const std::string& path, const char* mode)
{
    return ScopedFile(::_wfopen(Wide(path).c_str(), Wide(mode).c_str()));
}

bool ListDirectory(const std::string& path, std::vector<DirectoryEntry>& entries)
{
    entries.clear();
    WIN32_FIND_DATAW found {};
    // The search needs a pattern, not a folder. An empty path leaves just "*", which lists the
    // current directory.
    HANDLE search = ::FindFirstFileW(Wide(JoinNative(path, "*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        DirectoryEntry entry;
        // An entry whose name cannot be converted is still listed, marked unreadable, and its name
        // may be cut short; do not build a path from it.
        entry.readable = Utf8(found.cFileName, entry.name);
        entry.isDirectory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // A reparse point to a folder has both flags set, so a walk that must not leave the tree
        // has to test isLink before descending.
        entry.isLink = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        // The size comes in two 32-bit halves: high 1 and low 0 is 4 GiB.
        entry.size = (uint64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        entries.push_back(std::move(entry));
    } while (::FindNextFileW(search, &found));
    // Read before FindClose, which may change the last error. A listing that broke off returns
    // false but keeps the entries found so far.
    const bool complete = ::GetLastError() == ERROR_NO_MORE_FILES;
    ::FindClose(search);
    return complete;
}

bool IsNativeDirectory(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CreateNativeDirectory(const std::string& path) { return ::CreateDirectoryW(Wide(path).c_str(), nullptr) != FALSE; }
bool RemoveNativeFile(const std::string& path) { return ::DeleteFileW(Wide(path).c_str()) != FALSE; }
bool RemoveNativeDirectory(const std::string& path) { return ::RemoveDirectoryW(Wide(path).c_str()) != FALSE; }

bool RenameNativeFile(const std::string& from, const std::string& to)
{
    // The flag replaces an existing target file, as rename does on POSIX. Copying is not allowed,
    // so a move to another volume fails.
    return ::MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

bool ProcessIsRunning(unsigned long processId)
{
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(processId));
    // Being denied access proves that the process exists, so it counts as running.
    if (!process)
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    // A process handle is signaled once the process ends, so a zero wait that times out means it
    // still runs. Opening it is not proof enough: an ended process can be opened while someone
    // holds a handle to it.
    const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return running;
}

unsigned long OwnProcessId() { return ::GetCurrentProcessId(); }

#else

ScopedFile OpenNative(const std::string& path, const char* mode) { return ScopedFile(std::fopen(path.c_str(), mode)); }

bool ListDirectory(const std::string& path, std::vector<DirectoryEntry>& entries)
{
    entries.clear();
    DIR* folder = ::opendir(path.c_str());
    if (!folder)
        return false;
    while (const dirent* item = ::readdir(folder)) {
        const std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info {};
        DirectoryEntry entry;
        entry.name = name;
        const std::string child = JoinNative(path, name);
        struct stat own {};
        // lstat looks at the entry itself and stat below at its target, so a link to a folder is
        // both a link and a directory.
        entry.isLink = ::lstat(child.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
        if (::stat(child.c_str(), &info) == 0) {
            entry.isDirectory = S_ISDIR(info.st_mode);
            // Pipes, sockets and devices: opening or reading one could block or never end.
            entry.isSpecial = !S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode);
            entry.size = static_cast<uint64_t>(info.st_size);
        } else {
            // Reached by a link whose target is gone, among others; the entry is still listed.
            entry.readable = false;
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(folder);
    return true;
}

bool IsNativeDirectory(const std::string& path)
{
    struct stat info {};
    // stat follows links, so a link to a directory counts as one.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CreateNativeDirectory(const std::string& path) { return ::mkdir(path.c_str(), 0755) == 0; }
bool RemoveNativeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }
bool RemoveNativeDirectory(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

bool RenameNativeFile(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

bool ProcessIsRunning(unsigned long processId)
{
    // Signal 0 delivers nothing and only checks the target. Any error except ESRCH, such as a lack
    // of permission, still means that the process exists.
    return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno != ESRCH;
}

unsigned long OwnProcessId() { return static_cast<unsigned long>(::getpid()); }

#endif

std::string JoinNative(const std::string& folder, const std::string& name)
{
    // Without this, a name in an empty folder would gain a leading separator and point at the
    // root.
    if (folder.empty())
        return name;
    const char last = folder.back();
    // A folder that already ends in a separator gets no second one: "/" and "etc" give "/etc". "/"
    // is accepted on Windows too.
    if (last == '/' || last == kNativeSeparator)
        return folder + name;
    return folder + kNativeSeparator + name;
}

} // namespace files
