#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pack {

// One folder or file of the product, in the order the package stores them.
struct SourceEntry {
    std::string recordName; // GBK, "" for the product folder itself, else "/a/b"
    std::string nativePath; // UTF-8 path to read it from
    bool isDirectory = false;
    uint64_t size = 0; // bytes of data in this entry: the whole file, or the part
    // A part of a very large file, spread over several chunks (see SplitLargeFiles).
    bool isPart = false;
    uint64_t partOffset = 0;
    uint64_t wholeSize = 0;
};

// Replaces every file larger than `partBytes` by parts of at most about that size, so that one
// file no longer bounds how long a single chunk takes to pack and to install.
void SplitLargeFiles(std::vector<SourceEntry>& entries, uint64_t partBytes);

// Walks a product folder: the folder itself first, then every entry depth-first, each folder
// before what it holds, names in byte order. False with a message naming the culprit when a folder
// cannot be read, a name cannot be written in GBK, or two names of one folder differ only in
// letter case (they would overwrite each other on Windows).
bool ScanSourceTree(const std::string& root, std::vector<SourceEntry>& entries, std::string& error);

// Folds a UTF-8 name for the case-insensitive comparison of Windows file names: ASCII, Latin-1,
// Greek, Cyrillic and full-width Latin letters, the ones GBK can hold.
std::string FoldCase(const std::string& utf8);

} // namespace pack
