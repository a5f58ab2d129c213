#pragma once
// Whole-tree operations for upgrades and uninstalling: listing a folder's tree, renaming and
// removing folders, replacing a small file in one step, and asking whether another program holds
// a file open. Paths are Windows paths in GBK, as in FileSystem.h; links are never
// followed (a link is listed and removed as an entry of its own, its target left alone).

#include <cstdint>
#include <string>
#include <vector>

namespace files {

struct TreeEntry {
    std::string path; // relative to the listed folder, "\" between components
    bool folder = false;
    uint64_t size = 0;
};

// Every file and folder below `folder`, each folder before what it holds. False when the folder
// or one of its sub-folders cannot be read, or when a name GBK cannot hold is left out.
bool ListTree(const char* folder, std::vector<TreeEntry>& entries);

// Renames a file or folder; the new name must not exist. False when it cannot be renamed.
bool RenamePath(const char* from, const char* to);

// Removes a folder that is empty; false when it is not empty or cannot be removed.
bool RemoveEmptyFolder(const char* path);

// Removes a folder and everything below it; false when something could not be removed (what
// could be is gone). A missing folder counts as removed.
bool RemoveTree(const char* path);

// Writes `bytes` to a file beside `path` and renames it over `path`, so that a program that is
// killed leaves the old file or the new one whole. It is not flushed to the disk: that would
// force the whole freshly unpacked product out with it (a second and more here), and what a power
// cut can still tear, the reader finds by the file's own sum. False when it could not be done.
bool ReplaceFileWith(const char* path, const std::string& bytes);

// The whole file; false when it cannot be read or is larger than `limit` bytes.
bool ReadSmallFile(const char* path, std::string& bytes, uint64_t limit);

// True when another program has the file open in a way that keeps it from being replaced or
// removed (on Windows, without sharing deletion). Other systems never say so.
bool IsHeldOpen(const char* path);

} // namespace files
