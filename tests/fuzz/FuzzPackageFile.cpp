// Whole installer files from untrusted bytes, read the way the installer, the install job and
// mkinstaller --list read them: the window's texts and background, the integrity sums; the package-file reader checks the chunk table against the file, every chunk is read
// and decoded with sizes checked before anything is allocated, its records are walked, and the
// listing prints it all. Nothing may read past what the file holds or allocate what it merely
// claims.
#include "common/FileSystem.h"
#include "package/ChunkDecompressor.h"
#include "package/PackageFile.h"
#include "package/PackageIntegrity.h"
#include "package/PackageReader.h"
#include "package/RecordWalker.h"
#include "tools/pack/PackageListing.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string g_native; // the scratch installer file
std::string g_ansi;

class IgnoreRecords final : public package::RecordHandler {
public:
    bool Directory(std::string_view) override { return true; }
    bool BeginFile(std::string_view, uint32_t) override { return true; }
    bool BeginFilePart(std::string_view, uint32_t, uint32_t, uint32_t) override { return true; }
    bool FileCopy(std::string_view) override { return true; }
    bool FileData(const uint8_t*, size_t) override { return true; }
    bool EndFile(uint64_t) override { return true; }
};

void Setup()
{
    char pattern[] = "/tmp/pos-fuzz-package-XXXXXX";
    if (!::mkdtemp(pattern))
        std::abort();
    g_native = std::string(pattern) + "/setup.exe";
    if (!files::NativeToAnsiPath(g_native, g_ansi))
        std::abort();
    static std::string folder = pattern;
    std::atexit([] {
        ::unlink(g_native.c_str());
        ::rmdir(folder.c_str());
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (g_native.empty())
        Setup();
    std::FILE* file = std::fopen(g_native.c_str(), "wb");
    if (!file || (size > 0 && std::fwrite(data, 1, size, file) != size))
        std::abort();
    std::fclose(file);

    if (std::unique_ptr<package::PackageFile> package = package::PackageFile::Open(g_ansi.c_str())) {
        package::NoProgress silent;
        for (int32_t i = 0; i < package->ChunkCount(); ++i) {
            const std::unique_ptr<PayloadChunk> chunk = package->ReadChunk(i);
            if (!chunk)
                std::abort(); // the reader vouched that every chunk lies inside the file
            std::unique_ptr<uint8_t[]> decoded = package::DecompressChunkTo(chunk->data.get(), chunk->size, silent);
            if (decoded) {
                IgnoreRecords ignore;
                package::RecordWalker::WalkAll(decoded.get(), size_t(ChunkUnpackedSize(chunk->data.get(), chunk->size)),
                                               ignore);
            }
            // The same chunk streamed from the file, as the install job decodes it.
            if (std::unique_ptr<package::PackageFile::ChunkReader> reader = package->OpenChunk(i))
                package::DecodeChunk(reader->Header(), *reader, nullptr, nullptr, silent);
        }
    }
    // The window's texts and background, and the integrity check, as the installer reads them.
    PackageInfo info;
    ReadPackageInfo(info, g_ansi.c_str());
    if (info.background && info.backgroundSize <= 0)
        std::abort();
    package::IntegrityRecord record;
    package::ReadIntegrityRecord(g_ansi.c_str(), record);
    std::FILE* sink = std::fopen("/dev/null", "w");
    std::string error;
    pack::ListInstaller(g_native, sink, error);
    std::fclose(sink);
    return 0;
}
