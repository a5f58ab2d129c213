// Whole installer files from untrusted bytes, judged the way the installer, mkinstaller --verify
// and --extract judge them before writing: the verdict never reads past what the file holds and
// always says why it refuses. The same bytes also go to the integrity extension's parser (whatever
// parses serializes back to the bytes it came from), to the search for the signing fields (which
// must lie inside the bytes) and to the two sums taken in pieces (which must not depend on them).
#include "common/FileSystem.h"
#include "package/FileSum.h"
#include "package/InstallerCheck.h"
#include "package/PackageIntegrity.h"
#include "package/SigningFields.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

std::string g_native; // the scratch installer file
std::string g_ansi;

void Setup()
{
    char pattern[] = "/tmp/pos-fuzz-check-XXXXXX";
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

void CheckPieces(const uint8_t* data, size_t size, const package::SigningFields& fields)
{
    package::FileSum whole(fields);
    whole.Add(data, size);
    package::PeChecksum checksum(fields.checkSumOffset);
    checksum.Add(data, size);
    package::FileSum pieces(fields);
    package::PeChecksum checksumPieces(fields.checkSumOffset);
    const size_t step = size % 13 + 1;
    for (size_t at = 0; at < size; at += step) {
        const size_t n = size - at < step ? size - at : step;
        pieces.Add(data + at, n);
        checksumPieces.Add(data + at, n);
    }
    if (pieces.Value() != whole.Value() || pieces.Position() != size || checksumPieces.Value() != checksum.Value())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (g_native.empty())
        Setup();

    const package::SigningFields fields = package::SigningFields::Find(data, size);
    if ((fields.checkSumOffset && fields.checkSumOffset + package::SigningFields::kCheckSumSize > size) ||
        (fields.certificateEntryOffset &&
         fields.certificateEntryOffset + package::SigningFields::kCertificateEntrySize > size))
        std::abort();
    CheckPieces(data, size, fields);

    // The extension at the front of the bytes, for the chunk count its own field claims.
    if (size >= 14) {
        package::IntegrityRecord record;
        const size_t count = size_t(data[12]) << 8 | data[13];
        if (package::IntegrityRecord::Parse(data, size, count, record) == package::IntegrityState::Present) {
            const std::vector<uint8_t> again = record.Serialize();
            if (again.size() > size || std::memcmp(again.data(), data, again.size()) != 0)
                std::abort();
        }
    }

    std::FILE* file = std::fopen(g_native.c_str(), "wb");
    if (!file || (size > 0 && std::fwrite(data, 1, size, file) != size))
        std::abort();
    std::fclose(file);
    const package::InstallerVerdict verdict = package::CheckInstaller(g_ansi.c_str());
    if (verdict.summary.empty() || (!verdict.sound && verdict.lines.empty()))
        std::abort();
    if (verdict.sound) {
        std::vector<std::string> lines;
        package::VerifyInstallerFile(g_ansi.c_str(), lines);
    }
    return 0;
}
