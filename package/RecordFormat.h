#pragma once
// The record stream of a decoded chunk, in one place: the record types, their sizes and the
// flag by which a package says how its chunks may be unpacked.
//
//   directory: type 1, BE16 name length L, L name bytes
//   file:      type 2, BE16 name length L, L name bytes, BE32 size S, S data bytes
//   end:       type 10, the last byte of the stream
//
// Names are GBK, empty for the product folder itself, else "/a/b".

#include <cstddef>
#include <cstdint>

namespace package {

enum class RecordType : uint8_t { Directory = 1, File = 2, End = 10 };

constexpr size_t kTypeFieldSize = 1;
constexpr size_t kNameLengthFieldSize = 2;
constexpr size_t kFileSizeFieldSize = 4;

// Bytes a record takes in the stream, before a file's data.
constexpr size_t DirectoryRecordSize(size_t nameLength) { return kTypeFieldSize + kNameLengthFieldSize + nameLength; }
constexpr size_t FileRecordSize(size_t nameLength) { return DirectoryRecordSize(nameLength) + kFileSizeFieldSize; }
constexpr size_t kEndRecordSize = kTypeFieldSize;

// Post-install flags bit by which our writer says that every chunk repeats the directory records
// its files need, so the chunks may be unpacked in any order. Installers that predate it ignore
// the bit; packages without it are unpacked in chunk order, as the format requires.
constexpr int32_t kFlagIndependentChunks = 4;

} // namespace package
