/*
 * Turns the info block's bytes into fields and back, with big-endian numbers. Parse and Serialize
 * walk the same sequence, so a field added or moved in one has to change in the other; the chunk
 * count and each text's length stand ahead of their data. Whatever follows the fields passes
 * through both uninterpreted, so a fully parsed block can be written out again with its extension.
 */
#include "InfoBlock.h"

#include "common/ByteCursor.h"
#include "common/ByteOrder.h"

namespace package {

namespace {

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
    bytes::ByteCursor cursor(data, length);
    // Filled apart from `out`, which stays as it was when a read fails.
    InfoBlock block;
    int32_t chunkCount = 0;
    if (!cursor.BE32(block.firstChunkOffset) || !cursor.BE32(chunkCount) || chunkCount < 0)
        return false;
    // A table longer than the bytes read fails in the loop below; the bound keeps the reservation
    // from trusting the count.
    if (static_cast<size_t>(chunkCount) > length / 4)
        return false;
    // With 100 bytes the bound lets a count of 25 through, but only 92 bytes follow the two
    // leading fields, so the 24th size fails to read.
    block.chunkSizes.resize(static_cast<size_t>(chunkCount));
    for (int32_t& size : block.chunkSizes) {
        if (!cursor.BE32(size))
            return false;
    }
    // At the shallower depth the texts, the background fields and `trailing` keep their defaults;
    // serializing such a block would lose them.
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
        // The length field has 16 bits: a text of 65536 bytes would be announced as 0 while its
        // bytes still follow.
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
