// Times the installer's own path over a real installer file, the way the install job runs it:
//
//   install_path_bench SETUP.exe TARGET_FOLDER [parallel [THREADS] | sequential]
//
// parallel (the default): package::ExtractChunks, chunks decoded on worker threads and streamed
// into the files; with POS_BENCH_TIMELINE set, also each worker's span (its first and last folder
// or file written, from the start) and what it wrote, which shows the path the wall time follows. sequential: every chunk loaded, then decoded and unpacked one after another (the
// path as it was), with each chunk's decoding time, which shows how even the chunking is. Prints
// the wall time, MB/s of unpacked output and the process's peak memory.
#include "common/FileSystem.h"
#include "install/ProgressBarAdapters.h"
#include "package/ChunkDecompressor.h"
#include "package/ChunkExtractor.h"
#include "package/PackageFile.h"
#include "package/PackageReader.h"
#include "package/RecordUnpacker.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

namespace {

// Runs an installer's payload through one of two routes and reports its speed on stderr, because
// stdout is sent to the null device. The parallel route opens the package and hands it to
// ExtractChunks under a single timing. The sequential route loads the chunks up front, then
// decodes and unpacks them in order, with separate clocks for loading, decoding and unpacking.
// Both routes turn byte counts into millions of bytes and end with PeakMegabytes, the high-water
// mark of the whole process.
double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double PeakMegabytes()
{
#ifdef _WIN32
    // PeakWorkingSetSize is in bytes, while Linux gives ru_maxrss in KiB, hence the factor of 1024
    // in the other branch: 102400 becomes 104.9 MB.
    PROCESS_MEMORY_COUNTERS counters {};
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
    return double(counters.PeakWorkingSetSize) / 1e6;
#else
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024 / 1e6;
#endif
}

// Each worker thread's first and last write, and how many folders, files and bytes it wrote.
class WorkerTimeline final : public package::WriteListener {
public:
    explicit WorkerTimeline(std::chrono::steady_clock::time_point start) : m_start(start) {}

    void FolderMade(std::string_view) override { Note(0, true); }
    void FileWritten(std::string_view, uint64_t, uint64_t, uint64_t size, uint32_t) override { Note(size, false); }

    void Print() const
    {
        std::vector<Span> spans;
        for (const auto& entry : m_spans)
            spans.push_back(entry.second);
        std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.last < b.last; });
        for (const Span& span : spans)
            std::fprintf(stderr, "worker %.3f to %.3f s: %u folders, %u files, %.1f MB\n", span.first, span.last,
                         span.folders, span.files, double(span.bytes) / 1e6);
    }

private:
    struct Span {
        double first = -1, last = 0;
        unsigned folders = 0, files = 0;
        uint64_t bytes = 0;
    };

    void Note(uint64_t bytes, bool folder)
    {
        const double at = Seconds(m_start);
        std::lock_guard<std::mutex> lock(m_mutex);
        Span& span = m_spans[std::this_thread::get_id()];
        if (span.first < 0)
            span.first = at;
        span.last = at;
        (folder ? span.folders : span.files) += 1;
        span.bytes += bytes;
    }

    std::chrono::steady_clock::time_point m_start;
    std::mutex m_mutex;
    std::map<std::thread::id, Span> m_spans;
};

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 3 ? argv[3] : "parallel";
    if (argc < 3 || (mode != "parallel" && mode != "sequential")) {
        std::fprintf(stderr, "usage: install_path_bench SETUP.exe TARGET_FOLDER [parallel [THREADS] | sequential]\n");
        return 2;
    }
    std::string installer, target;
    if (!files::NativeToAnsiPath(argv[1], installer) || !files::NativeToAnsiPath(argv[2], target))
        return 2;
    target += "\\";
    std::freopen(
#ifdef _WIN32
        "NUL",
#else
        "/dev/null",
#endif
        "w", stdout); // the unpacker's diagnostic lines
    package::BufferUnpackerLines(); // NUL is a character device, as the installer may be given

    if (mode == "parallel") {
        const auto begin = std::chrono::steady_clock::now();
        std::unique_ptr<package::PackageFile> package = package::PackageFile::Open(installer.c_str());
        if (!package) {
            std::fprintf(stderr, "damaged installer\n");
            return 1;
        }
        package::ExtractOptions options;
        options.threads = argc > 4 ? unsigned(std::atoi(argv[4])) : 0;
        WorkerTimeline timeline(begin);
        const bool showTimeline = std::getenv("POS_BENCH_TIMELINE") != nullptr;
        if (showTimeline)
            options.listener = &timeline;
        package::NoProgress progress;
        const package::ExtractOutcome outcome = package::ExtractChunks(*package, target.c_str(), true, progress, options);
        const double seconds = Seconds(begin);
        if (outcome.code != package::kExtractOk) {
            std::fprintf(stderr, "chunk %d failed (%d) %s\n", outcome.failedChunk, outcome.code, outcome.failedPath.c_str());
            return 1;
        }
        const double megabytes = double(package->Locator().totalUnpacked) / 1e6;
        std::fprintf(stderr, "chunks %d, unpacked %.1f MB, %s chunks\n", package->ChunkCount(), megabytes,
                     package->ChunksAreIndependent() ? "independent" : "ordered");
        std::fprintf(stderr, "extract %6.2f s  %6.1f MB/s\n", seconds, megabytes / seconds);
        std::fprintf(stderr, "peak memory %.0f MB\n", PeakMegabytes());
        if (showTimeline)
            timeline.Print();
        return 0;
    }

    auto start = std::chrono::steady_clock::now();
    int32_t count = 0, total = 0, flags = 0;
    PayloadChunkList chunks = LoadPayloadChunksFrom(installer.c_str(), count, total, flags);
    if (!chunks) {
        std::fprintf(stderr, "damaged installer\n");
        return 1;
    }
    const double loadSeconds = Seconds(start);

    double decodeSeconds = 0, unpackSeconds = 0, slowest = 0, fastest = 1e9;
    std::vector<double> chunkSeconds;
    for (int32_t i = 0; i < count; ++i) {
        const PayloadChunk& chunk = *chunks[static_cast<size_t>(i)];
        start = std::chrono::steady_clock::now();
        std::unique_ptr<uint8_t[]> decoded = DecompressChunk(chunk.data.get(), chunk.size);
        const double d = Seconds(start);
        if (!decoded) {
            std::fprintf(stderr, "chunk %d cannot be decoded\n", i);
            return 1;
        }
        decodeSeconds += d;
        chunkSeconds.push_back(d);
        slowest = std::max(slowest, d);
        fastest = std::min(fastest, d);
        start = std::chrono::steady_clock::now();
        const int result = UnpackRecords(decoded.get(), size_t(ChunkUnpackedSize(chunk.data.get(), chunk.size)),
                                         target.c_str(), true);
        unpackSeconds += Seconds(start);
        if (result != kUnpackOk) {
            std::fprintf(stderr, "chunk %d cannot be unpacked\n", i);
            return 1;
        }
    }
    const double megabytes = double(total) / 1e6;
    std::fprintf(stderr, "chunks %d, unpacked %.1f MB\n", count, megabytes);
    std::fprintf(stderr, "load    %6.2f s\n", loadSeconds);
    std::fprintf(stderr, "decode  %6.2f s  %6.1f MB/s\n", decodeSeconds, megabytes / decodeSeconds);
    std::fprintf(stderr, "unpack  %6.2f s  %6.1f MB/s\n", unpackSeconds, megabytes / unpackSeconds);
    std::fprintf(stderr, "chunk decode times: fastest %.2f s, slowest %.2f s (ratio %.2f):", fastest, slowest,
                 slowest / fastest);
    for (double s : chunkSeconds)
        std::fprintf(stderr, " %.2f", s);
    std::fprintf(stderr, "\npeak memory %.0f MB\n", PeakMegabytes());
    return 0;
}
