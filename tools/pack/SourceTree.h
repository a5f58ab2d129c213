#pragma once

#include <cstdint>
#include <functional>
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
    // Other files of the product with the same bytes, written from this one's data by a copies
    // record (see FoldTwinFiles): their record names and the paths they were found at.
    std::vector<std::string> copyNames = {};
    std::vector<std::string> copyPaths = {};
};

// Replaces every file larger than `partBytes` by parts of at most about that size, so that one
// file no longer bounds how long a single chunk takes to pack and to install.
void SplitLargeFiles(std::vector<SourceEntry>& entries, uint64_t partBytes);

struct ScanOptions {
    bool followLinks = false; // pack what links point at; refuse links otherwise
    // The longest record name the installer can join to its product folder: its path buffer
    // holds 1023 bytes, of which the chosen folder and the product folder take their share.
    size_t maxRecordNameBytes = 1023;
    // The bytes the chosen folder and the product folder take of the installer's path buffer, for
    // the message about a path too long (0: not said).
    size_t productFolderBytes = 0;
    // Asked of every file reached through a followed link: true leaves it out (the writer's own
    // output, which a link to its folder would otherwise pack into the next installer).
    std::function<bool(const std::string& nativePath)> skipFile;
};

// Walks a product folder: the folder itself first, then every entry depth-first, each folder
// before what it holds, names in byte order. False with a message naming the culprit for what the
// installer cannot write on Windows: a folder that cannot be read, a name GBK cannot hold, a
// character Windows forbids in names, a trailing dot or blank, a device name (CON, NUL, COM1,
// AUX.txt ...), two names of one folder that are equal under Windows' case folding, a record name
// longer than the installer's limit, a FIFO, socket or device, and a symbolic link unless
// `followLinks` is set. A link that leads nowhere (a missing target or a loop) is named as such.
// Each file left out by `skipFile` gets a sentence in `notes` when given.
bool ScanSourceTree(const std::string& root, std::vector<SourceEntry>& entries, std::string& error,
                    const ScanOptions& options = {}, std::vector<std::string>* notes = nullptr);

// Why Windows cannot hold a file or folder of this (UTF-8) name, or null when it can.
const char* WindowsNameProblem(const std::string& utf8Name);

// Folds a UTF-8 name for the case-insensitive comparison of Windows file names: ASCII, Latin-1,
// Greek, Cyrillic and full-width Latin letters, the ones GBK can hold.
std::string FoldCase(const std::string& utf8);

} // namespace pack
