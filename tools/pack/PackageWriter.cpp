#include "PackageWriter.h"

#include "common/FileOffset.h"
#include "common/FileSystem.h"
#include "common/NativeFiles.h"
#include "common/Processors.h"
#include "common/TextEncoding.h"
#include "package/InfoBlock.h"
#include "package/InstallerCheck.h"
#include "package/RecordName.h"
#include "package/RecordFormat.h"
#include "tools/pack/AnsiPathAlias.h"
#include "tools/pack/BackgroundPicture.h"
#include "tools/pack/ChunkFolders.h"
#include "tools/pack/ChunkPlanner.h"
#include "tools/pack/ChunkPool.h"
#include "tools/pack/IconFile.h"
#include "tools/pack/InstallerIdentity.h"
#include "tools/pack/PackageAssembler.h"
#include "tools/pack/RecordStreamBuilder.h"
#include "tools/pack/SignCommand.h"
#include "tools/pack/SourceTree.h"
#include "tools/pack/TwinFiles.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>


namespace pack {

namespace {

// What the jobs compressing at once may hold together (EncoderMemory and each stream twice) and
// the chunks waiting to be written: this bounds the writer's memory whatever the product's size
// and the machine's cores. The process takes about a third more than what the jobs count (the
// allocator's slack, the file list, the output's buffers), so 640 MiB keeps packing within 1 GiB:
// seven jobs of the largest chunks (32 MiB, a 2 MiB dictionary) at once, or all thirteen LZMA
// chunks of the reference tree.
constexpr uint64_t kEncoderMemoryBudget = 640ull << 20;

// Weight of a raw byte beside the estimated compressed bytes when chunks are balanced. Measured
// with `mkinstaller -v` on the benchmark tree: at 1 the chunks of programs and libraries (a
// quarter of their bytes stored) took twice as long to compress as the documents' chunk; at 2
// compressing is more even (5.3 s instead of 5.7 s) while the largest stored chunk, which bounds
// decoding, grows from 9.0 to 10.3 MB; at 4 it grows to 10.9 MB and compressing gains nothing.
constexpr double kEncodeByteWeight = 2.0;

// The installer joins the chosen folder, the product folder and a record name in a buffer of this
// many bytes (its 1024 with the terminating zero).
constexpr size_t kInstallerPathBytes = 1023;
constexpr size_t kShortestRecordName = 2; // "/a"

const char* const kTextNames[package::kInfoTextCount] = { "display name", "product name", "server program name",
                                                          "client program name", "publisher", "licence address",
                                                          "version" };

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error, const char* what)
{
    bytes.clear();
    files::ScopedFile file = files::OpenNative(path, "rb");
    if (!file) {
        error = std::string("cannot open the ") + what + " " + path;
        return false;
    }
    if (!files::ReadAll(file.get(), bytes)) {
        error = std::string("cannot read the ") + what + " " + path;
        return false;
    }
    return true;
}

// True when a copy holds exactly the `size` bytes at `data`: the twins were found by their sums,
// and any file may change before it is packed.
bool SameBytes(const std::string& nativePath, const uint8_t* data, size_t size)
{
    files::ScopedFile file = files::OpenNative(nativePath, "rb");
    if (!file)
        return false;
    std::vector<uint8_t> block(std::min<size_t>(size, 1 << 20) + 1);
    size_t done = 0;
    while (true) {
        const size_t got = std::fread(block.data(), 1, block.size(), file.get());
        if (got == 0)
            return done == size;
        if (got > size - done || std::memcmp(block.data(), data + done, got) != 0)
            return false;
        done += got;
    }
}

// Reads a file's data (or a part's) straight into the stream; the file's size must not have
// changed since the scan, nor its copies' bytes.
bool AppendFileData(const SourceEntry& entry, RecordStreamBuilder& stream, std::string& error)
{
    if (entry.isPart)
        stream.BeginFilePart(entry.recordName, static_cast<uint32_t>(entry.wholeSize),
                             static_cast<uint32_t>(entry.partOffset), static_cast<uint32_t>(entry.size));
    else if (!entry.copyNames.empty())
        stream.BeginFileCopies(entry.recordName, static_cast<uint32_t>(entry.size), entry.copyNames);
    else
        stream.BeginFile(entry.recordName, static_cast<uint32_t>(entry.size));
    if (entry.size == 0)
        return true;
    files::ScopedFile file = files::OpenNative(entry.nativePath, "rb");
    if (!file) {
        error = "cannot open " + entry.nativePath;
        return false;
    }
    if (entry.isPart && !files::SeekTo(file.get(), int64_t(entry.partOffset))) {
        error = "cannot read " + entry.nativePath;
        return false;
    }
    const bool last = !entry.isPart || entry.partOffset + entry.size == entry.wholeSize;
    uint8_t* data = stream.AppendData(static_cast<size_t>(entry.size));
    size_t done = 0;
    while (done < entry.size) {
        const size_t got = std::fread(data + done, 1, static_cast<size_t>(entry.size) - done, file.get());
        if (got == 0)
            break;
        done += got;
    }
    uint8_t extra = 0;
    if (done != entry.size || (last && std::fread(&extra, 1, 1, file.get()) != 0)) {
        error = "the file " + entry.nativePath + " changed while it was being packed";
        return false;
    }
    for (const std::string& copy : entry.copyPaths) {
        if (!SameBytes(copy, data, static_cast<size_t>(entry.size))) {
            error = "the file " + copy + " changed while it was being packed";
            return false;
        }
    }
    return true;
}

bool BuildStream(const std::vector<SourceEntry>& entries, const ChunkPlan& plan, std::vector<uint8_t>& out,
                 std::string& error)
{
    RecordStreamBuilder stream;
    stream.Bytes().reserve(static_cast<size_t>(plan.streamSize));
    stream.AddDirectory("");
    ChunkFolders folders(entries, plan.firstEntry, plan.endEntry);
    for (const std::string& folder : folders.Opening())
        stream.AddDirectory(folder);
    for (size_t i = plan.firstEntry; i < plan.endEntry; ++i) {
        const SourceEntry& entry = entries[i];
        for (const std::string& folder : folders.Before(entry))
            stream.AddDirectory(folder);
        if (entry.isDirectory)
            stream.AddDirectory(entry.recordName);
        else if (!AppendFileData(entry, stream, error))
            return false;
    }
    stream.End();
    if (stream.Bytes().size() != plan.streamSize) {
        error = "internal error: a chunk's records came to " + std::to_string(stream.Bytes().size()) +
                " bytes where " + std::to_string(plan.streamSize) + " were planned";
        return false;
    }
    out = std::move(stream.Bytes());
    return true;
}

// The chunks in the order they are best compressed in, each with the memory its job holds (the
// encoder, the stream and room for the chunk it becomes): encoding time goes with the stream's
// bytes, so the largest LZMA streams first. A stored chunk is only copied: it needs no encoder, and
// it comes last, since it is done at once and would otherwise hold its bytes, often the largest
// chunk's, while it waits for the chunks before it to be written (on the reference tree it held a
// 187 MiB share of the budget first, then 53 MiB to the end, and five jobs ran at once, not six).
// A deflate chunk comes between them, largest first: deflating is about fifteen times as fast as
// LZMA at level 9 (on the reference tree 24 to 36 MB/s against 1.4 to 3.1 MB/s), so it runs on the
// threads the LZMA chunks leave and ends before them.
std::vector<PoolTask> LongestFirst(const std::vector<ChunkPlan>& plans, const LzmaSettings& settings)
{
    std::vector<PoolTask> order(plans.size());
    auto rank = [&](size_t i) {
        const package::ChunkKind kind = plans[i].kind;
        return kind == package::ChunkKind::Lzma ? 0 : kind == package::ChunkKind::Deflate ? 1 : 2;
    };
    for (size_t i = 0; i < order.size(); ++i) {
        uint64_t encoder = 0;
        if (plans[i].kind == package::ChunkKind::Lzma)
            encoder = EncoderMemory(settings, plans[i].streamSize);
        else if (plans[i].kind == package::ChunkKind::Deflate)
            encoder = DeflateEncoderMemory();
        order[i] = { i, encoder + 2 * plans[i].streamSize };
    }
    std::stable_sort(order.begin(), order.end(), [&](const PoolTask& a, const PoolTask& b) {
        if (rank(a.index) != rank(b.index))
            return rank(a.index) < rank(b.index);
        return plans[a.index].streamSize > plans[b.index].streamSize;
    });
    return order;
}

// Encoding time goes with a chunk's raw bytes, decoding time with its compressed ones: both count,
// so that neither packing nor installing waits on one heavy chunk.
void AddEncodeWork(const std::vector<SourceEntry>& entries, std::vector<double>& work)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].isDirectory)
            work[i] += kEncodeByteWeight * double(entries[i].size);
    }
}

bool Cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

ChunkPool::Limits PoolLimits(const WriterOptions& options)
{
    ChunkPool::Limits limits;
    limits.threads = options.threads ? options.threads : cpu::UsableProcessors();
    limits.memoryBudget = kEncoderMemoryBudget;
    return limits;
}

// The file an installer is written to before it is renamed into place: "<output>.<pid>.partial".
constexpr char kTemporarySuffix[] = ".partial";

std::string TemporaryName(const std::string& output, unsigned long processId)
{
    return output + "." + std::to_string(processId) + kTemporarySuffix;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of(
#ifdef _WIN32
        "\\/"
#else
        "/"
#endif
    );
    return slash == std::string::npos ? "." : slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const std::string folder = FolderOf(path);
    return folder == "." && path.find('/') == std::string::npos ? path : path.substr(folder.size() + 1);
}

// Removes the temporary files of earlier runs for this output whose process no longer runs (a run
// killed with SIGKILL cannot clean up after itself).
void RemoveStaleTemporaries(const std::string& output)
{
    const std::string folder = FolderOf(output);
    const std::string prefix = NameOf(output) + ".";
    std::vector<files::DirectoryEntry> children;
    if (!files::ListDirectory(folder, children))
        return;
    const size_t suffixLength = std::strlen(kTemporarySuffix);
    for (const files::DirectoryEntry& child : children) {
        const std::string& name = child.name;
        if (child.isDirectory || name.size() <= prefix.size() + suffixLength || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffixLength, suffixLength, kTemporarySuffix) != 0)
            continue;
        const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffixLength);
        if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        uint64_t processId = 0;
        for (char c : digits)
            processId = processId * 10 + uint64_t(c - '0');
        if (processId <= 0xFFFFFFFFu && processId != files::OwnProcessId() &&
            !files::ProcessIsRunning(static_cast<unsigned long>(processId)))
            files::RemoveNativeFile(files::JoinNative(folder, name));
    }
}

// The path made absolute and free of "." and ".." and links, as far as it exists.
std::filesystem::path Canonical(const std::string& utf8)
{
    std::error_code ignored;
    const std::filesystem::path path(std::u8string(utf8.begin(), utf8.end()));
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ignored);
    return canonical.empty() ? std::filesystem::absolute(path, ignored) : canonical;
}

bool IsInside(const std::filesystem::path& inner, const std::filesystem::path& outer)
{
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty() && std::next(o) == outer.end())
            break; // a trailing separator
        if (i == inner.end() || *i != *o)
            return false;
    }
    return true;
}

std::filesystem::path U8Path(const std::string& utf8) { return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())); }

std::string Utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

const char* KindName(std::filesystem::file_type type)
{
    switch (type) {
    case std::filesystem::file_type::directory: return "a folder";
    case std::filesystem::file_type::fifo: return "a FIFO";
    case std::filesystem::file_type::socket: return "a socket";
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character: return "a device";
    default: return "not a regular file";
    }
}

constexpr int kMaxOutputLinks = 40;

// Where the installer really goes: a symbolic link at the output is followed, so that the
// temporary file is placed beside what the link names and the link itself stays a link. Only a
// regular file (or nothing) is ever replaced: a device, a FIFO or a folder at the output is
// refused, so that `-o /dev/null` run as root cannot turn the null device into a file.
bool ResolveOutput(const std::string& outputPath, std::string& resolved, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code failure;
    fs::path target = U8Path(outputPath);
    // Followed one link at a time, so that a link to a file not yet made leads to where it would
    // be (as a shell's redirection does); as many links as the system itself follows.
    for (int links = 0; fs::is_symlink(fs::symlink_status(target, failure)); ++links) {
        fs::path next = links < kMaxOutputLinks ? fs::read_symlink(target, failure) : fs::path();
        if (next.empty()) {
            error = "the output " + outputPath + " is a symbolic link that leads nowhere (the links loop)";
            return false;
        }
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
#ifdef _WIN32
    // In any folder, these names open the device, not a file.
    if (package::IsDeviceName(Utf8(target.filename()))) {
        error = "the output " + outputPath + " names a Windows device";
        return false;
    }
#endif
    const fs::file_status status = fs::status(target, failure);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        error = "the output " + outputPath + " exists and is " + KindName(status.type()) +
                ", not a regular file: it is never replaced";
        return false;
    }
    resolved = Utf8(target);
    return true;
}

// An output inside the product folder would be packed into itself (or into the next run), and one
// equal to the stub or the background would destroy it while it is read.
bool CheckOutputPlace(const WriterOptions& options, const std::string& output, std::string& error)
{
    const std::filesystem::path place = Canonical(output);
    if (place == Canonical(options.stubPath)) {
        error = "the output " + options.outputPath + " is the stub itself";
        return false;
    }
    if (!options.backgroundPath.empty() && place == Canonical(options.backgroundPath)) {
        error = "the output " + options.outputPath + " is the background picture itself";
        return false;
    }
    if (!options.iconPath.empty() && place == Canonical(options.iconPath)) {
        error = "the output " + options.outputPath + " is the icon itself";
        return false;
    }
    if (IsInside(place, Canonical(options.productFolder))) {
        error = "the output " + options.outputPath + " lies inside the product folder " + options.productFolder;
        return false;
    }
    return true;
}

// True for the output and for the temporary files of any run writing it: what a followed link in
// the product may lead to, and what must never be packed (the previous installer into the next).
bool IsOutputOrItsTemporary(const std::string& nativePath, const std::filesystem::path& output)
{
    const std::filesystem::path found = Canonical(nativePath);
    if (found == output)
        return true;
    if (found.parent_path() != output.parent_path())
        return false;
    const std::string name = Utf8(found.filename());
    const std::string prefix = Utf8(output.filename()) + ".";
    const size_t suffixLength = std::strlen(kTemporarySuffix);
    return name.size() > prefix.size() + suffixLength && name.compare(0, prefix.size(), prefix) == 0 &&
           name.compare(name.size() - suffixLength, suffixLength, kTemporarySuffix) == 0;
}

bool StubCarries(const std::vector<uint8_t>& stub, const char* marker)
{
    const size_t length = std::strlen(marker);
    return std::search(stub.begin(), stub.end(), marker, marker + length) != stub.end();
}

// True when the stub's record walker understands file parts (it carries the marker).
bool StubReadsFileParts(const std::vector<uint8_t>& stub) { return StubCarries(stub, package::kStubRecordFeatures); }

// True when the stub's record walker reads the copies record.
bool StubReadsFileCopies(const std::vector<uint8_t>& stub) { return StubCarries(stub, package::kStubRecordCopies); }

// True when the stub reads the large form of a package (see package::kFlagLargePackage).
bool StubReadsLargePackages(const std::vector<uint8_t>& stub) { return StubCarries(stub, package::kStubLargePackages); }

// Puts the installer's version resource (from the packed texts) and the vendor's icon into the
// stub, before anything is summed or appended: the package, its sums and the uninstaller (the
// image without the package) all see the stub as it will ship.
bool GiveStubIdentity(const WriterOptions& options, PackageParts& parts, WriterReport& report, std::string& error)
{
    InstallerIdentity identity;
    identity.displayName = parts.texts[static_cast<int>(package::InfoText::DisplayName)];
    identity.productName = parts.texts[static_cast<int>(package::InfoText::ProductName)];
    identity.publisher = parts.texts[static_cast<int>(package::InfoText::Publisher)];
    identity.version = parts.texts[static_cast<int>(package::InfoText::Version)];
    identity.copyright = options.copyright;
    identity.originalFilename = NameOf(options.outputPath);
    if (!options.iconPath.empty()) {
        std::vector<uint8_t> icon;
        if (!ReadWholeFile(options.iconPath, icon, error, "icon"))
            return false;
        std::string problem;
        if (!ReadIconFile(icon, identity.icon, problem)) {
            error = "the icon " + options.iconPath + " " + problem;
            return false;
        }
    }
    std::string problem, note;
    if (!ApplyInstallerIdentity(parts.stub, identity, problem, note)) {
        error = "the stub " + options.stubPath + " " + problem;
        return false;
    }
    if (!note.empty())
        report.notes.push_back("the stub " + options.stubPath + " " + note + "; the installer has no version information");
    return true;
}

// Compresses the planned chunks on the pool and writes the installer as they come: each chunk goes
// to the file as soon as those before it are there, so the chunks waiting in memory stay few and
// count against the writer's memory budget until they are written.
bool CompressInto(std::FILE* out, const std::vector<SourceEntry>& entries, const std::vector<ChunkPlan>& plans,
                  const PackageParts& parts, const WriterOptions& options, const ChunkPool::Limits& limits,
                  const ProgressCallback& progress, WriterReport& report, std::string& error)
{
    const LzmaSettings& settings = options.lzma;
    PackageFileWriter writer;
    if (!writer.Begin(out, parts, plans.size(), error))
        return false;
    std::vector<std::vector<uint8_t>> chunks(plans.size());
    // Set by a job when its chunk is ready; read by the drain while other jobs still run.
    std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[plans.size()]());
    std::vector<double> seconds(plans.size(), 0.0);
    std::vector<uint64_t> stored(plans.size(), 0);
    size_t nextToWrite = 0;
    const ChunkPool::Job compress = [&](size_t index, std::atomic<uint64_t>& inputDone, uint64_t& held) -> std::string {
        if (Cancelled(options.cancel))
            return kInterrupted;
        const auto start = std::chrono::steady_clock::now();
        std::string problem;
        std::vector<uint8_t> stream;
        if (!BuildStream(entries, plans[index], stream, problem))
            return problem;
        if (!EncodeChunk(stream.data(), stream.size(), settings, chunks[index], { &inputDone, options.cancel },
                         plans[index].kind))
            return Cancelled(options.cancel) ? kInterrupted
                                             : "out of memory while compressing chunk " + std::to_string(index);
        seconds[index] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        stored[index] = chunks[index].size();
        held = chunks[index].size();
        done[index].store(true, std::memory_order_release);
        return {};
    };
    const ChunkPool::Drain writeReady = [&](std::string& problem) -> uint64_t {
        uint64_t freed = 0;
        for (; nextToWrite < plans.size() && done[nextToWrite].load(std::memory_order_acquire); ++nextToWrite) {
            std::vector<uint8_t>& chunk = chunks[nextToWrite];
            if (!writer.AddChunk(chunk.data(), chunk.size(), problem))
                return freed;
            freed += chunk.size();
            std::vector<uint8_t>().swap(chunk);
        }
        return freed;
    };
    std::vector<PoolTask> order = LongestFirst(plans, settings);
    if (!ChunkPool::Run(order, limits, compress, "compressing", report.totalUnpacked, progress, error, &report.threads,
                        writeReady))
        return false;
    // A stream short enough to be encoded in one go never asks whether to stop.
    if (Cancelled(options.cancel)) {
        error = kInterrupted;
        return false;
    }
    for (size_t i = 0; i < plans.size(); ++i)
        report.chunks.push_back({ plans[i].streamSize, stored[i], plans[i].work, seconds[i] });
    return writer.Finish(error);
}

// Runs the vendor's sign command on the finished installer and takes the verdict --verify takes on
// the signed file: a signing tool that damages the package (or a command that is no signing tool)
// fails the build instead of shipping an installer that refuses to install.
bool SignAndCheck(const WriterOptions& options, const std::string& installer, WriterReport& report, std::string& error)
{
    if (!RunSignCommand(options.signCommand, installer, error))
        return false;
    if (Cancelled(options.cancel)) {
        error = kInterrupted;
        return false;
    }
    AnsiPathAlias alias;
    if (!alias.Open(installer, AnsiPathAlias::Kind::File, error)) {
        error = "the signed installer: " + error;
        return false;
    }
    std::vector<std::string> lines;
    if (!package::VerifyInstallerFile(alias.Ansi().c_str(), lines)) {
        // The verdict's summary comes first among the lines that name a fault.
        std::string fault = lines.empty() ? std::string("it cannot be read") : lines.back();
        for (const std::string& line : lines) {
            if (line.rfind("damaged", 0) == 0 || line.find("does not decode") != std::string::npos ||
                line.find("cannot") != std::string::npos) {
                fault = line;
                break;
            }
        }
        error = "the signed installer no longer passes --verify (" + fault + "); it was not written";
        return false;
    }
    files::ScopedFile signedFile = files::OpenNative(installer, "rb");
    if (signedFile && files::SizeOf(signedFile.get()) >= 0)
        report.outputSize = static_cast<uint64_t>(files::TellOf(signedFile.get()));
    return true;
}

} // namespace

bool WriteInstaller(const WriterOptions& options, WriterReport& report, std::string& error,
                    const ProgressCallback& progress)
{
    report = WriterReport {};
    PackageParts parts;
    for (int i = 0; i < package::kInfoTextCount; ++i) {
        if (!text::Utf8ToGbk(options.texts[i], parts.texts[i])) {
            error = std::string("the ") + kTextNames[i] + " \"" + options.texts[i] + "\" cannot be written in GBK";
            return false;
        }
    }
    if (const char* problem = options.lzma.Problem(); *problem) {
        error = problem;
        return false;
    }
    if (!ReadWholeFile(options.stubPath, parts.stub, error, "stub"))
        return false;
    if (parts.stub.size() < kMinStubSize) {
        error = "the stub " + options.stubPath + " is shorter than " + std::to_string(kMinStubSize) + " bytes";
        return false;
    }
    if (!GiveStubIdentity(options, parts, report, error))
        return false;
    if (!options.backgroundPath.empty()) {
        std::vector<uint8_t> picture;
        if (!ReadWholeFile(options.backgroundPath, picture, error, "background"))
            return false;
        std::string problem;
        if (!MakeBackgroundBmp(picture, parts.background, problem)) {
            error = "the background " + options.backgroundPath + " " + problem;
            return false;
        }
    }

    std::string output;
    if (!ResolveOutput(options.outputPath, output, error) || !CheckOutputPlace(options, output, error))
        return false;
    RemoveStaleTemporaries(output);
    ScanOptions scan;
    scan.followLinks = options.followLinks;
    const std::filesystem::path outputPlace = Canonical(output);
    scan.skipFile = [&](const std::string& nativePath) { return IsOutputOrItsTemporary(nativePath, outputPlace); };
    const size_t productNameBytes = parts.texts[static_cast<int>(package::InfoText::ProductName)].size();
    const size_t productFolder = kChosenFolderReserve + productNameBytes + 1;
    // The shortest record name, "/a", must fit after the product folder.
    if (productFolder + kShortestRecordName > kInstallerPathBytes) {
        error = "the product name takes " + std::to_string(productNameBytes) +
                " bytes in GBK: after the folder the user chooses (up to " + std::to_string(kChosenFolderReserve) +
                " bytes) it leaves no room for the product's files in the installer's " +
                std::to_string(kInstallerPathBytes) + "-byte paths; give a shorter --product-name";
        return false;
    }
    scan.maxRecordNameBytes = kInstallerPathBytes - productFolder;
    scan.productFolderBytes = productFolder;
    std::vector<SourceEntry> entries;
    if (!ScanSourceTree(options.productFolder, entries, error, scan, &report.notes))
        return false;
    uint64_t treeBytes = 0;
    for (const SourceEntry& entry : entries) {
        treeBytes += RecordBytes(entry);
        (entry.isDirectory ? report.folders : report.files) += 1;
    }
    report.folders -= 1; // the product folder itself
    // A stub that predates the large form counts three progress units per byte in 32 bits.
    const bool largeForm = StubReadsLargePackages(parts.stub);
    const uint64_t maxTotal = largeForm ? package::kMaxLargeUnpacked : package::kMaxPlainUnpacked;
    if (treeBytes > maxTotal) {
        error = "the product folder holds " + std::to_string(treeBytes) + " bytes of records; an installer holds at most " +
                std::to_string(maxTotal) +
                (largeForm ? std::string(" (4 GiB)") : " with this stub (its progress counts three units per byte in 32 bits)");
        return false;
    }

    size_t chunkCount = options.chunkCount;
    if (chunkCount == 0 && options.chunkBytes)
        chunkCount = static_cast<size_t>((treeBytes + options.chunkBytes - 1) / options.chunkBytes);
    if (chunkCount == 0)
        chunkCount = DefaultChunkCount(treeBytes);
    if (chunkCount > static_cast<size_t>(package::kMaxChunkCount)) {
        error = std::to_string(chunkCount) + " chunks asked for; a package holds at most " +
                std::to_string(package::kMaxChunkCount);
        return false;
    }
    // A file larger than a chunk's share is spread over several chunks, and a file that would carry
    // a chunk past its share is cut there, when the stub can put them together again: otherwise one
    // file would set the time of packing and of installing.
    const bool cutFiles = chunkCount > 1 && StubReadsFileParts(parts.stub);
    if (cutFiles)
        SplitLargeFiles(entries, std::max<uint64_t>(kMinDefaultChunkBytes, treeBytes / chunkCount));
    // Stored chunks, for a stub that decodes them (see PlanChunksByKind); deflate chunks in their
    // place for a stub that inflates them.
    const bool chunkKinds = chunkCount > 1 && !options.compressAll && StubDecodesChunkKinds(parts.stub);
    const bool deflateChunks = chunkKinds && StubDecodesDeflateChunks(parts.stub);
    std::vector<package::ChunkKind> kinds;
    const ChunkPool::Limits limits = PoolLimits(options);
    // Files with the same bytes are packed once, for a stub that writes a file's copies from its
    // data: their bytes are neither compressed nor decoded again.
    if (StubReadsFileCopies(parts.stub)) {
        std::vector<size_t> twins;
        std::string unreadable;
        if (!FindTwinFiles(entries, limits.threads, twins, unreadable)) {
            error = "cannot read " + unreadable;
            return false;
        }
        FoldTwinFiles(entries, twins);
        for (const SourceEntry& entry : entries)
            report.copies += entry.copyNames.size();
    }
    // The estimates only balance chunks against each other: one chunk needs none.
    std::vector<double> work(entries.size(), 0.0);
    std::vector<double> installWork;
    if (chunkCount > 1) {
        std::string unreadable;
        if (!EstimateDecodeWorkAll(entries, limits.threads, work, unreadable, chunkKinds ? &kinds : nullptr)) {
            error = "cannot read " + unreadable;
            return false;
        }
        if (deflateChunks)
            std::replace(kinds.begin(), kinds.end(), package::ChunkKind::Stored, package::ChunkKind::Deflate);
        installWork = work;
        AddEncodeWork(entries, work);
    }
    const std::vector<ChunkPlan> plans = chunkKinds ? PlanChunksByKind(entries, work, installWork, kinds, chunkCount, cutFiles)
                                         : cutFiles ? PlanChunksCutting(entries, work, chunkCount)
                                                    : PlanChunks(entries, work, chunkCount);
    if (options.chunkCount && plans.size() < options.chunkCount)
        report.notes.push_back("--chunks " + std::to_string(options.chunkCount) + " asked for, " +
                               std::to_string(plans.size()) + " made: a chunk holds at least one file, and the product "
                               "does not fill more");
    uint64_t streamBytes = 0;
    for (const ChunkPlan& chunk : plans)
        streamBytes += chunk.streamSize;
    if (streamBytes > maxTotal) {
        error = "the product folder holds too many bytes for an installer";
        return false;
    }

    for (const ChunkPlan& chunk : plans)
        report.totalUnpacked += chunk.streamSize;
    parts.totalUnpacked = report.totalUnpacked;
    parts.large = largeForm ? LargeForm::WhenNeeded : LargeForm::Never;
    // Every chunk repeats the folders it needs, and says so: our installers then unpack the chunks
    // in any order while they decode. Older installers ignore the bit.
    parts.postInstallFlags = options.postInstallFlags | package::kFlagIndependentChunks;

    // Written beside the target and renamed at the end, so a failure leaves no half installer; a
    // run that is killed leaves its file to the next run (RemoveStaleTemporaries).
    const std::string temporary = TemporaryName(output, files::OwnProcessId());
    files::ScopedFile out = files::OpenNative(temporary, "wb");
    if (!out) {
        error = "cannot create " + temporary;
        return false;
    }
    const bool written = CompressInto(out.get(), entries, plans, parts, options, limits, progress, report, error);
    report.outputSize = written ? static_cast<uint64_t>(files::TellOf(out.get())) : 0;
    report.packageSize = written ? report.outputSize - parts.stub.size() : 0;
    const bool closed = std::fclose(out.release()) == 0;
    bool ok = written && closed;
    if (written && !closed)
        error = "cannot write " + options.outputPath;
    // Signed while it is still the temporary file: a signing that fails leaves no installer.
    if (ok && !options.signCommand.empty())
        ok = SignAndCheck(options, temporary, report, error);
    if (ok && !files::RenameNativeFile(temporary, output)) {
        error = "cannot write " + options.outputPath;
        ok = false;
    }
    if (!ok)
        files::RemoveNativeFile(temporary);
    return ok;
}

} // namespace pack
