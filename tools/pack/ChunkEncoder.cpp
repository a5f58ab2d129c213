#include "ChunkEncoder.h"

#include "common/ByteOrder.h"
#include "package/PackageLayout.h"

#include <LzmaEnc.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace pack {

namespace {

void* Allocate(void*, size_t size) { return size == 0 ? nullptr : std::malloc(size); }
void Free(void*, void* address) { std::free(address); }
ISzAlloc g_allocator = { Allocate, Free };

// The SDK calls back with the input consumed and the output written so far.
struct ProgressRelay {
    ICompressProgress vtable;
    EncodeObserver observer;
    uint64_t reported;

    void Report(uint64_t input)
    {
        if (observer.inputDone && input > reported)
            observer.inputDone->fetch_add(input - reported, std::memory_order_relaxed);
        reported = input;
    }
};

SRes RelayProgress(void* p, UInt64 inSize, UInt64 outSize)
{
    ProgressRelay* relay = static_cast<ProgressRelay*>(p);
    if (relay->observer.cancel && relay->observer.cancel->load(std::memory_order_relaxed))
        return SZ_ERROR_PROGRESS;
    if (inSize != static_cast<UInt64>(-1) && outSize != static_cast<UInt64>(-1))
        relay->Report(inSize);
    return SZ_OK;
}

class EncoderHandle {
public:
    EncoderHandle() : m_handle(LzmaEnc_Create(&g_allocator)) {}
    ~EncoderHandle()
    {
        if (m_handle)
            LzmaEnc_Destroy(m_handle, &g_allocator, &g_allocator);
    }
    EncoderHandle(const EncoderHandle&) = delete;
    EncoderHandle& operator=(const EncoderHandle&) = delete;
    CLzmaEncHandle get() const { return m_handle; }

private:
    CLzmaEncHandle m_handle;
};

void SetProperties(const LzmaSettings& settings, uint64_t size, CLzmaEncProps& props)
{
    LzmaEncProps_Init(&props);
    props.level = settings.level;
    props.dictSize = settings.dictionarySize;
    // A chunk never needs a dictionary larger than itself; the smaller one saves the decoder's memory.
    props.reduceSize = static_cast<UInt32>(std::min<uint64_t>(size, UINT32_MAX));
    props.lc = settings.lc;
    props.lp = settings.lp;
    props.pb = settings.pb;
    props.writeEndMark = settings.endMarker ? 1 : 0;
}

} // namespace

uint64_t EncoderMemory(const LzmaSettings& settings, uint64_t size)
{
    CLzmaEncProps props;
    SetProperties(settings, size, props);
    LzmaEncProps_Normalize(&props);
    // The match finder's tables, sized as LzFind.c sizes them: a hash of about half the
    // dictionary (a quarter above 32 MiB) with its fixed 2- and 3-byte parts, and one (hash
    // chain) or two (binary tree) references per dictionary byte, four bytes each.
    const uint64_t dictionary = props.dictSize;
    uint64_t hash = dictionary - 1;
    for (int shift = 1; shift <= 8; shift *= 2)
        hash |= hash >> shift;
    hash = (hash >> 1) | 0xFFFF;
    if (hash > (1u << 24))
        hash >>= 1;
    hash += 1 + (1u << 10) + (1u << 16);
    const uint64_t references = (props.btMode ? 2 : 1) * (dictionary + 1);
    // Literal probabilities, kept twice, at two bytes each.
    const uint64_t literals = 2 * 2 * (uint64_t(0x300) << (props.lc + props.lp));
    constexpr uint64_t kEncoderState = 1 << 20; // the state, price tables and output buffer
    return 4 * (hash + references) + literals + kEncoderState;
}

const char* LzmaSettings::Problem() const
{
    if (level < 0 || level > 9)
        return "the LZMA level must be 0 to 9";
    if (lc < 0 || lc > 8)
        return "lc must be 0 to 8";
    if (lp < 0 || lp > 4)
        return "lp must be 0 to 4";
    if (pb < 0 || pb > 4)
        return "pb must be 0 to 4";
    if (dictionarySize < (1u << 12) || dictionarySize > (1u << 30))
        return "the dictionary size must be 4 KiB to 1 GiB";
    return "";
}

namespace {

// The stored kind: the header and the stream's bytes.
void StoreChunk(const uint8_t* stream, size_t size, std::vector<uint8_t>& chunk, const EncodeObserver& observer)
{
    chunk.assign(package::kChunkHeaderSize + size, 0);
    bytes::WriteBE32(chunk.data(), static_cast<uint32_t>(size));
    chunk[4] = package::kStoredChunkMark;
    if (size > 0)
        std::memcpy(chunk.data() + package::kChunkHeaderSize, stream, size);
    if (observer.inputDone)
        observer.inputDone->fetch_add(size, std::memory_order_relaxed);
}

// zlib's deflate state for a raw deflate stream, released on every way out.
class DeflateState {
public:
    DeflateState()
    {
        m_ready = deflateInit2(&m_stream, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, kDeflateMemLevel,
                               Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~DeflateState()
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }
    DeflateState(const DeflateState&) = delete;
    DeflateState& operator=(const DeflateState&) = delete;

    bool Ready() const { return m_ready; }
    z_stream* operator->() { return &m_stream; }
    z_stream* get() { return &m_stream; }

private:
    z_stream m_stream {};
    bool m_ready = false;
};

// The deflate kind: the header and the stream as one raw deflate stream, given to zlib a mebibyte
// at a time so that progress and cancelling keep up. A stream that deflate does not shrink is
// stored instead: inflating it would only cost the installer time.
bool DeflateChunk(const uint8_t* stream, size_t size, std::vector<uint8_t>& chunk, const EncodeObserver& observer)
{
    DeflateState deflater;
    if (!deflater.Ready())
        return false;
    constexpr size_t header = package::kChunkHeaderSize;
    constexpr size_t kStep = 1 << 20;
    // A chunk holds less than 2 GiB, so its bound fits zlib's 32-bit counts on every platform.
    const size_t room = deflateBound(deflater.get(), static_cast<uLong>(size));
    const std::unique_ptr<uint8_t, decltype(&std::free)> output(static_cast<uint8_t*>(std::malloc(header + room)),
                                                              &std::free);
    if (!output)
        return false;
    deflater->next_out = output.get() + header;
    deflater->avail_out = static_cast<uInt>(room);
    size_t consumed = 0;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        if (observer.cancel && observer.cancel->load(std::memory_order_relaxed))
            return false;
        const size_t step = std::min(size - consumed, kStep);
        deflater->next_in = const_cast<Bytef*>(stream + consumed);
        deflater->avail_in = static_cast<uInt>(step);
        result = deflate(deflater.get(), consumed + step == size ? Z_FINISH : Z_NO_FLUSH);
        if (result == Z_STREAM_ERROR)
            return false;
        const size_t taken = step - deflater->avail_in;
        consumed += taken;
        if (observer.inputDone)
            observer.inputDone->fetch_add(taken, std::memory_order_relaxed);
        if (deflater->avail_out == 0 && result != Z_STREAM_END)
            return false; // more than deflate's own bound: never for zlib
    }
    const size_t written = room - deflater->avail_out;
    if (written >= size) {
        StoreChunk(stream, size, chunk, {}); // its input is counted already
        return true;
    }
    bytes::WriteBE32(output.get(), static_cast<uint32_t>(size));
    std::memset(output.get() + 4, 0, header - 4);
    output.get()[4] = package::kDeflateChunkMark;
    chunk.assign(output.get(), output.get() + header + written);
    return true;
}

bool StubCarries(const std::vector<uint8_t>& stub, const char* marker)
{
    const size_t length = std::strlen(marker);
    return std::search(stub.begin(), stub.end(), marker, marker + length) != stub.end();
}

} // namespace

bool StubDecodesChunkKinds(const std::vector<uint8_t>& stub) { return StubCarries(stub, package::kStubChunkKinds); }

bool StubDecodesDeflateChunks(const std::vector<uint8_t>& stub)
{
    return StubCarries(stub, package::kStubDeflateChunks);
}

uint64_t DeflateEncoderMemory()
{
    // zlib's own figure: the window twice and the hash chains, 2^(windowBits + 2) + 2^(memLevel + 9),
    // and its state.
    return (uint64_t(1) << (MAX_WBITS + 2)) + (uint64_t(1) << (kDeflateMemLevel + 9)) + 65536;
}

bool EncodeChunk(const uint8_t* stream, size_t size, const LzmaSettings& settings, std::vector<uint8_t>& chunk,
                 const EncodeObserver& observer, package::ChunkKind kind)
{
    if (kind == package::ChunkKind::Stored) {
        StoreChunk(stream, size, chunk, observer);
        return true;
    }
    if (kind == package::ChunkKind::Deflate)
        return DeflateChunk(stream, size, chunk, observer);
    CLzmaEncProps props;
    SetProperties(settings, size, props);
    constexpr size_t header = package::kChunkHeaderSize;
    // The encoder writes into room for what the stream may become, which is neither cleared nor
    // kept: its pages past the LZMA data are never touched, and the chunk receives a copy of just
    // the bytes written, so that a finished chunk waiting to be written holds its own size (what
    // the writer's budget counts), not the room. The room first fits a compressible stream; a
    // stream that does not fit is encoded again into room for LZMA's worst case, which gives the
    // same bytes.
    for (const size_t room : { size + size / 16 + 65536, size + size / 3 + 256 }) {
        EncoderHandle encoder;
        if (!encoder.get() || LzmaEnc_SetProps(encoder.get(), &props) != SZ_OK)
            return false;
        const std::unique_ptr<uint8_t, decltype(&std::free)> output(
            static_cast<uint8_t*>(std::malloc(header + room)), &std::free);
        if (!output)
            return false;
        bytes::WriteBE32(output.get(), static_cast<uint32_t>(size));
        SizeT propsSize = LZMA_PROPS_SIZE;
        if (LzmaEnc_WriteProperties(encoder.get(), output.get() + 4, &propsSize) != SZ_OK)
            return false;
        ProgressRelay relay { { RelayProgress }, observer, 0 };
        SizeT packedSize = room;
        const SRes result = LzmaEnc_MemEncode(encoder.get(), output.get() + header, &packedSize, stream, size,
                                              props.writeEndMark, &relay.vtable, &g_allocator, &g_allocator);
        if (result == SZ_ERROR_OUTPUT_EOF) {
            // The attempt's progress is taken back: its input is read again.
            if (observer.inputDone)
                observer.inputDone->fetch_sub(relay.reported, std::memory_order_relaxed);
            continue;
        }
        if (result != SZ_OK)
            return false;
        relay.Report(size);
        chunk.assign(output.get(), output.get() + header + packedSize);
        return true;
    }
    return false;
}

} // namespace pack
