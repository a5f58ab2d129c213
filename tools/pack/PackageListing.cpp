/*
 * Prints what an installer holds, or unpacks one into a folder. ListInstaller reads the locator
 * and the info block straight from the file and prints them, then opens the file again as a
 * package, decodes each chunk in memory and lets RecordPrinter print its records. It prints as it
 * goes, so the listing of a damaged installer shows what came before the fault. ExtractInstaller
 * has the installer's own check pass the file first, then prepares the folder and leaves the
 * writing to ExtractChunks. Both reach the package code through path aliases.
 */
#include "PackageListing.h"

#include "common/ByteOrder.h"
#include "common/FileOffset.h"
#include "common/FileSystem.h"
#include "common/NativeFiles.h"
#include "common/TextEncoding.h"
#include "install/ProgressBarSink.h"
#include "package/ChunkDecompressor.h"
#include "package/ChunkExtractor.h"
#include "package/PackageFile.h"
#include "package/RecordWalker.h"
#include "package/InfoBlock.h"
#include "package/InstallerCheck.h"
#include "package/PackageLocator.h"
#include "package/PackageReader.h"
#include "package/RecordUnpacker.h"
#include "tools/pack/AnsiPathAlias.h"
#include "tools/pack/TerminalProgress.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace pack {

namespace {

// GBK text for the terminal; bytes that do not convert are shown as \xNN.
std::string Shown(const std::string& gbk)
{
    std::string utf8;
    if (text::GbkToUtf8(gbk, utf8))
        return utf8;
    // One byte that does not convert puts the whole text in this form, so its valid GBK characters
    // are shown as escapes too and only ASCII stays readable. The loop variable is unsigned so
    // that bytes from 0x80 up compare as such and print as two digits.
    std::string escaped;
    for (unsigned char c : gbk) {
        char hex[8];
        std::snprintf(hex, sizeof hex, c < 0x80 ? "%c" : "\\x%02X", c);
        escaped += hex;
    }
    return escaped;
}

// False means only that the seek failed. A short read, at the end of the file for instance, is
// still true with a smaller `got`, so callers have to look at the count.
bool ReadAt(std::FILE* file, int64_t offset, uint8_t* buffer, size_t count, size_t& got)
{
    got = 0;
    if (!files::SeekTo(file, offset))
        return false;
    got = std::fread(buffer, 1, count, file);
    return true;
}

// Prints one decoded chunk's records as the installer's walker sees them.
class RecordPrinter final : public package::RecordHandler {
public:
    explicit RecordPrinter(std::FILE* out) : m_out(out) {}
    bool Directory(std::string_view name) override
    {
        std::fprintf(m_out, "    dir  %s/\n", Shown(std::string(name)).c_str());
        return true;
    }
    bool BeginFile(std::string_view name, uint32_t size) override
    {
        std::fprintf(m_out, "    file %s  %u\n", Shown(std::string(name)).c_str(), size);
        return true;
    }
    bool BeginFilePart(std::string_view name, uint32_t whole, uint32_t offset, uint32_t size) override
    {
        std::fprintf(m_out, "    part %s  %u at %u of %u\n", Shown(std::string(name)).c_str(), size, offset, whole);
        return true;
    }
    bool FileCopy(std::string_view name) override
    {
        std::fprintf(m_out, "    copy %s  (the file above)\n", Shown(std::string(name)).c_str());
        return true;
    }
    // Names and sizes come with the calls that begin a record, so the contents are passed over. As
    // in the other methods the answer is true: printing does not refuse a record.
    bool FileData(const uint8_t*, size_t) override { return true; }
    bool EndFile(uint64_t) override { return true; }

private:
    std::FILE* m_out;
};

// A chunk counts as whole only when the walk reaches its end. A record type reported along with
// that end is printed, not treated as damage; -1 means there was none.
bool ListRecords(const uint8_t* stream, size_t length, std::FILE* out)
{
    RecordPrinter printer(out);
    int stray = -1;
    const package::WalkState state = package::RecordWalker::WalkAll(stream, length, printer, &stray);
    if (state == package::WalkState::Ended && stray >= 0)
        std::fprintf(out, "    end (type %d)\n", stray);
    return state == package::WalkState::Ended;
}

// One chunk's sizes and kind: its LZMA settings, "stored" or "deflate".
void PrintChunkLine(std::FILE* out, int32_t index, const PayloadChunk& chunk)
{
    std::fprintf(out, "  chunk %d: %d stored, %d unpacked, ", index, chunk.size,
                 ChunkUnpackedSize(chunk.data.get(), chunk.size));
    // For LZMA this byte packs three settings as (pb * 5 + lp) * 9 + lc: 93 gives lc 3, lp 0 and
    // pb 2. The stored and deflate marks stand in the same place, so they are tested before it is
    // taken apart. The dictionary size follows in the next four bytes.
    const uint8_t mark = chunk.data[4];
    if (mark == package::kStoredChunkMark || mark == package::kDeflateChunkMark) {
        std::fprintf(out, mark == package::kStoredChunkMark ? "stored\n" : "deflate\n");
        return;
    }
    std::fprintf(out, "lc %d lp %d pb %d, dictionary %u\n", mark % 9, (mark / 9) % 5, mark / 45,
                 bytes::ReadLE32(chunk.data.get() + 5));
}

} // namespace

bool ListInstaller(const std::string& installerPath, std::FILE* out, std::string& error)
{
    files::ScopedFile file = files::OpenNative(installerPath, "rb");
    if (!file) {
        error = "cannot open " + installerPath;
        return false;
    }
    uint8_t locatorBytes[package::kLocatorSize] = {};
    size_t got = 0;
    if (!ReadAt(file.get(), package::kLocatorOffset, locatorBytes, sizeof locatorBytes, got) || got != sizeof locatorBytes) {
        error = installerPath + " is too short to be an installer";
        return false;
    }
    const package::PackageLocator locator = package::PackageLocator::Parse(locatorBytes);
    std::vector<uint8_t> infoBytes(package::kInfoBlockReadSize);
    package::InfoBlock block;
    // A chunk table that leaves no room for the texts (254 chunks) is still a package the installer
    // can unpack: its texts are then shown as missing.
    bool textsRead = false;
    // The block is read at full length, but near the end of the file fewer bytes may come, so
    // Parse is given `got` and not the buffer's size.
    const int64_t infoOffset = locator.InfoOffset();
    if (infoOffset >= 0 && ReadAt(file.get(), infoOffset, infoBytes.data(), infoBytes.size(), got))
        textsRead = package::InfoBlock::Parse(infoBytes.data(), got, package::InfoParseDepth::Everything, block);
    // The second try asks for the chunk table alone and works on the bytes already read. The sign
    // is tested first because with a negative offset nothing was read, and `got` still counts the
    // locator's bytes.
    if (!textsRead && (infoOffset < 0 ||
                       !package::InfoBlock::Parse(infoBytes.data(), got, package::InfoParseDepth::ChunkTable, block))) {
        error = installerPath + " holds no package, or its info block is damaged";
        return false;
    }
    // The chunks are read through PackageFile, which opens the installer by path, so this handle
    // is no longer needed.
    file.reset();

    using package::InfoText;
    const struct {
        const char* label;
        InfoText text;
    } texts[] = { { "display name", InfoText::DisplayName }, { "product name", InfoText::ProductName },
                  { "server program", InfoText::ServerName }, { "client program", InfoText::ClientName },
                  { "publisher", InfoText::Publisher },       { "licence address", InfoText::LicenceUrl },
                  { "version", InfoText::Version } };
    for (const auto& t : texts)
        std::fprintf(out, "%-16s %s\n", t.label, textsRead ? Shown(block.Text(t.text)).c_str() : "(cannot be read)");
    // Bits without a name here show only in the decimal number.
    const int flags = locator.postInstallFlags;
    std::fprintf(out, "%-16s %d%s%s%s%s\n", "post-install", flags,
                 (flags & package::kFlagServerDesktopShortcut) ? " (server desktop shortcut)" : "",
                 (flags & package::kFlagStartServer) ? " (start server)" : "",
                 (flags & package::kFlagIntegritySums) ? " (integrity sums)" : "",
                 locator.Large() ? " (large package)" : "");
    // The same stored 32 bits mean different offsets in the plain and the large form, and only the
    // locator tells which applies, so the answer is passed to the block's offset methods.
    const bool large = locator.Large();
    std::fprintf(out, "%-16s %lld bytes\n", "unpacked", (long long)locator.TotalUnpacked());
    std::fprintf(out, "%-16s %d bytes at %lld\n", "background", block.backgroundSize,
                 (long long)block.BackgroundOffset(large));
    std::fprintf(out, "%-16s %zu, from offset %lld\n", "chunks", block.chunkSizes.size(),
                 (long long)block.FirstChunkOffset(large));

    // Declared before the package, so the alias outlives every read made through it.
    AnsiPathAlias alias;
    if (!alias.Open(installerPath, AnsiPathAlias::Kind::File, error))
        return false;
    const std::unique_ptr<package::PackageFile> package = package::PackageFile::Open(alias.Ansi().c_str());
    if (!package) {
        error = "the chunks of " + installerPath + " are damaged";
        return false;
    }
    package::NoProgress silent;
    for (int32_t i = 0; i < package->ChunkCount(); ++i) {
        const std::unique_ptr<PayloadChunk> chunk = package->ReadChunk(i);
        if (!chunk) {
            error = "chunk " + std::to_string(i) + " of " + installerPath + " cannot be read";
            return false;
        }
        // Printed before the chunk is decoded, so a damaged chunk still shows its sizes and kind
        // above the error.
        PrintChunkLine(out, i, *chunk);
        // A null result means that decoding failed. ListRecords gets its length from the chunk's
        // own header, as the buffer carries none.
        std::unique_ptr<uint8_t[]> decoded = package::DecompressChunkTo(chunk->data.get(), chunk->size, silent);
        if (!decoded || !ListRecords(decoded.get(), static_cast<size_t>(ChunkUnpackedSize(chunk->data.get(), chunk->size)),
                                     out)) {
            error = "chunk " + std::to_string(i) + " of " + installerPath + " is damaged";
            return false;
        }
    }
    return true;
}

bool ExtractInstaller(const std::string& installerPath, const std::string& folder, bool showProgress,
                      std::string& error)
{
    AnsiPathAlias installer;
    if (!installer.Open(installerPath, AnsiPathAlias::Kind::File, error))
        return false;
    // The installer's own check, before anything is written: what it refuses is not unpacked.
    const package::InstallerVerdict verdict = package::CheckInstaller(installer.Ansi().c_str());
    if (!verdict.sound) {
        error = installerPath + " is " + verdict.summary + " (the installer refuses it)";
        return false;
    }
    // Passing the check does not replace this test: the file is opened anew here, and that can
    // still fail.
    std::unique_ptr<package::PackageFile> package = package::PackageFile::Open(installer.Ansi().c_str());
    if (!package) {
        error = installerPath + " holds no package, or it is damaged";
        return false;
    }
    // A folder the code page can name is made by the unpacker, one level at a time, as the
    // installer makes its folders; one it cannot name must be there for its alias.
    std::string ansiFolder;
    if (!files::NativeToAnsiPath(folder, ansiFolder)) {
        std::error_code ignored;
        // The folder's name is taken as UTF-8 by way of u8string, whatever the code page. A
        // failure is not reported here but left for the Open below to meet.
        std::filesystem::create_directories(std::filesystem::path(std::u8string(folder.begin(), folder.end())), ignored);
    }
    AnsiPathAlias target;
    if (!target.Open(folder, AnsiPathAlias::Kind::Folder, error))
        return false;

    // Terminal, bar and sink build on one another, so they are declared in this order and
    // destroyed in reverse.
    TerminalProgress terminal("unpacking", showProgress);
    TerminalProgressBar bar(terminal);
    // A large package's run is scaled to the bar's 32 bits.
    ProgressBarSink sink(&bar);
    // The product is formed in 64 bits: three times 683 MiB is 2,148,532,224, already too much for
    // a signed 32-bit number.
    sink.Begin(3 * uint64_t(package->Locator().TotalUnpacked()));
    const package::ExtractOutcome outcome = package::ExtractChunks(*package, target.Ansi().c_str(), true, sink);
    // Data that cannot be decoded is told apart from the other failures, whose message names the
    // folder and, if one is known, the path. Files unpacked before the failure are not removed
    // here.
    if (outcome.code == package::kExtractDecodeFailed) {
        error = "chunk " + std::to_string(outcome.failedChunk) + " cannot be decoded";
        return false;
    }
    if (outcome.code != package::kExtractOk) {
        // The unpacker worked under the alias, so the failed path goes through target.Shown before
        // it is put in the message.
        error = "chunk " + std::to_string(outcome.failedChunk) + " cannot be unpacked into " + folder +
                (outcome.failedPath.empty() ? std::string() : ": " + target.Shown(outcome.failedPath) + " cannot be written");
        return false;
    }
    return true;
}

} // namespace pack
