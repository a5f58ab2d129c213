// Decoding speed of one core: the installer's LZMA decoder (the package library's DecodeChunk, as
// the install job calls it) against liblzma's raw LZMA decoder on the same streams. The input
// file is encoded once per setting with the writer's encoder (level 9, an 8 MiB dictionary,
// pb 2), then each decoder decodes it RUNS times; the median is printed in MB/s of output.
// liblzma's raw decoder refuses lc + lp above 4, so the writer's own lc 6 is decoded by ours only.
//
//   build/bench-host/bench/decoder_bench FILE [RUNS]
#include "package/ChunkDecompressor.h"
#include "package/ProgressSink.h"

#include <LzmaEnc.h>
#include <lzma.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void* Allocate(void*, size_t size) { return size == 0 ? nullptr : std::malloc(size); }
void Free(void*, void* address) { std::free(address); }
ISzAlloc g_allocator = { Allocate, Free };

// A chunk as the writer makes it: U (big-endian), the 5 properties bytes, the raw LZMA data.
bool Encode(const std::vector<uint8_t>& data, int lc, std::vector<uint8_t>& chunk)
{
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 9;
    props.dictSize = 8u << 20;
    props.reduceSize = static_cast<UInt32>(data.size());
    props.lc = lc;
    props.lp = 0;
    props.pb = 2;
    chunk.assign(package::kChunkHeaderSize + data.size() + data.size() / 3 + 256, 0);
    const size_t size = data.size();
    chunk[0] = uint8_t(size >> 24);
    chunk[1] = uint8_t(size >> 16);
    chunk[2] = uint8_t(size >> 8);
    chunk[3] = uint8_t(size);
    SizeT packed = chunk.size() - package::kChunkHeaderSize;
    SizeT propsSize = LZMA_PROPS_SIZE;
    if (LzmaEncode(chunk.data() + package::kChunkHeaderSize, &packed, data.data(), data.size(), &props,
                   chunk.data() + 4, &propsSize, 0, nullptr, &g_allocator, &g_allocator) != SZ_OK)
        return false;
    chunk.resize(package::kChunkHeaderSize + packed);
    return true;
}

// The installer's path: the chunk decoded whole into a buffer of its unpacked size.
bool DecodeOurs(const std::vector<uint8_t>& chunk, std::vector<uint8_t>& out)
{
    package::NoProgress progress;
    const std::unique_ptr<uint8_t[]> decoded =
        package::DecompressChunkTo(chunk.data(), static_cast<int32_t>(chunk.size()), progress);
    if (!decoded)
        return false;
    out.assign(decoded.get(), decoded.get() + ChunkUnpackedSize(chunk.data(), static_cast<int32_t>(chunk.size())));
    return true;
}

// liblzma's raw LZMA1 decoder on the chunk's data after its 9-byte header; false when it
// refuses the properties.
bool DecodeLiblzma(const std::vector<uint8_t>& chunk, std::vector<uint8_t>& out)
{
    lzma_filter filters[2] = { { LZMA_FILTER_LZMA1, nullptr }, { LZMA_VLI_UNKNOWN, nullptr } };
    if (lzma_properties_decode(&filters[0], nullptr, chunk.data() + 4, 5) != LZMA_OK)
        return false;
    lzma_stream stream = LZMA_STREAM_INIT;
    const lzma_ret init = lzma_raw_decoder(&stream, filters);
    free(filters[0].options);
    if (init != LZMA_OK)
        return false;
    const size_t size = (size_t(chunk[0]) << 24) | (size_t(chunk[1]) << 16) | (size_t(chunk[2]) << 8) | chunk[3];
    out.resize(size);
    stream.next_in = chunk.data() + package::kChunkHeaderSize;
    stream.avail_in = chunk.size() - package::kChunkHeaderSize;
    stream.next_out = out.data();
    stream.avail_out = out.size();
    lzma_ret ret = LZMA_OK;
    while (stream.avail_out > 0 && ret == LZMA_OK)
        ret = lzma_code(&stream, LZMA_RUN);
    lzma_end(&stream);
    return stream.avail_out == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: decoder_bench FILE [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::ifstream file(argv[1], std::ios::binary);
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (data.empty()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    std::printf("input %zu bytes, %d runs each\n", data.size(), runs);
    for (const int lc : { 3, 6 }) {
        std::vector<uint8_t> chunk;
        if (!Encode(data, lc, chunk)) {
            std::fprintf(stderr, "encoding failed\n");
            return 1;
        }
        std::vector<uint8_t> out;
        std::vector<double> ours, theirs;
        for (int r = 0; r < runs; ++r) {
            auto start = std::chrono::steady_clock::now();
            if (!DecodeOurs(chunk, out) || out != data) {
                std::fprintf(stderr, "our decoder failed\n");
                return 1;
            }
            ours.push_back(Seconds(start));
            start = std::chrono::steady_clock::now();
            if (DecodeLiblzma(chunk, out)) {
                theirs.push_back(Seconds(start));
                if (out != data) {
                    std::fprintf(stderr, "liblzma decoded other bytes\n");
                    return 1;
                }
            }
        }
        const double mb = double(data.size()) / 1e6;
        std::printf("lc %d: %zu bytes packed; ours %.1f MB/s", lc, chunk.size(), mb / Median(ours));
        if (theirs.empty())
            std::printf(", liblzma refuses lc %d (lc + lp above 4)\n", lc);
        else
            std::printf(", liblzma %.1f MB/s, ratio %.2f\n", mb / Median(theirs), Median(ours) / Median(theirs));
    }
    return 0;
}
