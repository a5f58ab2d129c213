#pragma once
// Files named the way the host names them, in UTF-8: what the package writer and the test tools
// read and write. On Windows the names go through UTF-16, so any file name works there too.

#include "FileSystem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace files {

struct DirectoryEntry {
    std::string name; // UTF-8, without the folder
    bool isDirectory = false;
    uint64_t size = 0; // bytes, for files
    bool readable = true; // false when the entry's kind and size could not be taken (a broken link)
    bool isLink = false;  // a symbolic link or reparse point (what it points at is described)
    bool isSpecial = false; // neither a file nor a folder: a FIFO, a socket or a device
};

ScopedFile OpenNative(const std::string& path, const char* mode);

// The entries of one folder, without "." and "..", in no particular order. Symbolic links are
// followed. False when the folder itself cannot be read.
bool ListDirectory(const std::string& path, std::vector<DirectoryEntry>& entries);

bool IsNativeDirectory(const std::string& path);
bool CreateNativeDirectory(const std::string& path);
bool RemoveNativeFile(const std::string& path);
bool RemoveNativeDirectory(const std::string& path);
// Replaces `to` if it exists.
bool RenameNativeFile(const std::string& from, const std::string& to);

// The separator the host prefers when it joins names.
constexpr char kNativeSeparator =
#ifdef _WIN32
    '\\';
#else
    '/';
#endif

std::string JoinNative(const std::string& folder, const std::string& name);

// True while a process of that id runs (a process that cannot be asked about counts as running).
bool ProcessIsRunning(unsigned long processId);

// The process's own id.
unsigned long OwnProcessId();

} // namespace files
