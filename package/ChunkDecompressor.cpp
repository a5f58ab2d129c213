#include "ChunkDecompressor.h"

#include "common/ByteCursor.h"
#include "common/ByteOrder.h"
#include "package/PackageLayout.h"

#include <LzmaDec.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace package {

// Kept in the binary although nothing reads it: the writer looks for it in the stub.
__attribute__((used)) const char kStubChunkKinds[kStubChunkKindsSize] = "PosInstaller chunks: stored";
__attribute__((used)) const char kStubDeflateChunks[kStubChunkKindsSize] = "PosInstaller chunks: deflate";

namespace {

// Each pass offers the decoder at most this much output and input, so a progress report covers at
// most 1 MiB of output.
constexpr size_t kPassStep = 0x100000;

// Progress weight of a decoded byte: unpacking adds the third unit.
constexpr int32_t kDecodeUnitsPerByte = 2;

// The most output LZMA can make from one byte of input. A match of the longest length costs at
// least a third of a bit even at the most confident probabilities (measured: a gibibyte of zeros
// packs to 1:7,000 at best), so a header promising more than this is a lie and nothing is
// allocated for it. The slack lets a tiny chunk state a few kilobytes.
constexpr uint64_t kMaxBytesPerInputByte = 16384;
constexpr uint64_t kExpansionSlack = 65536;

constexpr uint32_t kMinDictionary = 4096;

// Deflate's most output from one byte of input: 258 bytes for a match of at least two bits.
constexpr uint64_t kMaxInflatedPerInputByte = 1032;

// zlib's inflate state (about 7 KiB) and its 32 KiB window, rounded up.
constexpr size_t kInflateMemory = 48 * 1024;

// lc < 9, lp < 5, pb < 5.
constexpr uint8_t kFirstInvalidProperties = 9 * 5 * 5;

void* AllocateState(void*, size_t size) { return size == 0 ? nullptr : std::malloc(size); }
void FreeState(void*, void* address) { std::free(address); }
ISzAlloc g_stateAllocator = { AllocateState, FreeState };

// The decoder's probability table and, unless the caller lends its output buffer, its window;
// released on every way out.
class DecoderState {
public:
    DecoderState() { LzmaDec_Construct(&m_state); }
    ~DecoderState()
    {
        if (m_borrowed)
            m_state.dic = nullptr; // the caller's buffer
        LzmaDec_Free(&m_state, &g_stateAllocator);
    }
    DecoderState(const DecoderState&) = delete;
    DecoderState& operator=(const DecoderState&) = delete;

    // Decodes into a window of its own of `window` bytes.
    bool AllocateWindow(const uint8_t* properties, size_t window)
    {
        uint8_t props[LZMA_PROPS_SIZE];
        std::memcpy(props, properties, sizeof props);
        bytes::WriteLE32(props + 1, static_cast<uint32_t>(window));
        if (LzmaDec_Allocate(&m_state, props, LZMA_PROPS_SIZE, &g_stateAllocator) != SZ_OK)
            return false;
        LzmaDec_Init(&m_state);
        return true;
    }

    // Decodes straight into the caller's buffer of `size` bytes, which is the whole output.
    bool BorrowOutput(const uint8_t* properties, uint8_t* buffer, size_t size)
    {
        if (LzmaDec_AllocateProbs(&m_state, properties, LZMA_PROPS_SIZE, &g_stateAllocator) != SZ_OK)
            return false;
        m_state.dic = buffer;
        m_state.dicBufSize = size;
        m_borrowed = true;
        LzmaDec_Init(&m_state);
        return true;
    }

    CLzmaDec* operator->() { return &m_state; }
    CLzmaDec* get() { return &m_state; }

private:
    CLzmaDec m_state;
    bool m_borrowed = false;
};

} // namespace

const uint8_t* MemoryChunkInput::Peek(size_t want, size_t& available)
{
    available = std::min(want, m_size - m_position);
    return m_data + m_position;
}

bool ChunkHeader::Parse(const uint8_t* data, size_t storedSize, ChunkHeader& out)
{
    bytes::ByteCursor cursor(data, storedSize);
    ChunkHeader header;
    const uint8_t* properties = nullptr;
    if (!cursor.BE32(header.unpackedSize) || !cursor.Take(sizeof header.properties, properties))
        return false;
    std::memcpy(header.properties, properties, sizeof header.properties);
    header.dictionarySize = bytes::ReadLE32(header.properties + 1);
    if (header.unpackedSize > 0x7FFFFFFFu)
        return false;
    const uint64_t input = cursor.Remaining();
    if (header.properties[0] == kStoredChunkMark) {
        header.kind = ChunkKind::Stored;
        header.dictionarySize = 0;
        if (input != header.unpackedSize)
            return false;
        out = header;
        return true;
    }
    if (header.properties[0] == kDeflateChunkMark) {
        header.kind = ChunkKind::Deflate;
        header.dictionarySize = 0;
        if (header.unpackedSize > input * kMaxInflatedPerInputByte + kExpansionSlack)
            return false;
        out = header;
        return true;
    }
    if (header.properties[0] >= kFirstInvalidProperties)
        return false;
    if (header.unpackedSize > input * kMaxBytesPerInputByte + kExpansionSlack)
        return false;
    out = header;
    return true;
}

size_t ChunkHeader::WindowSize() const
{
    const uint32_t dictionary = std::max(dictionarySize, kMinDictionary);
    return std::max<size_t>(std::min(dictionary, unpackedSize), 1);
}

size_t ChunkHeader::TableMemory() const
{
    if (kind == ChunkKind::Stored)
        return 0;
    if (kind == ChunkKind::Deflate)
        return kInflateMemory;
    // The properties byte is (pb * 5 + lp) * 9 + lc; the decoder holds 1846 probabilities and
    // 0x300 for each literal state, two bytes each.
    const unsigned lc = properties[0] % 9;
    const unsigned lp = (properties[0] / 9) % 5;
    return (1846 + (size_t(0x300) << (lc + lp))) * sizeof(CLzmaProb);
}

size_t ChunkHeader::StreamingMemory() const
{
    switch (kind) {
    case ChunkKind::Stored:
        return 0;
    case ChunkKind::Deflate: // the state and a pass's output
        return TableMemory() + std::min<size_t>(unpackedSize, kPassStep);
    case ChunkKind::Lzma:
        break;
    }
    return WindowSize() + TableMemory();
}

size_t ChunkHeader::WholeMemory() const { return size_t(unpackedSize) + TableMemory(); }

namespace {

// Decodes a chunk's raw LZMA data (see DecodeChunk).
DecodeResult DecodeLzma(const ChunkHeader& header, ChunkInput& input, uint8_t* whole, ChunkOutput* output,
                        ProgressSink& progress)
{
    const size_t outputSize = header.unpackedSize;
    DecoderState decoder;
    if (whole ? !decoder.BorrowOutput(header.properties, whole, outputSize)
              : !decoder.AllocateWindow(header.properties, header.WindowSize()))
        return DecodeResult::Damaged;
    const size_t dictionarySize = decoder->dicBufSize;

    size_t outputPosition = 0;
    while (outputPosition < outputSize) {
        size_t outputStep = std::min(outputSize - outputPosition, kPassStep);
        const bool lastPass = outputPosition + outputStep == outputSize;
        size_t inputStep = 0;
        const uint8_t* in = input.Peek(kPassStep, inputStep);

        size_t passProduced = 0;
        size_t passConsumed = 0;
        ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
        SRes result = SZ_OK;
        while (outputStep > 0) {
            if (decoder->dicPos == dictionarySize)
                decoder->dicPos = 0;
            // A step never crosses the end of the circular dictionary.
            const size_t dictionaryStart = decoder->dicPos;
            size_t limit = dictionarySize;
            ELzmaFinishMode finishMode = LZMA_FINISH_ANY;
            if (outputStep <= dictionarySize - dictionaryStart) {
                limit = dictionaryStart + outputStep;
                finishMode = lastPass ? LZMA_FINISH_END : LZMA_FINISH_ANY;
            }
            size_t consumed = inputStep;
            result = LzmaDec_DecodeToDic(decoder.get(), limit, in + passConsumed, &consumed, finishMode, &status);
            const size_t produced = decoder->dicPos - dictionaryStart;
            if (output && produced > 0 && !output->Write(decoder->dic + dictionaryStart, produced))
                return DecodeResult::Stopped;
            inputStep -= consumed;
            passConsumed += consumed;
            outputStep -= produced;
            passProduced += produced;
            if (result != SZ_OK || produced == 0)
                break;
        }
        input.Consume(passConsumed);
        outputPosition += passProduced;
        if (passProduced > 0)
            progress.Advance(static_cast<int32_t>(passProduced) * kDecodeUnitsPerByte);

        // The finish-at-end mode reports an error for data left after U bytes; everything the
        // header promised has been produced by then, so only an error before that counts.
        if (result != SZ_OK && outputPosition < outputSize)
            return DecodeResult::Damaged;
        if (outputPosition == outputSize)
            break;
        // An end marker before U bytes means the header lies about the size: the rest of the
        // output would be garbage, so the chunk counts as damaged.
        if (status == LZMA_STATUS_FINISHED_WITH_MARK || passProduced == 0)
            return DecodeResult::Damaged;
    }
    return DecodeResult::Ok;
}

// A stored chunk's bytes passed on as they are, in the passes and with the progress of decoding.
DecodeResult CopyStored(const ChunkHeader& header, ChunkInput& input, uint8_t* whole, ChunkOutput* output,
                        ProgressSink& progress)
{
    const size_t outputSize = header.unpackedSize;
    size_t position = 0;
    while (position < outputSize) {
        size_t available = 0;
        const uint8_t* in = input.Peek(std::min(outputSize - position, kPassStep), available);
        if (available == 0)
            return DecodeResult::Damaged; // the file ended early
        if (whole)
            std::memcpy(whole + position, in, available);
        if (output && !output->Write(in, available))
            return DecodeResult::Stopped;
        input.Consume(available);
        position += available;
        progress.Advance(static_cast<int32_t>(available) * kDecodeUnitsPerByte);
    }
    return DecodeResult::Ok;
}

// zlib's inflate state for a raw deflate stream, released on every way out.
class InflateState {
public:
    InflateState() { m_ready = inflateInit2(&m_stream, -MAX_WBITS) == Z_OK; }
    ~InflateState()
    {
        if (m_ready)
            inflateEnd(&m_stream);
    }
    InflateState(const InflateState&) = delete;
    InflateState& operator=(const InflateState&) = delete;

    bool Ready() const { return m_ready; }

    // Inflates from `input` until the output room is full, the stream ends or the input does; the
    // room is given with SetOutput. False for damaged data or input that ends too soon.
    bool Fill(ChunkInput& input, bool& ended)
    {
        ended = false;
        while (m_stream.avail_out > 0) {
            size_t available = 0;
            const uint8_t* in = input.Peek(kPassStep, available);
            if (available == 0)
                return false;
            m_stream.next_in = const_cast<Bytef*>(in);
            m_stream.avail_in = static_cast<uInt>(available);
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            input.Consume(available - m_stream.avail_in);
            if (result == Z_STREAM_END) {
                ended = true;
                return true;
            }
            if (result != Z_OK)
                return false;
        }
        return true;
    }

    void SetOutput(uint8_t* room, size_t size)
    {
        m_stream.next_out = room;
        m_stream.avail_out = static_cast<uInt>(size);
    }
    size_t RoomLeft() const { return m_stream.avail_out; }

private:
    z_stream m_stream {};
    bool m_ready = false;
};

// A deflate chunk's stream inflated in the passes and with the progress of decoding (see
// DecodeChunk). The stream must end exactly after U bytes and exactly at the chunk's end: a chunk
// the writer made can be neither shorter nor longer.
DecodeResult Inflate(const ChunkHeader& header, ChunkInput& input, uint8_t* whole, ChunkOutput* output,
                     ProgressSink& progress)
{
    const size_t outputSize = header.unpackedSize;
    InflateState stream;
    if (!stream.Ready())
        return DecodeResult::Damaged;
    std::unique_ptr<uint8_t[]> pass;
    if (!whole) {
        pass.reset(new (std::nothrow) uint8_t[std::min(outputSize, kPassStep)]);
        if (!pass)
            return DecodeResult::Damaged;
    }
    size_t position = 0;
    bool ended = false;
    while (position < outputSize && !ended) {
        uint8_t* room = whole ? whole + position : pass.get();
        const size_t roomSize = std::min(outputSize - position, kPassStep);
        stream.SetOutput(room, roomSize);
        if (!stream.Fill(input, ended))
            return DecodeResult::Damaged;
        const size_t produced = roomSize - stream.RoomLeft();
        if (output && produced > 0 && !output->Write(room, produced))
            return DecodeResult::Stopped;
        position += produced;
        if (produced > 0)
            progress.Advance(static_cast<int32_t>(produced) * kDecodeUnitsPerByte);
    }
    if (position < outputSize)
        return DecodeResult::Damaged; // the stream ended early: the header lies about the size
    if (!ended) {
        // The code that ends the last block may follow the last byte; any byte more is too many.
        uint8_t spare = 0;
        stream.SetOutput(&spare, 1);
        if (!stream.Fill(input, ended) || !ended || stream.RoomLeft() != 1)
            return DecodeResult::Damaged;
    }
    size_t left = 0;
    input.Peek(1, left);
    return left == 0 ? DecodeResult::Ok : DecodeResult::Damaged;
}

} // namespace

DecodeResult DecodeChunk(const ChunkHeader& header, ChunkInput& input, uint8_t* whole, ChunkOutput* output,
                         ProgressSink& progress)
{
    if (header.unpackedSize == 0)
        return DecodeResult::Ok;
    if (header.kind == ChunkKind::Stored)
        return CopyStored(header, input, whole, output, progress);
    if (header.kind == ChunkKind::Deflate)
        return Inflate(header, input, whole, output, progress);
    return DecodeLzma(header, input, whole, output, progress);
}

std::unique_ptr<uint8_t[]> DecompressChunkTo(const uint8_t* data, int32_t size, ProgressSink& progress)
{
    ChunkHeader header;
    if (size < 0 || !ChunkHeader::Parse(data, static_cast<size_t>(size), header))
        return nullptr;
    std::unique_ptr<uint8_t[]> output(new (std::nothrow) uint8_t[header.unpackedSize]);
    if (!output)
        return nullptr;
    MemoryChunkInput input(data + kChunkHeaderSize, static_cast<size_t>(size) - kChunkHeaderSize);
    if (DecodeChunk(header, input, output.get(), nullptr, progress) != DecodeResult::Ok)
        return nullptr;
    return output;
}

} // namespace package

int32_t ChunkUnpackedSize(const uint8_t* data, int32_t size)
{
    if (!data || size < package::kChunkHeaderSize)
        return -1;
    const uint32_t unpacked = bytes::ReadBE32(data);
    return unpacked > 0x7FFFFFFFu ? -1 : static_cast<int32_t>(unpacked);
}
