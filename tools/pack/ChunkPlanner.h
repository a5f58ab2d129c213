#pragma once

#include "package/PackageLayout.h"
#include "tools/pack/SourceTree.h"

#include <cstdint>
#include <vector>

namespace pack {

// A run of consecutive source entries stored in one chunk (entry 0, the product folder, opens
// every chunk and belongs to none; the folders above the run's first entry follow it).
struct ChunkPlan {
    package::ChunkKind kind = package::ChunkKind::Lzma;
    size_t firstEntry = 0;
    size_t endEntry = 0;  // one past the last
    uint64_t streamSize = 0; // bytes of the chunk's record stream, its unpacked size
    double work = 0;      // estimated decoding work
};

// Work of one output byte beside its compressed bytes (see EstimateDecodeWork).
constexpr double kOutputByteWeight = 0.01;
// Work of making one file, its create and close, in the same units (a compressed byte decodes in
// about 0.1 µs): under Wine the two take about 0.4 ms, which is what a chunk of small files costs
// beside its bytes. A chunk of 1,800 pictures and jars copied alone took 1.5 s while sixteen
// LZMA chunks took 0.3 s each.
constexpr double kFileWeight = 4096;
// Work of one byte of a stored file, read from the installer and written out.
constexpr double kCopyByteWeight = 0.02;
// Work of one byte of a file in a deflate chunk: zlib inflates the reference tree's jars,
// pictures and archives at about 220 MB/s, 4.5 ns a byte.
constexpr double kInflateByteWeight = 0.045;

// Default chunking, when the user asks for none. It depends on the tree alone, never on the packing
// machine (its cores, --threads), so that every machine makes the same installer from the same
// release: enough chunks for every thread of the largest till (sixteen), which a till with fewer
// threads decodes two or more a thread, longest first; none larger than kDefaultChunkBytes
// (which bounds the decoding memory per chunk), none smaller than kMinDefaultChunkBytes (tiny
// chunks only cost compression).
constexpr uint64_t kDefaultChunkBytes = 32ull << 20;
constexpr uint64_t kMinDefaultChunkBytes = 1ull << 20;
constexpr size_t kLargestTillThreads = 16;
size_t DefaultChunkCount(uint64_t treeBytes);

// The folders above a record name, outermost first ("/a/b/c" gives "/a" and "/a/b"). Every chunk
// repeats the records of the folders above its first entry, so it can be unpacked on its own.
std::vector<std::string> AncestorFolders(const std::string& recordName);

// Estimated installing work of a file. LZMA's decoding time goes almost wholly with the compressed
// bits (text decodes at about 70 MB/s of output, jars at a third of that or less), so a file
// weighs about its compressed size: its size × (0.01 + LZMA ratio), the ratio estimated by
// deflating samples of it, and kFileWeight for making it. `cost` receives the result; false when
// the file cannot be read.
bool EstimateDecodeWork(const SourceEntry& file, double& cost);

// EstimateDecodeWork for every file, on up to `threads` threads (folders weigh 0), and with
// `kinds` the kind of chunk each file suits (ClassifyFile). False with the path of a file that
// cannot be read.
bool EstimateDecodeWorkAll(const std::vector<SourceEntry>& entries, unsigned threads, std::vector<double>& work,
                           std::string& unreadable, std::vector<package::ChunkKind>* kinds = nullptr);

// The kind of chunk a file suits, for a stub that decodes stored chunks: stored for a format that
// is compressed already (by its name: archives, jars, pictures; or when its samples' deflate
// ratio is 0.97 or more), else plain LZMA.
package::ChunkKind ClassifyFile(const SourceEntry& file, double deflateRatio);

// Splits the entries into `chunkCount` runs of similar decoding work (fewer when there are too few
// files), each run in tree order so that folders come before what they hold. `work` holds one
// estimate per entry (0 for folders).
std::vector<ChunkPlan> PlanChunks(const std::vector<SourceEntry>& entries, const std::vector<double>& work,
                                  size_t chunkCount);

// As PlanChunks, but a file that would carry a chunk past its share is cut there into file parts
// (each at least kMinCutBytes), so that the chunks' work is even whatever the files' sizes;
// `entries` and `work` receive the cut entries. Only for a stub that reads file parts.
constexpr uint64_t kMinCutBytes = 256 * 1024;
std::vector<ChunkPlan> PlanChunksCutting(std::vector<SourceEntry>& entries, std::vector<double>& work,
                                         size_t chunkCount);

// As PlanChunks (or PlanChunksCutting, with `cut`), for a stub that decodes stored chunks: the
// files are grouped by their kinds (`kinds`, one per entry), and `entries` and `work` receive them
// in that order: first the folders and the plain LZMA files in tree order, then the stored ones and
// then the deflated ones, each in tree order and preceded by the folders above it that its group
// has not opened yet, so that each chunk can still be unpacked on its own. Each kind gets chunks by
// its share of the installing work (`installWork`, one per entry: EstimateDecodeWork's figures,
// where `work` may also count compressing), at least one; a stored file weighs its copy and
// kFileWeight, in both, a deflated one its inflating and kFileWeight. Chunks hold one kind each,
// `chunkCount` of them (as many as there are kinds with files, when fewer are asked for).
std::vector<ChunkPlan> PlanChunksByKind(std::vector<SourceEntry>& entries, std::vector<double>& work,
                                        const std::vector<double>& installWork,
                                        const std::vector<package::ChunkKind>& kinds, size_t chunkCount, bool cut);

// Work of writing a file's copies (a copies record): each is made and written, nothing decoded.
double CopiesWork(const SourceEntry& file);

// The record-stream bytes of an entry, its data included.
uint64_t RecordBytes(const SourceEntry& entry);

} // namespace pack
