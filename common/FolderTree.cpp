#include "FolderTree.h"

#include "FileSystem.h"
#include "OutputFile.h"
#include "TextEncoding.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstring>

namespace files {

namespace {

#ifdef _WIN32

struct FindCloser {
    HANDLE handle;
    ~FindCloser()
    {
        if (handle != INVALID_HANDLE_VALUE)
            ::FindClose(handle);
    }
};

struct WideEntry {
    std::wstring name;
    bool folder = false;
    uint64_t size = 0;
};

std::wstring JoinWide(const std::wstring& folder, const std::wstring& name)
{
    if (folder.empty())
        return name;
    const wchar_t last = folder.back();
    return (last == L'\\' || last == L'/') ? folder + name : folder + L"\\" + name;
}

// The names in one folder. Links (reparse points) are not folders here, so nothing is ever
// listed or removed through one. The walk stays in UTF-16, so that a file the product made under
// a name GBK cannot hold is still found (and removed with its folder).
bool ListWideFolder(const std::wstring& folder, std::vector<WideEntry>& names)
{
    WIN32_FIND_DATAW data {};
    FindCloser find { ::FindFirstFileW(JoinWide(folder, L"*").c_str(), &data) };
    if (find.handle == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        WideEntry entry;
        entry.name = name;
        entry.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                       (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
        entry.size = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        names.push_back(std::move(entry));
    } while (::FindNextFileW(find.handle, &data));
    return ::GetLastError() == ERROR_NO_MORE_FILES;
}

bool RemoveWideEntry(const std::wstring& path, bool folder)
{
    // Read-only files are made writable first: the product may have marked its own files so.
    if (!folder) {
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        return ::DeleteFileW(path.c_str()) != FALSE;
    }
    return ::RemoveDirectoryW(path.c_str()) != FALSE;
}

// Everything below `folder`, deepest first, then the folder itself.
bool RemoveWideTree(const std::wstring& folder)
{
    std::vector<WideEntry> names;
    bool ok = ListWideFolder(folder, names);
    for (const WideEntry& entry : names) {
        const std::wstring path = JoinWide(folder, entry.name);
        ok = (entry.folder ? RemoveWideTree(path) : RemoveWideEntry(path, false)) && ok;
    }
    return RemoveWideEntry(folder, true) && ok;
}

bool ListInto(const std::wstring& root, const std::string& relative, std::vector<TreeEntry>& entries)
{
    std::vector<WideEntry> names;
    const std::wstring folder = relative.empty() ? root : JoinWide(root, text::WideName(relative));
    if (!ListWideFolder(folder, names))
        return false;
    bool ok = true;
    for (const WideEntry& name : names) {
        TreeEntry entry;
        // A name GBK cannot hold has no place in the installer's lists: the listing says it is
        // incomplete instead.
        if (!text::GbkFromWide(name.name, entry.path)) {
            ok = false;
            continue;
        }
        entry.path = relative.empty() ? entry.path : relative + "\\" + entry.path;
        entry.folder = name.folder;
        entry.size = name.size;
        const std::string path = entry.path;
        entries.push_back(std::move(entry));
        if (name.folder)
            ok = ListInto(root, path, entries) && ok;
    }
    return ok;
}

} // namespace

bool ListTree(const char* folder, std::vector<TreeEntry>& entries)
{
    entries.clear();
    const std::wstring root = text::WideName(folder);
    return !root.empty() && ListInto(root, "", entries);
}

bool RemoveTree(const char* path)
{
    if (PathKindOf(path) == PathKind::Missing)
        return true;
    const std::wstring root = text::WideName(path);
    return !root.empty() && RemoveWideTree(root);
}

#else

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    const char last = folder.back();
    return (last == '\\' || last == '/') ? folder + name : folder + "\\" + name;
}

bool ListFolder(const std::string& folder, std::vector<TreeEntry>& names)
{
    std::string linuxFolder;
    if (!ToLinuxPath(folder.c_str(), linuxFolder))
        return false;
    DIR* dir = ::opendir(linuxFolder.c_str());
    if (!dir)
        return false;
    bool ok = true;
    while (const dirent* item = ::readdir(dir)) {
        if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0)
            continue;
        TreeEntry entry;
        if (!text::Utf8ToGbk(item->d_name, entry.path)) {
            ok = false;
            continue;
        }
        struct stat info {};
        const std::string full = linuxFolder + "/" + item->d_name;
        if (::lstat(full.c_str(), &info) != 0) {
            ok = false;
            continue;
        }
        entry.folder = S_ISDIR(info.st_mode);
        entry.size = S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0;
        names.push_back(std::move(entry));
    }
    ::closedir(dir);
    return ok;
}

bool RemoveEntry(const std::string& path, bool folder)
{
    std::string linuxPath;
    if (!ToLinuxPath(path.c_str(), linuxPath) || linuxPath.empty())
        return false;
    return (folder ? ::rmdir(linuxPath.c_str()) : ::unlink(linuxPath.c_str())) == 0;
}

bool ListInto(const std::string& root, const std::string& relative, std::vector<TreeEntry>& entries)
{
    std::vector<TreeEntry> names;
    if (!ListFolder(Join(root, relative), names))
        return false;
    bool ok = true;
    for (TreeEntry& name : names) {
        name.path = relative.empty() ? name.path : relative + "\\" + name.path;
        const bool folder = name.folder;
        const std::string path = name.path;
        entries.push_back(std::move(name));
        if (folder)
            ok = ListInto(root, path, entries) && ok;
    }
    return ok;
}

} // namespace

bool ListTree(const char* folder, std::vector<TreeEntry>& entries)
{
    entries.clear();
    return ListInto(folder, "", entries);
}

bool RemoveTree(const char* path)
{
    if (PathKindOf(path) == PathKind::Missing)
        return true;
    std::vector<TreeEntry> entries;
    bool ok = ListTree(path, entries);
    // Deepest first: a folder is removed after what it holds.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        ok = RemoveEntry(Join(path, entry->path), entry->folder) && ok;
    return RemoveEntry(path, true) && ok;
}

#endif

#ifdef _WIN32

bool RenamePath(const char* from, const char* to)
{
    return ::MoveFileExW(text::WideName(from).c_str(), text::WideName(to).c_str(), 0) != FALSE;
}

bool RemoveEmptyFolder(const char* path) { return ::RemoveDirectoryW(text::WideName(path).c_str()) != FALSE; }

bool ReplaceFileWith(const char* path, const std::string& bytes)
{
    const std::wstring target = text::WideName(path);
    if (target.empty())
        return false;
    const std::wstring temporary = target + L".new";
    {
        HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        DWORD written = 0;
        const bool ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                        written == bytes.size();
        ::CloseHandle(file);
        if (!ok) {
            ::DeleteFileW(temporary.c_str());
            return false;
        }
    }
    if (!::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        ::DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

bool IsHeldOpen(const char* path)
{
    // Asking for deletion with no sharing at all fails exactly when some other handle is open
    // without FILE_SHARE_DELETE: the same handles that would make replacing the file fail.
    HANDLE file = ::CreateFileW(text::WideName(path).c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_SHARING_VIOLATION;
    ::CloseHandle(file);
    return false;
}

#else

bool RenamePath(const char* from, const char* to)
{
    std::string source;
    std::string target;
    if (!ToLinuxPath(from, source) || !ToLinuxPath(to, target) || source.empty() || target.empty())
        return false;
    struct stat info {};
    if (::lstat(target.c_str(), &info) == 0)
        return false;
    return ::rename(source.c_str(), target.c_str()) == 0;
}

bool RemoveEmptyFolder(const char* path) { return RemoveEntry(path, true); }

bool ReplaceFileWith(const char* path, const std::string& bytes)
{
    std::string linuxPath;
    if (!ToLinuxPath(path, linuxPath) || linuxPath.empty())
        return false;
    const std::string temporary = linuxPath + ".new";
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return false;
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t wrote = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        ok = wrote > 0;
        done += ok ? static_cast<size_t>(wrote) : 0;
    }
    ok = ::close(descriptor) == 0 && ok;
    if (!ok || ::rename(temporary.c_str(), linuxPath.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool IsHeldOpen(const char*) { return false; }

#endif

bool ReadSmallFile(const char* path, std::string& bytes, uint64_t limit)
{
    ScopedFile file = OpenAnsi(path, "rb");
    if (!file)
        return false;
    std::vector<uint8_t> data;
    if (!ReadAll(file.get(), data) || data.size() > limit)
        return false;
    bytes.assign(data.begin(), data.end());
    return true;
}

} // namespace files
