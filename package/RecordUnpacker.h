#pragma once

#include "common/OutputFile.h"
#include "package/ProgressSink.h"
#include "package/RecordFormat.h"
#include "package/RecordWalker.h"
#include "package/WriteListener.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using package::RecordType;

// Result of a walk.
constexpr int kUnpackOk = 0;
constexpr int kUnpackFailed = 1;

namespace package {

// Why a chunk could not be unpacked: the path, what was being done to it, and the platform's
// error when the platform refused (none for an unsafe name, a path too long or a damaged stream).
struct UnpackFailure {
    std::string path;   // ANSI; for an unsafe or too long name, the record's name
    std::string action; // "creating the folder", "creating the file", "writing the file", ...
    files::SystemError error;

    // One line for a log: the action and the platform's error or the reason ("creating the
    // file: the file is in use by another program (error 32)").
    std::string Reason() const;
};

// Has standard output keep the unpacker's diagnostic lines in a buffer and write them in blocks;
// a program that unpacks calls it once at its start. Given a console or a character device (NUL,
// /dev/null under Wine) the C runtime writes each character on its own, and the unpacking threads
// queue behind each other for it: under Wine an install took twice as long. A program that ends
// through ExitProcess flushes standard output first.
void BufferUnpackerLines();

// Unpacks one chunk's records as they arrive (see RecordWalker): prepare the base path, then feed
// the walker that drives this handler. Writes the diagnostic lines to standard output.
class RecordUnpacker final : public RecordHandler {
public:
    RecordUnpacker(ProgressSink& progress, bool mainPoint, WriteListener* listener = nullptr)
        : m_progress(progress), m_mainPoint(mainPoint), m_listener(listener)
    {
    }

    // Creates every missing folder along the base path; false when one cannot be created, or
    // when the product folder is a link (it would send every file elsewhere).
    bool Prepare(const char* basePath);

    bool Directory(std::string_view name) override;
    bool BeginFile(std::string_view name, uint32_t size) override;
    bool BeginFilePart(std::string_view name, uint32_t wholeSize, uint32_t offset, uint32_t size) override;
    bool FileCopy(std::string_view name) override;
    bool FileData(const uint8_t* data, size_t count) override;
    bool EndFile(uint64_t streamPosition) override;

    // Ends the walk's diagnostics once the walker has stopped; the result of the whole chunk.
    int Conclude(WalkState state, int strayType);

    // The path whose creation or writing failed, empty when none did.
    const std::string& FailedPath() const { return m_failure.path; }
    // What failed and why; an empty action when nothing did.
    const UnpackFailure& Failure() const { return m_failure; }

private:
    bool JoinName(std::string_view name);
    // Records the failure at the current path, with the platform's error `error`.
    bool Fail(const char* action, const files::SystemError& error);
    bool FailAt(const char* path, const char* action, const files::SystemError& error);
    bool EnsureDirectory(const char* path);
    bool EnsureFolderOnTheWay(const char* path);
    void BeginListening(std::string_view name, uint64_t wholeSize, uint64_t offset, uint64_t size);
    // Closes and removes every file of the current record written so far: a file cut short is
    // removed rather than left behind as a broken program. `tell` logs each one.
    void DiscardFile(bool tell);

    ProgressSink& m_progress;
    const bool m_mainPoint;
    char m_path[1024] = {};
    size_t m_insertAt = 0;
    files::OutputFile m_file;
    bool m_writing = false;  // the current file record is being written (not skipped)
    // The copies of the current file being written beside it (a copies record).
    struct Copy {
        std::string path;
        std::string name;
        std::unique_ptr<files::OutputFile> file;
    };
    std::vector<Copy> m_copies;
    uint64_t m_lastReported = 0;
    UnpackFailure m_failure;
    WriteListener* const m_listener;
    // The file being written, for the listener: its record name, sizes and the CRC-32 so far.
    std::string m_name;
    uint64_t m_wholeSize = 0;
    uint64_t m_offset = 0;
    uint64_t m_partSize = 0;
    uint32_t m_crc = 0;
};

// Walks one decoded chunk of `length` bytes held in memory and creates its folders and files below
// `basePath` (the product folder, ending in a backslash), creating every missing folder of the
// base path first, with progress to `progress`. A secondary point (`mainPoint` false) leaves the
// server's files out. Returns kUnpackOk when the end of the stream is reached, kUnpackFailed when
// a folder or file cannot be created or written in full, when a record would land outside the
// product folder, when a path does not fit 1023 bytes, or when the stream is damaged; what failed
// in `failure`.
int UnpackStream(const uint8_t* stream, size_t length, const char* basePath, bool mainPoint, ProgressSink& progress,
                 UnpackFailure* failure = nullptr, WriteListener* listener = nullptr);

} // namespace package
