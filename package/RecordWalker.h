#pragma once

#include "package/RecordFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace package {

// What a walk is told about, in stream order. Every call may answer false to stop the walk.
class RecordHandler {
public:
    virtual bool Directory(std::string_view name) = 0;
    virtual bool BeginFile(std::string_view name, uint32_t size) = 0;
    // A part of a file of `wholeSize` bytes: its data (`size` bytes) go at `offset`.
    virtual bool BeginFilePart(std::string_view name, uint32_t wholeSize, uint32_t offset, uint32_t size) = 0;
    // The current file (begun by BeginFile) is also written under `name`: its data are the same.
    // Each copy of a copies record is told before the file's data.
    virtual bool FileCopy(std::string_view name) = 0;
    // A piece of the current file's data; pieces arrive in order and add up to its size.
    virtual bool FileData(const uint8_t* data, size_t count) = 0;
    // The file record is complete; `streamPosition` is the offset just past it.
    virtual bool EndFile(uint64_t streamPosition) = 0;

protected:
    ~RecordHandler() = default;
};

enum class WalkState {
    Running,  // more bytes are expected
    Ended,    // the end record, or a stray type as the stream's last byte
    Damaged,  // a record runs past the stream, the stream ends without its end record, or a stray
              // type stands before the last byte
    Stopped,  // the handler answered false
};

// Walks a record stream of a known length that arrives in pieces of any size (as a decoder
// produces it), so a chunk can be unpacked while it is decoded. The walker never looks past the
// bytes given; a name waiting for its missing part is kept in a small buffer of its own.
class RecordWalker {
public:
    RecordWalker(uint64_t streamLength, RecordHandler& handler) : m_length(streamLength), m_handler(handler) {}

    // The next bytes of the stream; the result is the state afterwards.
    WalkState Feed(const uint8_t* data, size_t count);
    // Called when every byte has been fed: a walk still running is damaged.
    WalkState Finish();

    WalkState State() const { return m_state; }
    // The type byte that ended the stream quietly, or -1 when the end record did.
    int StrayType() const { return m_strayType; }

    // Walks a whole stream held in memory.
    static WalkState WalkAll(const uint8_t* stream, size_t length, RecordHandler& handler, int* strayType = nullptr);

private:
    enum class Field { Type, NameLength, Name, FileSize, CopyCount, CopyNameLength, CopyName, FileData };

    void BeginField(Field field, size_t size);
    bool FieldComplete();
    // The current file's data follow: false when the walk ends here.
    bool BeginFileData();
    bool Stop(WalkState state);

    const uint64_t m_length;
    RecordHandler& m_handler;
    WalkState m_state = WalkState::Running;
    uint64_t m_position = 0;
    Field m_field = Field::Type;
    size_t m_fieldSize = 1; // bytes the current field needs
    std::string m_fieldBytes; // what has arrived of the current field (not file data)
    uint64_t m_dataLeft = 0;
    uint32_t m_copiesLeft = 0; // copy names of a copies record still to come
    uint8_t m_type = 0;
    std::string m_name;
    int m_strayType = -1;
};

} // namespace package
