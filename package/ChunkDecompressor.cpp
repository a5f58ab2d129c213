#include "ChunkDecompressor.h"

#include "common/ByteOrder.h"
#include "install/ProgressBar.h"
#include "package/PackageLayout.h"

#include <LzmaDec.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Each pass offers the decoder at most this much output and input, so a progress report covers at
// most 1 MiB of output.
constexpr size_t kPassStep = 0x100000;

// Progress weight of a decoded byte: unpacking adds the third unit.
constexpr int32_t kDecodeUnitsPerByte = 2;

void* AllocateState(void*, size_t size) { return size == 0 ? nullptr : std::malloc(size); }
void FreeState(void*, void* address) { std::free(address); }
ISzAlloc g_stateAllocator = { AllocateState, FreeState };

// The decoder's probability table and dictionary, released on every way out.
class DecoderState {
public:
    DecoderState() { LzmaDec_Construct(&m_state); }
    ~DecoderState() { LzmaDec_Free(&m_state, &g_stateAllocator); }
    DecoderState(const DecoderState&) = delete;
    DecoderState& operator=(const DecoderState&) = delete;

    // Accepts the whole range lc ≤ 8, lp ≤ 4, pb ≤ 4; a properties byte of 225 or more fails, as
    // does a dictionary that cannot be allocated.
    bool Allocate(const uint8_t* properties)
    {
        if (LzmaDec_Allocate(&m_state, properties, LZMA_PROPS_SIZE, &g_stateAllocator) != SZ_OK)
            return false;
        LzmaDec_Init(&m_state);
        return true;
    }

    CLzmaDec* operator->() { return &m_state; }
    CLzmaDec* get() { return &m_state; }

private:
    CLzmaDec m_state;
};

void ReportDecoded(size_t produced)
{
    if (g_progressBar)
        g_progressBar->AdvanceProgress(static_cast<int32_t>(produced) * kDecodeUnitsPerByte);
}

} // namespace

int32_t ChunkUnpackedSize(const uint8_t* data, int32_t size)
{
    if (!data || size < package::kChunkHeaderSize)
        return -1;
    const uint32_t unpacked = bytes::ReadBE32(data);
    return unpacked > 0x7FFFFFFFu ? -1 : static_cast<int32_t>(unpacked);
}

std::unique_ptr<uint8_t[]> DecompressChunk(const uint8_t* data, int32_t size)
{
    const int32_t unpackedSize = ChunkUnpackedSize(data, size);
    if (unpackedSize < 0)
        return nullptr;
    const size_t outputSize = static_cast<size_t>(unpackedSize);
    std::unique_ptr<uint8_t[]> output(new (std::nothrow) uint8_t[outputSize]);
    if (!output)
        return nullptr;

    DecoderState decoder;
    if (!decoder.Allocate(data + 4))
        return nullptr;
    const size_t dictionarySize = decoder->dicBufSize;

    const size_t inputSize = static_cast<size_t>(size);
    size_t inputPosition = package::kChunkHeaderSize;
    size_t outputPosition = 0;
    while (outputPosition < outputSize) {
        size_t outputStep = std::min(outputSize - outputPosition, kPassStep);
        const bool lastPass = outputPosition + outputStep == outputSize;
        size_t inputStep = std::min(inputSize - inputPosition, kPassStep);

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
            result = LzmaDec_DecodeToDic(decoder.get(), limit, data + inputPosition + passConsumed, &consumed,
                                         finishMode, &status);
            const size_t produced = decoder->dicPos - dictionaryStart;
            std::memcpy(output.get() + outputPosition + passProduced, decoder->dic + dictionaryStart, produced);
            inputStep -= consumed;
            passConsumed += consumed;
            outputStep -= produced;
            passProduced += produced;
            if (result != SZ_OK || produced == 0)
                break;
        }
        outputPosition += passProduced;
        inputPosition += passConsumed;
        ReportDecoded(passProduced);

        // The finish-at-end mode reports an error for data left after U bytes; everything the
        // header promised has been produced by then, so only an error before that counts.
        if (result != SZ_OK && outputPosition < outputSize)
            return nullptr;
        if (outputPosition == outputSize)
            break;
        // An end marker before U bytes means the header lies about the size: the rest of the
        // buffer would be garbage, so the chunk counts as damaged.
        if (status == LZMA_STATUS_FINISHED_WITH_MARK || passProduced == 0)
            return nullptr;
    }
    return output;
}
