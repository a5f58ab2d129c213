#pragma once

#include "common/OutputFile.h"
#include "package/PackageFile.h"
#include "package/ProgressSink.h"
#include "package/WriteListener.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace package {

// The extraction's result codes: 0 success, 1 a chunk failed to unpack, 2 a chunk failed to decode,
// 3 stopped by the caller before every chunk was unpacked.
constexpr int kExtractOk = 0;
constexpr int kExtractUnpackFailed = 1;
constexpr int kExtractDecodeFailed = 2;
constexpr int kExtractStopped = 3;

// Decoding memory the chunks in flight may take together: their read buffers, probability tables
// and windows or, for chunks decoded ahead of their turn, their whole output. A chunk larger than
// this still runs, alone. The installer's process takes about 25 MiB beside it under Wine, so
// 64 MiB keeps the install within 100 MiB on any number of processors: about twenty chunks with
// the writer's 2 MiB dictionary (its window, tables and read buffer each) decode at once.
constexpr uint64_t kDefaultDecodeBudget = 64ull << 20;

struct ExtractOptions {
    unsigned threads = 0; // decoding threads; 0: one per processor this process may use
    uint64_t memoryBudget = kDefaultDecodeBudget;
    WriteListener* listener = nullptr; // told of every folder and file written, from any thread
    // When it becomes true (from any thread), the chunks stop where they are: a file being written
    // is closed and removed, later chunks do not start. The caller removes what was written.
    const std::atomic<bool>* stop = nullptr;
};

// Why the platform refused a folder or file: held by another program, disk full, access denied,
// other; None when it did not refuse (a damaged chunk, an unsafe name).
using FailureCause = files::FailureCause;

struct ExtractOutcome {
    int code = kExtractOk;
    int32_t failedChunk = -1;
    std::string failedPath; // the folder or file that could not be made, when that was the cause (ANSI)
    FailureCause failedCause = FailureCause::None;
    uint32_t failedError = 0; // the platform's code: GetLastError on Windows, errno elsewhere; 0 for none
    // What was being done and why it failed, one ASCII line for a log: "creating the file: the file
    // is in use by another program (error 32)". Empty on success and for a chunk that does not decode.
    std::string failedReason;
};

// Decodes every chunk of the package and unpacks it below `productFolder` (ending in a
// backslash), several chunks at a time on worker threads. Chunks of a package that says they are
// independent stream their files out while they decode, in any order; the chunks of any other
// package are unpacked strictly in chunk order, since a later chunk may fill a folder an earlier
// one creates: the chunk whose turn it is streams, and the next ones are decoded ahead as far as
// the memory budget allows (a chunk too large for it waits for its turn and then streams). Progress goes to `progress` from the calling thread only, in
// the same units and to the same total as decoding and unpacking one chunk after another. The
// outcome is that of the first chunk in chunk order that failed: a failure stops the chunks after
// it, while those before it run to their end. A stop (options.stop) outranks every failure.
ExtractOutcome ExtractChunks(const PackageFile& package, const char* productFolder, bool mainPoint,
                             ProgressSink& progress, const ExtractOptions& options = {});

} // namespace package
