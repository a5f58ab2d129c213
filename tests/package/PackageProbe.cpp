// A stand-in for the installer: it reads the package appended to its own executable, prints what it
// found and, given a folder, unpacks the whole product below it the way the install job does.
// Packed as the stub of a test installer, it shows that the locator, the appended package and the
// program's own-path lookup work in a real Windows executable.
#include "common/FileSystem.h"
#include "package/ChunkDecompressor.h"
#include "package/PackageReader.h"
#include "package/RecordUnpacker.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    PackageInfo info;
    ReadPackageInfo(info, files::OwnExecutablePath().c_str());
    std::printf("product %s\n", info.productName.c_str());
    std::printf("background %d\n", info.backgroundSize);

    int32_t count = 0, total = 0, flags = 0;
    PayloadChunkList chunks = LoadPayloadChunks(count, total, flags);
    if (!chunks) {
        std::printf("damaged\n");
        return 1;
    }
    std::printf("chunks %d total %d flags %d\n", count, total, flags);
    if (argc < 2)
        return 0;

    const std::string base = std::string(argv[1]) + "\\" + info.productName + "\\";
    for (int32_t i = 0; i < count; ++i) {
        const PayloadChunk& chunk = *chunks[static_cast<size_t>(i)];
        std::unique_ptr<uint8_t[]> decoded = DecompressChunk(chunk.data.get(), chunk.size);
        if (!decoded) {
            std::printf("chunk %d cannot be decoded\n", i);
            return 1;
        }
        const size_t size = static_cast<size_t>(ChunkUnpackedSize(chunk.data.get(), chunk.size));
        if (UnpackRecords(decoded.get(), size, base.c_str(), true) != kUnpackOk) {
            std::printf("chunk %d cannot be unpacked\n", i);
            return 1;
        }
    }
    std::printf("unpacked\n");
    return 0;
}
