#pragma once
// The file system as the installer sees it: Windows paths in GBK, "\" or "/" between components.
// On Windows each path is converted to UTF-16 for the wide calls, so no call depends on the
// system's ANSI code page; a path that is not valid GBK names nothing. On Linux (tests,
// tools) a path is converted from GBK to UTF-8, its backslashes become slashes, and the drive Z:
// stands for the Linux root, as it does under Wine; any other drive does not exist.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace files {

struct FileCloser {
    void operator()(FILE* file) const
    {
        if (file)
            std::fclose(file);
    }
};
using ScopedFile = std::unique_ptr<FILE, FileCloser>;

// fopen with a GBK path; null when the file cannot be opened.
ScopedFile OpenAnsi(const char* path, const char* mode);

// Reads from the file's position to its end; false on a read error.
bool ReadAll(std::FILE* file, std::vector<uint8_t>& bytes);

// True when the path names an existing directory. A bare drive ("C:") counts as one on Windows.
bool IsDirectory(const char* path);

// Creates one directory level; its parent must exist. False when it cannot be created, also when
// something of that name is already there.
bool CreateDirectoryLevel(const char* path);

// The full GBK path of the running program's own executable (its short form when GBK cannot
// name the long one), or empty when it cannot be taken.
std::string OwnExecutablePath();

// Converts a host path in UTF-8 (as the tools and NativeFiles name files) into the installer's
// form; false when the path cannot be expressed in GBK. On Linux a relative path
// is made absolute and "/" becomes "Z:\".
bool NativeToAnsiPath(std::string_view native, std::string& ansi);

#ifndef _WIN32
// The Linux path an installer path stands for (Z: is the root); false when it names nothing Linux
// has, such as another drive.
bool ToLinuxPath(const char* ansi, std::string& linuxPath);
#endif

} // namespace files
