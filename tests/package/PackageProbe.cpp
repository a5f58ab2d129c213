// A stand-in for the installer: it reads the package appended to its own executable, prints what it
// found and, given a folder, unpacks the whole product below it the way the install job does.
// Packed as the stub of a test installer, it shows that the locator, the appended package and the
// program's own-path lookup work in a real Windows executable.
#include "common/FileSystem.h"
#include "package/ChunkExtractor.h"
#include "package/PackageFile.h"
#include "package/PackageReader.h"
#include "package/RecordUnpacker.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    package::BufferUnpackerLines(); // as the installer does
    const std::string ownPath = files::OwnExecutablePath();
    PackageInfo info;
    ReadPackageInfo(info, ownPath.c_str());
    std::printf("product %s\n", info.productName.c_str());
    std::printf("background %d\n", info.backgroundSize);

    std::unique_ptr<package::PackageFile> package = package::PackageFile::Open(ownPath.c_str());
    if (!package || info.productName.empty()) {
        std::printf("damaged\n");
        return 1;
    }
    const package::PackageLocator& locator = package->Locator();
    std::printf("chunks %d total %lld flags %d\n", package->ChunkCount(), (long long)locator.TotalUnpacked(),
                locator.postInstallFlags);
    if (argc < 2)
        return 0;

    // The install job's own extraction: chunks decoded on worker threads, files written as they come.
    const std::string base = std::string(argv[1]) + "\\" + info.productName + "\\";
    package::NoProgress progress;
    const package::ExtractOutcome outcome = package::ExtractChunks(*package, base.c_str(), true, progress);
    if (outcome.code != package::kExtractOk) {
        std::printf("chunk %d cannot be %s %s\n", outcome.failedChunk,
                    outcome.code == package::kExtractDecodeFailed ? "decoded" : "unpacked", outcome.failedPath.c_str());
        return 1;
    }
    std::printf("unpacked\n");
    return 0;
}
