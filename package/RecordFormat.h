#pragma once
// The record stream of a decoded chunk, in one place: the record types, their sizes and the
// flag by which a package says how its chunks may be unpacked.
//
//   directory: type 1, BE16 name length L, L name bytes
//   file:      type 2, BE16 name length L, L name bytes, BE32 size S, S data bytes
//   file part: type 3, BE16 name length L, L name bytes, BE32 whole size T, BE32 offset O,
//              BE32 size S, S data bytes: bytes O to O+S of a file of T bytes
//   copies:    type 4, BE16 name length L, L name bytes, BE32 size S, BE16 copy count C (1 or
//              more), C times (BE16 name length, name bytes), S data bytes: one file's data,
//              written under the first name and under every copy's name
//   end:       type 10, the last byte of the stream
//
// The file part lets a very large file be spread over several chunks, decoded at the same time.
// Only installers that carry kStubRecordFeatures understand it (to any other it is a stray type
// and ends the stream), so our writer uses it only for a stub that carries the marker. The parts
// of a file may be unpacked in any order; together they cover it exactly.
//
// The copies record holds the files of a product that have the same bytes (a licence in every
// component's folder, one library shipped with two modules) once: their data is decoded once and
// written to each. It follows the file part's rule with its own marker, kStubRecordCopies. The
// folders of every name come before the record in its chunk.
//
// Names are GBK, empty for the product folder itself, else "/a/b".

#include <cstddef>
#include <cstdint>

namespace package {

enum class RecordType : uint8_t { Directory = 1, File = 2, FilePart = 3, FileCopies = 4, End = 10 };

constexpr size_t kTypeFieldSize = 1;
constexpr size_t kNameLengthFieldSize = 2;
constexpr size_t kFileSizeFieldSize = 4;
constexpr size_t kCopyCountFieldSize = 2;

// Bytes a record takes in the stream, before a file's data.
constexpr size_t DirectoryRecordSize(size_t nameLength) { return kTypeFieldSize + kNameLengthFieldSize + nameLength; }
constexpr size_t FileRecordSize(size_t nameLength) { return DirectoryRecordSize(nameLength) + kFileSizeFieldSize; }
constexpr size_t FilePartRecordSize(size_t nameLength) { return FileRecordSize(nameLength) + 2 * kFileSizeFieldSize; }
// A copies record's bytes before its data: its first name's part, then each copy's name with
// its length field (`copyNameBytes` is the sum of the copies' name lengths).
constexpr size_t FileCopiesRecordSize(size_t nameLength, size_t copyCount, size_t copyNameBytes)
{
    return FileRecordSize(nameLength) + kCopyCountFieldSize + copyCount * kNameLengthFieldSize + copyNameBytes;
}
constexpr size_t kEndRecordSize = kTypeFieldSize;

// Found by the writer in a stub's bytes: the stub's record walker understands the file part. It is
// part of the walker's code, so every program that unpacks records carries it.
extern const char kStubRecordFeatures[];
constexpr size_t kStubRecordFeaturesSize = 32;
// The same for the copies record.
extern const char kStubRecordCopies[];

// Post-install flags bit by which our writer says that every chunk repeats the directory records
// its files need, so the chunks may be unpacked in any order. Installers that predate it ignore
// the bit; packages without it are unpacked in chunk order, as the format requires.
constexpr int32_t kFlagIndependentChunks = 4;

} // namespace package
