#include "ChunkPlanner.h"

#include "common/NativeFiles.h"
#include "package/RecordFormat.h"
#include "tools/pack/RecordStreamBuilder.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cmath>

namespace pack {

namespace {

constexpr size_t kSampleSize = 64 * 1024;
constexpr int kSamplesPerFile = 3;
// LZMA's ratio from deflate's fastest one, fitted on text (0.30 to 0.15), programs (0.45 to 0.28)
// and compressed files (1 to 1).
constexpr double kDeflateToLzmaExponent = 1.6;
// Measured with bench/package_bench.sh: LZMA decoding takes about 0.108 s per compressed MB and
// 0.001 s per output MB, so the compressed size is nearly all of the work (kOutputByteWeight).
// Every chunk repeats the product folder's record.
const uint64_t kRootRecordBytes = RecordStreamBuilder::DirectoryRecordSize(0);
constexpr uint64_t kEndRecordBytes = 1;

// Deflated size over original size of one sample.
double DeflateRatio(const std::vector<uint8_t>& sample)
{
    if (sample.empty())
        return 1.0;
    uLongf packedSize = compressBound(static_cast<uLong>(sample.size()));
    std::vector<Bytef> packed(packedSize);
    if (compress2(packed.data(), &packedSize, sample.data(), static_cast<uLong>(sample.size()), 1) != Z_OK)
        return 1.0;
    return std::min(1.0, double(packedSize) / double(sample.size()));
}

} // namespace

size_t DefaultChunkCount(uint64_t treeBytes)
{
    const size_t atMost = static_cast<size_t>(std::max<uint64_t>(1, treeBytes / kMinDefaultChunkBytes));
    const size_t atLeast = static_cast<size_t>((treeBytes + kDefaultChunkBytes - 1) / kDefaultChunkBytes);
    return std::max<size_t>(1, std::max(atLeast, std::min(kLargestTillThreads, atMost)));
}

std::vector<std::string> AncestorFolders(const std::string& recordName)
{
    std::vector<std::string> folders;
    for (size_t slash = recordName.find('/', 1); slash != std::string::npos; slash = recordName.find('/', slash + 1))
        folders.push_back(recordName.substr(0, slash));
    return folders;
}

uint64_t RecordBytes(const SourceEntry& entry)
{
    if (entry.isDirectory)
        return RecordStreamBuilder::DirectoryRecordSize(entry.recordName.size());
    return (entry.isPart ? package::FilePartRecordSize(entry.recordName.size())
                         : RecordStreamBuilder::FileRecordSize(entry.recordName.size())) +
           entry.size;
}

bool EstimateDecodeWork(const SourceEntry& file, double& cost)
{
    if (file.isPart) {
        // A part weighs its share of the whole file.
        SourceEntry whole = file;
        whole.isPart = false;
        whole.size = file.wholeSize;
        if (!EstimateDecodeWork(whole, cost))
            return false;
        cost *= double(file.size) / double(file.wholeSize);
        return true;
    }
    cost = 0;
    if (file.size == 0)
        return true;
    files::ScopedFile in = files::OpenNative(file.nativePath, "rb");
    if (!in)
        return false;
    // Small files are read whole; larger ones at their start, middle and end.
    const bool whole = file.size <= kSampleSize * kSamplesPerFile;
    const int samples = whole ? 1 : kSamplesPerFile;
    double ratioSum = 0;
    for (int i = 0; i < samples; ++i) {
        const uint64_t length = whole ? file.size : kSampleSize;
        const uint64_t offset = whole ? 0 : (file.size - kSampleSize) * uint64_t(i) / (kSamplesPerFile - 1);
        std::vector<uint8_t> sample(static_cast<size_t>(length));
        if (std::fseek(in.get(), static_cast<long>(offset), SEEK_SET) != 0 ||
            std::fread(sample.data(), 1, sample.size(), in.get()) != sample.size())
            return false;
        ratioSum += DeflateRatio(sample);
    }
    const double ratio = std::pow(ratioSum / samples, kDeflateToLzmaExponent);
    cost = double(file.size) * (kOutputByteWeight + ratio);
    return true;
}

bool EstimateDecodeWorkAll(const std::vector<SourceEntry>& entries, unsigned threads, std::vector<double>& work,
                           std::string& unreadable)
{
    work.assign(entries.size(), 0.0);
    std::atomic<size_t> next { 0 };
    std::atomic<size_t> failed { entries.size() };
    auto estimate = [&] {
        for (size_t i = next++; i < entries.size() && failed.load() == entries.size(); i = next++) {
            if (!entries[i].isDirectory && !EstimateDecodeWork(entries[i], work[i])) {
                size_t none = entries.size();
                failed.compare_exchange_strong(none, i);
            }
        }
    };
    std::vector<std::thread> workers;
    for (unsigned i = 1; i < std::max(1u, threads); ++i)
        workers.emplace_back(estimate);
    estimate();
    for (std::thread& worker : workers)
        worker.join();
    if (failed.load() == entries.size())
        return true;
    unreadable = entries[failed.load()].nativePath;
    return false;
}

namespace {

// Cuts entry `i` (a file or a part of one) after `headBytes` bytes into two parts, sharing its work
// by their sizes.
void CutEntry(std::vector<SourceEntry>& entries, std::vector<double>& work, size_t i, uint64_t headBytes)
{
    SourceEntry head = entries[i];
    if (!head.isPart) {
        head.isPart = true;
        head.partOffset = 0;
        head.wholeSize = head.size;
    }
    SourceEntry tail = head;
    head.size = headBytes;
    tail.partOffset += headBytes;
    tail.size -= headBytes;
    const double headWork = work[i] * double(headBytes) / double(entries[i].size);
    const double tailWork = work[i] - headWork;
    entries[i] = head;
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
    work[i] = headWork;
    work.insert(work.begin() + static_cast<std::ptrdiff_t>(i) + 1, tailWork);
}

// The planning of both forms: files are cut only when `cuttable`.
std::vector<ChunkPlan> Plan(std::vector<SourceEntry>& entries, std::vector<double>& work, size_t chunkCount,
                            bool cuttable)
{
    std::vector<ChunkPlan> plans;
    double remaining = 0; // work not yet in a closed chunk
    for (double w : work)
        remaining += w;
    chunkCount = std::max<size_t>(1, chunkCount);

    ChunkPlan current;
    current.firstEntry = 1;
    auto close = [&](size_t end) {
        current.endEntry = end;
        current.streamSize += kRootRecordBytes + kEndRecordBytes;
        if (current.firstEntry < entries.size()) {
            for (const std::string& folder : AncestorFolders(entries[current.firstEntry].recordName))
                current.streamSize += RecordStreamBuilder::DirectoryRecordSize(folder.size());
        }
        remaining -= current.work;
        plans.push_back(current);
        current = ChunkPlan {};
        current.firstEntry = end;
    };
    // The work still to place, spread over the chunks still to fill: a file far above the mean
    // gets a chunk of its own and the rest is shared out anew.
    auto target = [&] { return remaining / double(chunkCount - plans.size()); };
    auto moreChunks = [&] { return plans.size() + 1 < chunkCount; };
    for (size_t i = 1; i < entries.size(); ++i) {
        const double w = work[i];
        if (cuttable && moreChunks() && w > 0 && current.work + w > target() && !entries[i].isDirectory) {
            // Cut the file where the chunk reaches its share, when both pieces are worth a record.
            const double share = (target() - current.work) / w;
            const uint64_t head = static_cast<uint64_t>(share * double(entries[i].size));
            if (head >= kMinCutBytes && entries[i].size - head >= kMinCutBytes) {
                CutEntry(entries, work, i, head);
                current.streamSize += RecordBytes(entries[i]);
                current.work += work[i];
                close(i + 1);
                continue;
            }
        }
        // Close the chunk before this file when that lands nearer the target than after it.
        if (moreChunks() && w > 0 && current.work > 0 && current.work + w > target() &&
            target() - current.work < current.work + w - target())
            close(i);
        current.streamSize += RecordBytes(entries[i]);
        current.work += w;
        if (moreChunks() && w > 0 && current.work >= target())
            close(i + 1);
    }
    if (current.firstEntry < entries.size() || plans.empty())
        close(entries.size());
    return plans;
}

} // namespace

std::vector<ChunkPlan> PlanChunks(const std::vector<SourceEntry>& entries, const std::vector<double>& work,
                                  size_t chunkCount)
{
    std::vector<SourceEntry> entriesCopy = entries;
    std::vector<double> workCopy = work;
    return Plan(entriesCopy, workCopy, chunkCount, false);
}

std::vector<ChunkPlan> PlanChunksCutting(std::vector<SourceEntry>& entries, std::vector<double>& work,
                                         size_t chunkCount)
{
    return Plan(entries, work, chunkCount, true);
}

} // namespace pack
