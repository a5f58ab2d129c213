#pragma once
// Writing the product's files into the target folder: one create, the writes and one close per
// file, nothing else (no flush, no file times, no existence check before the create). Neither
// this nor PathKindOf follows a symbolic link or reparse point that is already in the target:
// a link where a file is to be written is replaced by the file, its target left alone.

#include <cstddef>
#include <cstdint>

namespace files {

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

private:
#ifdef _WIN32
    void* m_handle = nullptr;
#else
    int m_descriptor = -1;
#endif
};

// Removes a file (not a folder); false when it could not be removed.
bool RemoveFile(const char* ansiPath);

} // namespace files
