#include "InfoBlock.h"

#include "common/ByteOrder.h"

namespace package {

namespace {

// Reads fields from the front of the buffer; any read past its end makes the cursor fail for good.
class FieldCursor {
public:
    FieldCursor(const uint8_t* data, size_t length) : m_data(data), m_length(length) {}

    bool Take(size_t count, const uint8_t*& field)
    {
        if (m_failed || count > m_length - m_position) {
            m_failed = true;
            return false;
        }
        field = m_data + m_position;
        m_position += count;
        return true;
    }

    bool BE16(uint16_t& value)
    {
        const uint8_t* field = nullptr;
        return Take(2, field) && ((value = bytes::ReadBE16(field)), true);
    }

    bool BE32(int32_t& value)
    {
        const uint8_t* field = nullptr;
        return Take(4, field) && ((value = static_cast<int32_t>(bytes::ReadBE32(field))), true);
    }

    // The bytes not yet taken.
    size_t Remaining() const { return m_failed ? 0 : m_length - m_position; }
    const uint8_t* Here() const { return m_data + m_position; }

    bool BE64(int64_t& value)
    {
        const uint8_t* field = nullptr;
        return Take(8, field) && ((value = static_cast<int64_t>(bytes::ReadBE64(field))), true);
    }

private:
    const uint8_t* m_data;
    size_t m_length;
    size_t m_position = 0;
    bool m_failed = false;
};

void AppendBE16(std::vector<uint8_t>& out, uint16_t value)
{
    uint8_t field[2];
    bytes::WriteBE16(field, value);
    out.insert(out.end(), field, field + 2);
}

void AppendBE32(std::vector<uint8_t>& out, int32_t value)
{
    uint8_t field[4];
    bytes::WriteBE32(field, static_cast<uint32_t>(value));
    out.insert(out.end(), field, field + 4);
}

void AppendBE64(std::vector<uint8_t>& out, int64_t value)
{
    uint8_t field[8];
    bytes::WriteBE64(field, static_cast<uint64_t>(value));
    out.insert(out.end(), field, field + 8);
}

} // namespace

bool InfoBlock::Parse(const uint8_t* data, size_t length, InfoParseDepth depth, InfoBlock& out)
{
    FieldCursor cursor(data, length);
    InfoBlock block;
    int32_t chunkCount = 0;
    if (!cursor.BE32(block.firstChunkOffset) || !cursor.BE32(chunkCount) || chunkCount < 0)
        return false;
    // A table longer than the bytes read fails in the loop below; the bound keeps the reservation
    // from trusting the count.
    if (static_cast<size_t>(chunkCount) > length / 4)
        return false;
    block.chunkSizes.resize(static_cast<size_t>(chunkCount));
    for (int32_t& size : block.chunkSizes) {
        if (!cursor.BE32(size))
            return false;
    }
    if (depth == InfoParseDepth::Everything) {
        for (std::string& text : block.texts) {
            uint16_t textLength = 0;
            const uint8_t* textBytes = nullptr;
            if (!cursor.BE16(textLength) || !cursor.Take(textLength, textBytes))
                return false;
            text.assign(reinterpret_cast<const char*>(textBytes), textLength);
        }
        if (!cursor.BE32(block.backgroundSize) || !cursor.BE32(block.backgroundOffset) || !cursor.BE64(block.spare1) ||
            !cursor.BE64(block.spare2))
            return false;
        block.trailing.assign(cursor.Here(), cursor.Here() + cursor.Remaining());
    }
    out = std::move(block);
    return true;
}

std::vector<uint8_t> InfoBlock::Serialize() const
{
    std::vector<uint8_t> out;
    AppendBE32(out, firstChunkOffset);
    AppendBE32(out, static_cast<int32_t>(chunkSizes.size()));
    for (int32_t size : chunkSizes)
        AppendBE32(out, size);
    for (const std::string& text : texts) {
        AppendBE16(out, static_cast<uint16_t>(text.size()));
        out.insert(out.end(), text.begin(), text.end());
    }
    AppendBE32(out, backgroundSize);
    AppendBE32(out, backgroundOffset);
    AppendBE64(out, spare1);
    AppendBE64(out, spare2);
    out.insert(out.end(), trailing.begin(), trailing.end());
    return out;
}

} // namespace package
