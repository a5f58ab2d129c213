#pragma once
// Writing the product's files into the target folder: one create, the writes and one close per
// file, nothing else (no flush, no file times, no existence check before the create). Neither
// this nor PathKindOf follows a symbolic link or reparse point that is already in the target:
// a link where a file is to be written is replaced by the file, its target left alone.

#include <cstddef>
#include <cstdint>
#include <string>

namespace files {

// Why the platform refused to create or write a folder or file, in the terms a person can act on:
// a file another program holds open (a running client, say), a full disk, a folder the account
// may not write to, or anything else.
enum class FailureCause { None, Held, DiskFull, AccessDenied, Other };

// The platform's own error for a refused operation, taken at once after the failing call.
struct SystemError {
    FailureCause cause = FailureCause::None;
    uint32_t code = 0; // GetLastError on Windows, errno elsewhere; 0 when the platform gave none
    std::string text;  // short, ASCII: "the disk is full (error 112)"
};

// The calling thread's last platform error (GetLastError, errno), with its cause and text. Call it
// before anything else can overwrite that error.
SystemError LastSystemError();

// The cause and text of one platform error code.
SystemError SystemErrorFromCode(uint32_t code);

// A word for the cause, for logs: "held", "disk full", "access denied", "other", "none".
const char* FailureCauseName(FailureCause cause);

// What a path names, links not followed.
enum class PathKind { Missing, Directory, File, Link };

PathKind PathKindOf(const char* ansiPath);

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile() { Close(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the file, replacing a file of that name; false when it cannot be created.
    bool Create(const char* ansiPath);
    // Opens the file for writing one part of it, creating it when missing: its size is set to
    // `wholeSize` and writing starts at `offset`. Other parts may be written at the same time
    // through handles of their own.
    bool OpenPart(const char* ansiPath, uint64_t wholeSize, uint64_t offset);
    // False when not all bytes could be written (a full disk).
    bool Write(const uint8_t* data, size_t count);
    // False when the last bytes could not be stored.
    bool Close();

    // The platform's error of the last call that failed (Create, OpenPart, Write or Close).
    const SystemError& Failure() const { return m_failure; }

private:
    bool Refuse();

    SystemError m_failure;
#ifdef _WIN32
    void* m_handle = nullptr;
#else
    int m_descriptor = -1;
#endif
};

// Removes a file (not a folder); false when it could not be removed.
bool RemoveFile(const char* ansiPath);

} // namespace files
