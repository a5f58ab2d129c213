#include "ChunkPlanner.h"

#include "common/FileOffset.h"
#include "common/NativeFiles.h"
#include "package/RecordFormat.h"
#include "tools/pack/ChunkFolders.h"
#include "tools/pack/RecordStreamBuilder.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cctype>
#include <cmath>
#include <cstring>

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

double CopiesWork(const SourceEntry& file)
{
    return double(file.copyNames.size()) * (kFileWeight + kCopyByteWeight * double(file.size));
}

uint64_t RecordBytes(const SourceEntry& entry)
{
    if (entry.isDirectory)
        return RecordStreamBuilder::DirectoryRecordSize(entry.recordName.size());
    if (!entry.copyNames.empty()) {
        size_t copyNameBytes = 0;
        for (const std::string& copy : entry.copyNames)
            copyNameBytes += copy.size();
        return package::FileCopiesRecordSize(entry.recordName.size(), entry.copyNames.size(), copyNameBytes) +
               entry.size;
    }
    return (entry.isPart ? package::FilePartRecordSize(entry.recordName.size())
                         : RecordStreamBuilder::FileRecordSize(entry.recordName.size())) +
           entry.size;
}

namespace {

// The mean deflate ratio of samples of a file (of the whole file, for a part): it is read whole
// when small, else at its start, middle and end. False when the file cannot be read.
bool SampleRatio(const SourceEntry& file, double& ratio)
{
    ratio = 1.0;
    const uint64_t size = file.isPart ? file.wholeSize : file.size;
    if (size == 0)
        return true;
    files::ScopedFile in = files::OpenNative(file.nativePath, "rb");
    if (!in)
        return false;
    const bool whole = size <= kSampleSize * kSamplesPerFile;
    const int samples = whole ? 1 : kSamplesPerFile;
    double ratioSum = 0;
    for (int i = 0; i < samples; ++i) {
        const uint64_t length = whole ? size : kSampleSize;
        const uint64_t offset = whole ? 0 : (size - kSampleSize) * uint64_t(i) / (kSamplesPerFile - 1);
        std::vector<uint8_t> sample(static_cast<size_t>(length));
        if (!files::SeekTo(in.get(), int64_t(offset)) ||
            std::fread(sample.data(), 1, sample.size(), in.get()) != sample.size())
            return false;
        ratioSum += DeflateRatio(sample);
    }
    ratio = ratioSum / samples;
    return true;
}

bool EndsWith(const std::string& name, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    if (name.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(name[name.size() - length + i])) != suffix[i])
            return false;
    }
    return true;
}

// Formats that are compressed already: LZMA gains a few per cent on them at the price of decoding
// every byte.
constexpr const char* kCompressedSuffixes[] = { ".jar", ".zip", ".war", ".ear", ".jmod", ".png", ".jpg", ".jpeg",
                                                ".gif", ".webp", ".gz", ".tgz", ".bz2", ".xz", ".7z", ".rar",
                                                ".cab", ".mp3", ".mp4", ".ogg", ".woff", ".woff2" };

// A deflate ratio this high on the samples marks a file whose format compresses it already.
constexpr double kIncompressibleRatio = 0.97;

// The work of a file from its samples' deflate ratio.
double WorkFromRatio(const SourceEntry& file, double ratio)
{
    return double(file.size) * (kOutputByteWeight + std::pow(ratio, kDeflateToLzmaExponent)) + kFileWeight +
           CopiesWork(file);
}

} // namespace

bool EstimateDecodeWork(const SourceEntry& file, double& cost)
{
    double ratio = 1.0;
    cost = 0;
    if (!SampleRatio(file, ratio))
        return false;
    cost = WorkFromRatio(file, ratio); // a part weighs its share of the whole file
    return true;
}

package::ChunkKind ClassifyFile(const SourceEntry& file, double deflateRatio)
{
    if (file.size == 0)
        return package::ChunkKind::Lzma;
    for (const char* suffix : kCompressedSuffixes) {
        if (EndsWith(file.recordName, suffix))
            return package::ChunkKind::Stored;
    }
    return deflateRatio >= kIncompressibleRatio ? package::ChunkKind::Stored : package::ChunkKind::Lzma;
}

bool EstimateDecodeWorkAll(const std::vector<SourceEntry>& entries, unsigned threads, std::vector<double>& work,
                           std::string& unreadable, std::vector<package::ChunkKind>* kinds)
{
    work.assign(entries.size(), 0.0);
    if (kinds)
        kinds->assign(entries.size(), package::ChunkKind::Lzma);
    std::atomic<size_t> next { 0 };
    std::atomic<size_t> failed { entries.size() };
    auto estimate = [&] {
        for (size_t i = next++; i < entries.size() && failed.load() == entries.size(); i = next++) {
            if (entries[i].isDirectory)
                continue;
            double ratio = 1.0;
            if (!SampleRatio(entries[i], ratio)) {
                size_t none = entries.size();
                failed.compare_exchange_strong(none, i);
                continue;
            }
            work[i] = WorkFromRatio(entries[i], ratio);
            if (kinds)
                (*kinds)[i] = ClassifyFile(entries[i], ratio);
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

// The planning of both forms over the entries [begin, end): files are cut only when `cuttable`,
// and `end` moves on by the entries the cuts add.
std::vector<ChunkPlan> Plan(std::vector<SourceEntry>& entries, std::vector<double>& work, size_t begin, size_t& end,
                            size_t chunkCount, bool cuttable)
{
    std::vector<ChunkPlan> plans;
    double remaining = 0; // work not yet in a closed chunk
    for (size_t i = begin; i < end; ++i)
        remaining += work[i];
    chunkCount = std::max<size_t>(1, chunkCount);

    ChunkPlan current;
    current.firstEntry = begin;
    auto close = [&](size_t last) {
        current.endEntry = last;
        current.streamSize += kRootRecordBytes + kEndRecordBytes;
        current.streamSize += ChunkFolders::AddedBytes(entries, current.firstEntry, last);
        remaining -= current.work;
        plans.push_back(current);
        current = ChunkPlan {};
        current.firstEntry = last;
    };
    // The work still to place, spread over the chunks still to fill: a file far above the mean
    // gets a chunk of its own and the rest is shared out anew.
    auto target = [&] { return remaining / double(chunkCount - plans.size()); };
    auto moreChunks = [&] { return plans.size() + 1 < chunkCount; };
    for (size_t i = begin; i < end; ++i) {
        const double w = work[i];
        if (cuttable && moreChunks() && w > 0 && current.work + w > target() && !entries[i].isDirectory &&
            entries[i].copyNames.empty()) {
            // Cut the file where the chunk reaches its share, when both pieces are worth a record.
            const double share = (target() - current.work) / w;
            const uint64_t head = static_cast<uint64_t>(share * double(entries[i].size));
            if (head >= kMinCutBytes && entries[i].size - head >= kMinCutBytes) {
                CutEntry(entries, work, i, head);
                ++end;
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
    if (current.firstEntry < end || plans.empty())
        close(end);
    return plans;
}

// Entries of one kind of chunk in tree order, with their work.
struct KindGroup {
    std::vector<SourceEntry> entries;
    std::vector<double> work;
    std::vector<std::string> open; // the folders above the last file added with its folders

    void Append(const SourceEntry& entry, double entryWork)
    {
        entries.push_back(entry);
        work.push_back(entryWork);
    }

    // The file, after the folders above it that this group has not opened just before it.
    void AppendWithFolders(const SourceEntry& file, double fileWork)
    {
        const std::vector<std::string> folders = AncestorFolders(file.recordName);
        size_t keep = 0;
        while (keep < open.size() && keep < folders.size() && open[keep] == folders[keep])
            ++keep;
        open.resize(keep);
        for (size_t i = keep; i < folders.size(); ++i) {
            SourceEntry folder;
            folder.recordName = folders[i];
            folder.isDirectory = true;
            Append(folder, 0.0);
            open.push_back(folders[i]);
        }
        Append(file, fileWork);
    }
};

} // namespace

std::vector<ChunkPlan> PlanChunks(const std::vector<SourceEntry>& entries, const std::vector<double>& work,
                                  size_t chunkCount)
{
    std::vector<SourceEntry> entriesCopy = entries;
    std::vector<double> workCopy = work;
    size_t end = entriesCopy.size();
    return Plan(entriesCopy, workCopy, 1, end, chunkCount, false);
}

std::vector<ChunkPlan> PlanChunksCutting(std::vector<SourceEntry>& entries, std::vector<double>& work,
                                         size_t chunkCount)
{
    size_t end = entries.size();
    return Plan(entries, work, 1, end, chunkCount, true);
}

std::vector<ChunkPlan> PlanChunksByKind(std::vector<SourceEntry>& entries, std::vector<double>& work,
                                        const std::vector<double>& installWork,
                                        const std::vector<package::ChunkKind>& kinds, size_t chunkCount, bool cut)
{
    // The folders all go with the plain LZMA files, in their places, so that empty folders are
    // made as before; the stored files repeat the folders they need.
    constexpr package::ChunkKind kOrder[] = { package::ChunkKind::Lzma, package::ChunkKind::Stored,
                                              package::ChunkKind::Deflate };
    constexpr size_t kKinds = std::size(kOrder);
    KindGroup groups[kKinds];
    double installing[kKinds] = {};
    for (size_t i = 1; i < entries.size(); ++i) {
        if (entries[i].isDirectory || kinds[i] == package::ChunkKind::Lzma) {
            groups[0].Append(entries[i], work[i]);
            installing[0] += installWork[i];
        } else if (kinds[i] == package::ChunkKind::Stored) { // a copy, in packing and in installing
            const double copy = kCopyByteWeight * double(entries[i].size) + kFileWeight + CopiesWork(entries[i]);
            groups[1].AppendWithFolders(entries[i], copy);
            installing[1] += copy;
        } else { // deflating costs the writer little beside LZMA: inflating is what counts
            const double inflating =
                kInflateByteWeight * double(entries[i].size) + kFileWeight + CopiesWork(entries[i]);
            groups[2].AppendWithFolders(entries[i], inflating);
            installing[2] += inflating;
        }
    }

    // Each kind with entries gets chunks by its share of the installing work (a stored or deflate
    // chunk costs little to compress beside LZMA, so packing has no say in it), at least one; the total stays the count
    // asked for (or the number of kinds, if that is more).
    bool planned[kKinds] = {};
    size_t present = 0;
    double total = 0;
    for (size_t g = 0; g < kKinds; ++g) {
        planned[g] = !groups[g].entries.empty();
        present += planned[g] ? 1 : 0;
        total += installing[g];
    }
    if (present == 0) {
        planned[0] = true; // a product folder with nothing in it still makes one chunk
        present = 1;
    }
    chunkCount = std::max(std::max<size_t>(1, chunkCount), present);
    size_t counts[kKinds] = {};
    size_t given = 0;
    size_t largest = 0;
    for (size_t g = 0; g < kKinds; ++g) {
        if (!planned[g])
            continue;
        const double share = total > 0 ? installing[g] / total : 0;
        counts[g] = std::max<size_t>(1, static_cast<size_t>(std::lround(share * double(chunkCount))));
        given += counts[g];
        if (counts[g] > counts[largest])
            largest = g;
    }
    // Rounding may give a few too many or too few: the largest kind takes the difference.
    if (given > chunkCount)
        counts[largest] -= std::min(counts[largest] - 1, given - chunkCount);
    else
        counts[largest] += chunkCount - given;

    std::vector<SourceEntry> ordered = { entries[0] };
    std::vector<double> orderedWork = { 0.0 };
    std::vector<ChunkPlan> plans;
    for (size_t g = 0; g < kKinds; ++g) {
        if (counts[g] == 0)
            continue;
        const size_t begin = ordered.size();
        ordered.insert(ordered.end(), groups[g].entries.begin(), groups[g].entries.end());
        orderedWork.insert(orderedWork.end(), groups[g].work.begin(), groups[g].work.end());
        size_t end = ordered.size();
        for (ChunkPlan plan : Plan(ordered, orderedWork, begin, end, counts[g], cut)) {
            plan.kind = kOrder[g];
            plans.push_back(plan);
        }
    }
    entries = std::move(ordered);
    work = std::move(orderedWork);
    return plans;
}

} // namespace pack
