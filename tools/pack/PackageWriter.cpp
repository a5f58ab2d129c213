#include "PackageWriter.h"

#include "common/NativeFiles.h"
#include "common/TextEncoding.h"
#include "tools/pack/ChunkPlanner.h"
#include "tools/pack/PackageAssembler.h"
#include "tools/pack/RecordStreamBuilder.h"
#include "tools/pack/SourceTree.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace pack {

namespace {

// What the encoders may take together; each needs about 11.5 times its dictionary.
constexpr uint64_t kEncoderMemoryBudget = 12ull << 30;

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
    uint8_t buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    if (std::ferror(file.get())) {
        error = std::string("cannot read the ") + what + " " + path;
        return false;
    }
    return true;
}

// Reads a file's data straight into the stream; its size must not have changed since the scan.
bool AppendFileData(const SourceEntry& entry, RecordStreamBuilder& stream, std::string& error)
{
    stream.BeginFile(entry.recordName, static_cast<uint32_t>(entry.size));
    if (entry.size == 0)
        return true;
    files::ScopedFile file = files::OpenNative(entry.nativePath, "rb");
    if (!file) {
        error = "cannot open " + entry.nativePath;
        return false;
    }
    uint8_t* data = stream.AppendData(static_cast<size_t>(entry.size));
    size_t done = 0;
    while (done < entry.size) {
        const size_t got = std::fread(data + done, 1, static_cast<size_t>(entry.size) - done, file.get());
        if (got == 0)
            break;
        done += got;
    }
    uint8_t extra = 0;
    if (done != entry.size || std::fread(&extra, 1, 1, file.get()) != 0) {
        error = "the file " + entry.nativePath + " changed while it was being packed";
        return false;
    }
    return true;
}

bool BuildStream(const std::vector<SourceEntry>& entries, const ChunkPlan& plan, std::vector<uint8_t>& out,
                 std::string& error)
{
    RecordStreamBuilder stream;
    stream.Bytes().reserve(static_cast<size_t>(plan.streamSize));
    stream.AddDirectory("");
    for (size_t i = plan.firstEntry; i < plan.endEntry; ++i) {
        const SourceEntry& entry = entries[i];
        if (entry.isDirectory)
            stream.AddDirectory(entry.recordName);
        else if (!AppendFileData(entry, stream, error))
            return false;
    }
    stream.End();
    out = std::move(stream.Bytes());
    return true;
}

// Compresses every planned chunk on a pool of threads; the first failure stops the rest.
class ParallelEncoder {
public:
    ParallelEncoder(const std::vector<SourceEntry>& entries, const std::vector<ChunkPlan>& plans,
                    const LzmaSettings& settings)
        : m_entries(entries), m_plans(plans), m_settings(settings), m_chunks(plans.size())
    {
    }

    bool Run(unsigned threads, uint64_t totalBytes, const ProgressCallback& progress, std::string& error)
    {
        std::vector<std::thread> pool;
        for (unsigned i = 0; i < threads; ++i)
            pool.emplace_back([this] { Work(); });
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (m_running > 0 || m_next < m_plans.size()) {
                m_changed.wait_for(lock, std::chrono::milliseconds(200));
                if (progress)
                    progress(m_inputDone.load(std::memory_order_relaxed), totalBytes);
            }
        }
        for (std::thread& thread : pool)
            thread.join();
        if (progress)
            progress(m_inputDone.load(), totalBytes);
        error = m_error;
        return m_error.empty();
    }

    std::vector<std::vector<uint8_t>>& Chunks() { return m_chunks; }

private:
    void Work()
    {
        for (;;) {
            size_t index = 0;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_next >= m_plans.size() || !m_error.empty())
                    return Finish(lock);
                index = m_next++;
                ++m_running;
            }
            std::string error;
            std::vector<uint8_t> stream;
            if (BuildStream(m_entries, m_plans[index], stream, error) &&
                !EncodeChunk(stream.data(), stream.size(), m_settings, m_chunks[index], &m_inputDone))
                error = "out of memory while compressing chunk " + std::to_string(index);
            std::lock_guard<std::mutex> lock(m_mutex);
            --m_running;
            if (!error.empty() && m_error.empty()) {
                m_error = error;
                m_next = m_plans.size();
            }
            m_changed.notify_all();
        }
    }

    void Finish(std::lock_guard<std::mutex>&) { m_changed.notify_all(); }

    const std::vector<SourceEntry>& m_entries;
    const std::vector<ChunkPlan>& m_plans;
    const LzmaSettings& m_settings;
    std::vector<std::vector<uint8_t>> m_chunks;
    std::atomic<uint64_t> m_inputDone { 0 };
    std::mutex m_mutex;
    std::condition_variable m_changed;
    size_t m_next = 0;
    unsigned m_running = 0;
    std::string m_error;
};

unsigned ChooseThreads(const WriterOptions& options, const std::vector<ChunkPlan>& plans)
{
    unsigned threads = options.threads ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    uint64_t largest = 0;
    for (const ChunkPlan& plan : plans)
        largest = std::max(largest, plan.streamSize);
    const uint64_t dictionary = std::min<uint64_t>(options.lzma.dictionarySize, std::max<uint64_t>(largest, 1 << 16));
    const uint64_t perThread = dictionary * 23 / 2 + largest * 2;
    const uint64_t byMemory = std::max<uint64_t>(1, kEncoderMemoryBudget / std::max<uint64_t>(perThread, 1));
    return static_cast<unsigned>(std::min<uint64_t>({ threads, plans.size(), byMemory }));
}

bool CheckBackground(const std::vector<uint8_t>& bmp, const std::string& path, std::string& error)
{
    // A BMP file: "BM", the 14-byte file header and at least the 40-byte info header.
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M') {
        error = "the background " + path + " is not a BMP file";
        return false;
    }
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
    if (!options.backgroundPath.empty() && (!ReadWholeFile(options.backgroundPath, parts.background, error, "background") ||
                                            !CheckBackground(parts.background, options.backgroundPath, error)))
        return false;

    std::vector<SourceEntry> entries;
    if (!ScanSourceTree(options.productFolder, entries, error))
        return false;
    uint64_t treeBytes = 0;
    for (const SourceEntry& entry : entries) {
        treeBytes += RecordBytes(entry);
        (entry.isDirectory ? report.folders : report.files) += 1;
    }
    report.folders -= 1; // the product folder itself
    if (treeBytes > kMaxTotalUnpacked) {
        error = "the product folder holds " + std::to_string(treeBytes) + " bytes of records; an installer holds at most " +
                std::to_string(kMaxTotalUnpacked) + " (its progress counts three units per byte in 32 bits)";
        return false;
    }

    std::vector<double> work(entries.size(), 0.0);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].isDirectory && !EstimateDecodeWork(entries[i], work[i])) {
            error = "cannot read " + entries[i].nativePath;
            return false;
        }
    }
    size_t chunkCount = options.chunkCount;
    if (chunkCount == 0) {
        const uint64_t chunkBytes = options.chunkBytes ? options.chunkBytes : kDefaultChunkBytes;
        chunkCount = static_cast<size_t>((treeBytes + chunkBytes - 1) / chunkBytes);
    }
    if (chunkCount > static_cast<size_t>(package::kMaxChunkCount)) {
        error = std::to_string(chunkCount) + " chunks asked for; a package holds at most " +
                std::to_string(package::kMaxChunkCount);
        return false;
    }
    const std::vector<ChunkPlan> plans = PlanChunks(entries, work, chunkCount);

    report.threads = ChooseThreads(options, plans);
    ParallelEncoder encoder(entries, plans, options.lzma);
    if (!encoder.Run(report.threads, treeBytes, progress, error))
        return false;
    parts.chunks = std::move(encoder.Chunks());
    for (size_t i = 0; i < plans.size(); ++i) {
        report.totalUnpacked += plans[i].streamSize;
        report.chunks.push_back({ plans[i].streamSize, parts.chunks[i].size(), plans[i].work });
    }
    parts.totalUnpacked = static_cast<int32_t>(report.totalUnpacked);
    parts.postInstallFlags = options.postInstallFlags;

    // Written beside the target and renamed at the end, so a failure leaves no half installer.
    const std::string temporary = options.outputPath + ".part" + std::to_string(getpid());
    files::ScopedFile out = files::OpenNative(temporary, "wb");
    if (!out) {
        error = "cannot create " + temporary;
        return false;
    }
    const bool written = WritePackage(out.get(), parts, error);
    report.outputSize = written ? static_cast<uint64_t>(std::ftell(out.get())) : 0;
    report.packageSize = written ? report.outputSize - parts.stub.size() : 0;
    const bool closed = std::fclose(out.release()) == 0;
    if (!written || !closed || !files::RenameNativeFile(temporary, options.outputPath)) {
        if (written && error.empty())
            error = "cannot write " + options.outputPath;
        files::RemoveNativeFile(temporary);
        return false;
    }
    return true;
}

} // namespace pack
