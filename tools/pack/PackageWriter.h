#pragma once

#include "package/PackageLayout.h"
#include "tools/pack/ChunkEncoder.h"
#include "tools/pack/ChunkPool.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pack {

// What the user asks of the writer. Texts are UTF-8; they are stored as GBK.
struct WriterOptions {
    std::string productFolder;
    std::string stubPath;
    std::string outputPath;
    std::string backgroundPath; // optional
    // The installer's icon, an .ico file (optional: the stub's own icon otherwise), and the
    // copyright line of its version resource (optional). Both go into the stub's resources only.
    std::string iconPath;
    std::string copyright;
    std::string texts[package::kInfoTextCount];
    int32_t postInstallFlags = package::kFlagServerDesktopShortcut | package::kFlagStartServer;
    size_t chunkCount = 0;   // 0: from chunkBytes
    uint64_t chunkBytes = 0; // 0: the default chunk size
    LzmaSettings lzma;
    unsigned threads = 0; // 0: one per core
    bool followLinks = false; // pack what symbolic links point at instead of refusing them
    // Run on the finished installer before it takes the output's place, {} standing for its path
    // (see SignCommand.h); the signed file must still pass --verify. Empty: not signed.
    std::string signCommand;
    bool compressAll = false; // no stored chunks, even for a stub that reads them
    // Set from any thread (a signal or console handler) to stop: WriteInstaller then fails with
    // kInterrupted and leaves no output behind.
    const std::atomic<bool>* cancel = nullptr;
};

constexpr char kInterrupted[] = "interrupted";

// Room the writer leaves for the folder the user chooses when it checks that every joined path
// fits the installer's 1023-byte path buffer: a Windows path of MAX_PATH characters.
constexpr size_t kChosenFolderReserve = 259;

// What was written, for the summary line and the benchmark.
struct WriterReport {
    uint64_t files = 0;
    uint64_t copies = 0; // files packed once with another of the same bytes (in `files` too)
    uint64_t folders = 0;
    uint64_t totalUnpacked = 0;
    uint64_t outputSize = 0;
    uint64_t packageSize = 0; // what was appended to the stub
    unsigned threads = 0; // the most chunks compressed at once
    struct Chunk {
        uint64_t unpacked = 0;
        uint64_t stored = 0;
        double work = 0;
        double seconds = 0; // building and compressing its stream
    };
    std::vector<Chunk> chunks;
    // What the user should know although the installer was written: fewer chunks than asked for,
    // an entry left out. One sentence each, for the terminal.
    std::vector<std::string> notes;
};

// Makes the installer. False with a message when anything cannot be read, does not fit the format
// or cannot be written; no output file is left behind then.
bool WriteInstaller(const WriterOptions& options, WriterReport& report, std::string& error,
                    const ProgressCallback& progress = {});

} // namespace pack
