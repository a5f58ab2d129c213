#include "RecordWalker.h"

#include "common/ByteOrder.h"

#include <algorithm>

namespace package {

// The markers the writer looks for in a stub (see RecordFormat.h); kept whole in the program.
__attribute__((used)) const char kStubRecordFeatures[kStubRecordFeaturesSize] = "PosInstaller records: file-part";
__attribute__((used)) const char kStubRecordCopies[kStubRecordFeaturesSize] = "PosInstaller records: copies";

namespace {

bool IsKnownType(uint8_t type)
{
    return type == static_cast<uint8_t>(RecordType::Directory) || type == static_cast<uint8_t>(RecordType::File) ||
           type == static_cast<uint8_t>(RecordType::FilePart) || type == static_cast<uint8_t>(RecordType::FileCopies);
}

} // namespace

void RecordWalker::BeginField(Field field, size_t size)
{
    m_field = field;
    m_fieldSize = size;
    m_fieldBytes.clear();
}

bool RecordWalker::Stop(WalkState state)
{
    m_state = state;
    return false;
}

bool RecordWalker::BeginFileData()
{
    // The whole file must lie inside the stream: a record that runs past it is damage, and nothing
    // of it is written.
    if (m_dataLeft > m_length - m_position)
        return Stop(WalkState::Damaged);
    BeginField(Field::FileData, 0);
    if (m_dataLeft == 0) {
        BeginField(Field::Type, kTypeFieldSize);
        if (!m_handler.EndFile(m_position))
            return Stop(WalkState::Stopped);
    }
    return true;
}

// Acts on a field whose bytes are all in; false when the walk ends here.
bool RecordWalker::FieldComplete()
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(m_fieldBytes.data());
    switch (m_field) {
    case Field::Type:
        m_type = bytes[0];
        if (m_type == static_cast<uint8_t>(RecordType::End))
            return Stop(WalkState::Ended);
        // The types our writer adds (file part, copies) are strays too where no record can follow:
        // another writer's stream may end with any byte there.
        if (!IsKnownType(m_type) || (m_type > static_cast<uint8_t>(RecordType::File) && m_position == m_length)) {
            // Streams end with their end record as the last byte; only there may another byte
            // still end one quietly. Anywhere else the chunk is damaged.
            m_strayType = m_type;
            return Stop(m_position == m_length ? WalkState::Ended : WalkState::Damaged);
        }
        BeginField(Field::NameLength, kNameLengthFieldSize);
        return true;
    case Field::NameLength:
    case Field::CopyNameLength:
        BeginField(m_field == Field::NameLength ? Field::Name : Field::CopyName, bytes::ReadBE16(bytes));
        if (m_fieldSize == 0)
            return FieldComplete();
        return true;
    case Field::Name:
        m_name = m_fieldBytes;
        if (m_type == static_cast<uint8_t>(RecordType::Directory)) {
            BeginField(Field::Type, kTypeFieldSize);
            return m_handler.Directory(m_name) || Stop(WalkState::Stopped);
        }
        BeginField(Field::FileSize, m_type == static_cast<uint8_t>(RecordType::FilePart) ? 3 * kFileSizeFieldSize
                                                                                         : kFileSizeFieldSize);
        return true;
    case Field::FileSize: {
        const bool part = m_type == static_cast<uint8_t>(RecordType::FilePart);
        m_dataLeft = bytes::ReadBE32(bytes + (part ? 2 * kFileSizeFieldSize : 0));
        // A part must lie inside its file, and every file inside the stream (checked again once a
        // copies record's names are in).
        const uint64_t whole = part ? bytes::ReadBE32(bytes) : m_dataLeft;
        const uint64_t offset = part ? bytes::ReadBE32(bytes + kFileSizeFieldSize) : 0;
        if (m_dataLeft > m_length - m_position || offset + m_dataLeft > whole)
            return Stop(WalkState::Damaged);
        const bool accepted = part ? m_handler.BeginFilePart(m_name, static_cast<uint32_t>(whole),
                                                             static_cast<uint32_t>(offset),
                                                             static_cast<uint32_t>(m_dataLeft))
                                   : m_handler.BeginFile(m_name, static_cast<uint32_t>(m_dataLeft));
        if (!accepted)
            return Stop(WalkState::Stopped);
        if (m_type == static_cast<uint8_t>(RecordType::FileCopies)) {
            BeginField(Field::CopyCount, kCopyCountFieldSize);
            return true;
        }
        return BeginFileData();
    }
    case Field::CopyCount:
        m_copiesLeft = bytes::ReadBE16(bytes);
        // The writer makes the record for two names or more; one with no copy is not ours.
        if (m_copiesLeft == 0)
            return Stop(WalkState::Damaged);
        BeginField(Field::CopyNameLength, kNameLengthFieldSize);
        return true;
    case Field::CopyName:
        if (!m_handler.FileCopy(m_fieldBytes))
            return Stop(WalkState::Stopped);
        if (--m_copiesLeft > 0) {
            BeginField(Field::CopyNameLength, kNameLengthFieldSize);
            return true;
        }
        return BeginFileData();
    case Field::FileData:
        break;
    }
    return true;
}

WalkState RecordWalker::Feed(const uint8_t* data, size_t count)
{
    if (m_state != WalkState::Running)
        return m_state;
    // Bytes beyond the stated length are not part of the stream.
    if (count > m_length - m_position) {
        m_state = WalkState::Damaged;
        return m_state;
    }
    size_t used = 0;
    while (used < count) {
        if (m_field == Field::FileData) {
            const size_t piece = static_cast<size_t>(std::min<uint64_t>(m_dataLeft, count - used));
            m_position += piece;
            m_dataLeft -= piece;
            if (!m_handler.FileData(data + used, piece)) {
                m_state = WalkState::Stopped;
                return m_state;
            }
            used += piece;
            if (m_dataLeft == 0) {
                BeginField(Field::Type, kTypeFieldSize);
                if (!m_handler.EndFile(m_position)) {
                    m_state = WalkState::Stopped;
                    return m_state;
                }
            }
            continue;
        }
        const size_t piece = std::min(m_fieldSize - m_fieldBytes.size(), count - used);
        m_fieldBytes.append(reinterpret_cast<const char*>(data + used), piece);
        used += piece;
        m_position += piece;
        if (m_fieldBytes.size() == m_fieldSize && !FieldComplete())
            return m_state;
    }
    return m_state;
}

WalkState RecordWalker::Finish()
{
    if (m_state == WalkState::Running)
        m_state = WalkState::Damaged;
    return m_state;
}

WalkState RecordWalker::WalkAll(const uint8_t* stream, size_t length, RecordHandler& handler, int* strayType)
{
    RecordWalker walker(length, handler);
    walker.Feed(stream, length);
    if (strayType)
        *strayType = walker.StrayType();
    return walker.Finish();
}

} // namespace package
