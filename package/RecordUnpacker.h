#pragma once

#include <cstddef>
#include <cstdint>

// Record types of a decoded chunk's stream.
enum class RecordType : uint8_t { Directory = 1, File = 2, End = 10 };

// Result of a walk.
constexpr int kUnpackOk = 0;
constexpr int kUnpackFailed = 1;

// Walks one decoded chunk of `length` bytes and creates its folders and files below `basePath`
// (the product folder, ending in a backslash), creating every missing folder of the base path
// first. A secondary point (`mainPoint` false) leaves the server's files out. Returns kUnpackOk
// when the end of the stream is reached, kUnpackFailed when a folder or file cannot be created
// or written in full, when a record would land outside the product folder, when a path does not
// fit 1023 bytes, or when the stream ends before its end record.
int UnpackRecords(const uint8_t* stream, size_t length, const char* basePath, bool mainPoint);
