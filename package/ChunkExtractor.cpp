#include "ChunkExtractor.h"

#include "common/Processors.h"
#include "package/RecordUnpacker.h"
#include "package/RecordWalker.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace package {

namespace {

// How often the calling thread passes the workers' progress on while it waits.
constexpr std::chrono::milliseconds kProgressInterval { 30 };

enum class ChunkResult { Pending, Ok, UnpackFailed, DecodeFailed, Cancelled };

// Progress units of all workers, passed on by the calling thread.
class SharedCounter final : public ProgressSink {
public:
    void Advance(int32_t units) override { m_units.fetch_add(units, std::memory_order_relaxed); }
    int64_t Total() const { return m_units.load(std::memory_order_relaxed); }

private:
    std::atomic<int64_t> m_units { 0 };
};

class Extraction {
public:
    Extraction(const PackageFile& package, const char* productFolder, bool mainPoint, const ExtractOptions& options)
        : m_package(package), m_productFolder(productFolder), m_mainPoint(mainPoint), m_options(options),
          m_independent(package.ChunksAreIndependent()),
          m_results(static_cast<size_t>(package.ChunkCount()), ChunkResult::Pending),
          m_failures(static_cast<size_t>(package.ChunkCount()))
    {
        // Independent chunks start with the largest stored one (decoding time goes with the
        // compressed bytes), so that no long chunk starts last and holds up the end. Chunks that
        // must be unpacked in order are also decoded in order.
        for (int32_t i = 0; i < package.ChunkCount(); ++i)
            m_order.push_back(i);
        if (m_independent) {
            std::stable_sort(m_order.begin(), m_order.end(),
                             [&](int32_t a, int32_t b) { return package.ChunkSize(a) > package.ChunkSize(b); });
        }
    }

    ExtractOutcome Run(ProgressSink& progress)
    {
        const int32_t count = m_package.ChunkCount();
        unsigned threads = m_options.threads ? m_options.threads : cpu::UsableProcessors();
        threads = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(std::max(count, 1))));
        std::vector<std::thread> workers;
        for (unsigned i = 0; i < threads; ++i)
            workers.emplace_back([this] { Work(); });

        int64_t reported = 0;
        auto forward = [&] {
            // Reports are 32-bit: a long wait on a fast machine could gather more than one holds.
            const int64_t now = m_units.Total();
            while (now > reported) {
                const int64_t step = std::min<int64_t>(now - reported, INT32_MAX);
                progress.Advance(static_cast<int32_t>(step));
                reported += step;
            }
        };
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (m_finishedWorkers < threads) {
                m_changed.wait_for(lock, kProgressInterval);
                lock.unlock();
                forward();
                lock.lock();
            }
        }
        for (std::thread& worker : workers)
            worker.join();
        forward();

        ExtractOutcome outcome;
        // A stop that came after the last chunk had finished stopped nothing.
        if (Stopped() && std::any_of(m_results.begin(), m_results.end(), [](ChunkResult r) { return r != ChunkResult::Ok; })) {
            outcome.code = kExtractStopped;
            return outcome;
        }
        for (size_t i = 0; i < m_results.size(); ++i) {
            const ChunkResult result = m_results[i];
            if (result == ChunkResult::UnpackFailed || result == ChunkResult::DecodeFailed) {
                outcome.code = result == ChunkResult::DecodeFailed ? kExtractDecodeFailed : kExtractUnpackFailed;
                outcome.failedChunk = static_cast<int32_t>(i);
                const UnpackFailure& failure = m_failures[i];
                outcome.failedPath = failure.path;
                outcome.failedCause = failure.error.cause;
                outcome.failedError = failure.error.code;
                outcome.failedReason = failure.Reason();
                break;
            }
        }
        return outcome;
    }

private:
    // A chunk's stored bytes fed into the record walker as they are decoded. Once the records
    // fail, the rest of the chunk is still decoded (and not looked at), so that a chunk which is
    // also damaged further on gives the decode result, as when it is decoded before it is unpacked.
    class StreamToWalker final : public ChunkOutput {
    public:
        StreamToWalker(RecordWalker& walker, const Extraction& owner, int32_t index)
            : m_walker(walker), m_owner(owner), m_index(index)
        {
        }
        bool Write(const uint8_t* data, size_t count) override
        {
            if (m_owner.Cancelled(m_index))
                return false;
            if (m_walkerStopped)
                return true;
            // Bytes after the end of the records are decoded (and counted) but not looked at.
            const WalkState state = m_walker.Feed(data, count);
            m_walkerStopped = state != WalkState::Running && state != WalkState::Ended;
            return true;
        }

    private:
        RecordWalker& m_walker;
        const Extraction& m_owner;
        int32_t m_index;
        bool m_walkerStopped = false;
    };

    bool Stopped() const { return m_options.stop && m_options.stop->load(std::memory_order_relaxed); }
    bool Cancelled(int32_t index) const { return Stopped() || index > m_firstFailed.load(std::memory_order_relaxed); }

    void Work()
    {
        for (;;) {
            int32_t index = 0;
            int32_t place = 0;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_nextClaim >= m_package.ChunkCount())
                    break;
                place = m_nextClaim++;
                index = m_order[static_cast<size_t>(place)];
            }
            RunChunk(index, place);
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_finishedWorkers;
        m_changed.notify_all();
    }

    struct Admission {
        bool admitted = false;
        bool stream = false; // its files are written while it decodes
        uint64_t cost = 0;   // the memory it holds until it finishes
    };

    // What a chunk holds while it runs: its read buffer and what its kind needs to stream its
    // files out (independent chunks, and a chunk of another package whose turn has come), else
    // its whole output.
    uint64_t Cost(int32_t index, const ChunkHeader* header) const
    {
        if (!header)
            return 0;
        const size_t reading = PackageFile::ChunkReader::BufferSize(static_cast<size_t>(m_package.ChunkSize(index)));
        return (StreamsNow(index) ? header->StreamingMemory() : header->WholeMemory()) + reading;
    }
    bool StreamsNow(int32_t index) const { return m_independent || m_turn == index; }

    // Waits until the chunk may take its memory: chunks are let in in chunk order, each when the
    // memory in flight leaves room for it or nothing else is in flight. A chunk that has to wait
    // for all before it to finish is by then at its turn, and streams.
    Admission Admit(int32_t index, int32_t place, const ChunkHeader* header)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // A cancelled chunk still waits for its place, so that the places after it come in turn.
        m_changed.wait(lock, [&] {
            return m_nextAdmit == place &&
                   (Cancelled(index) || m_inFlight == 0 || m_inFlight + Cost(index, header) <= m_options.memoryBudget);
        });
        ++m_nextAdmit;
        m_changed.notify_all();
        if (Cancelled(index))
            return {};
        Admission admission { true, StreamsNow(index), Cost(index, header) };
        m_inFlight += admission.cost;
        m_changed.notify_all();
        return admission;
    }

    void Finish(int32_t index, uint64_t cost, ChunkResult result, const UnpackFailure& failure)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_inFlight -= cost;
        if (result == ChunkResult::Cancelled && !Cancelled(index))
            result = ChunkResult::UnpackFailed; // stopped by its own unpacking, not by another chunk
        m_results[static_cast<size_t>(index)] = result;
        if (result == ChunkResult::UnpackFailed || result == ChunkResult::DecodeFailed) {
            m_failures[static_cast<size_t>(index)] = failure;
            int32_t first = m_firstFailed.load();
            while (index < first && !m_firstFailed.compare_exchange_weak(first, index)) {
            }
        }
        if (m_turn == index)
            ++m_turn;
        m_changed.notify_all();
    }

    // `place` is the chunk's position in the order chunks are let in.
    void RunChunk(int32_t index, int32_t place)
    {
        std::unique_ptr<PackageFile::ChunkReader> reader = m_package.OpenChunk(index);
        const ChunkHeader header = reader ? reader->Header() : ChunkHeader {};
        const Admission admission = Admit(index, place, reader ? &header : nullptr);
        if (!admission.admitted) {
            Finish(index, admission.cost, ChunkResult::Cancelled, {});
            return;
        }
        if (!reader) {
            Finish(index, admission.cost, ChunkResult::DecodeFailed, {});
            return;
        }
        UnpackFailure failure;
        const ChunkResult result = admission.stream ? StreamChunk(index, *reader, failure)
                                                    : DecodeThenUnpackInTurn(index, *reader, failure);
        // A chunk that does not decode has no unpacking failure to tell, whatever the walk saw.
        Finish(index, admission.cost, result, result == ChunkResult::DecodeFailed ? UnpackFailure {} : failure);
    }

    // Decodes the chunk and writes its files as their bytes appear.
    ChunkResult StreamChunk(int32_t index, PackageFile::ChunkReader& reader, UnpackFailure& failure)
    {
        RecordUnpacker unpacker(m_units, m_mainPoint, m_options.listener);
        if (!unpacker.Prepare(m_productFolder)) {
            failure = unpacker.Failure();
            return ChunkResult::UnpackFailed;
        }
        RecordWalker walker(reader.Header().unpackedSize, unpacker);
        StreamToWalker output(walker, *this, index);
        const DecodeResult decoded = DecodeChunk(reader.Header(), reader, nullptr, &output, m_units);
        if (decoded == DecodeResult::Damaged) {
            unpacker.Conclude(WalkState::Stopped, -1);
            return ChunkResult::DecodeFailed;
        }
        if (decoded == DecodeResult::Stopped && Cancelled(index)) {
            unpacker.Conclude(WalkState::Stopped, -1);
            return ChunkResult::Cancelled;
        }
        const int unpacked = unpacker.Conclude(walker.Finish(), walker.StrayType());
        failure = unpacker.Failure();
        return unpacked == kUnpackOk ? ChunkResult::Ok : ChunkResult::UnpackFailed;
    }

    // Decodes the chunk into a buffer of its own, then waits until every chunk before it is
    // unpacked and unpacks it.
    ChunkResult DecodeThenUnpackInTurn(int32_t index, PackageFile::ChunkReader& reader, UnpackFailure& failure)
    {
        const size_t size = reader.Header().unpackedSize;
        std::unique_ptr<uint8_t[]> decoded(new (std::nothrow) uint8_t[size]);
        if (!decoded || DecodeChunk(reader.Header(), reader, decoded.get(), nullptr, m_units) != DecodeResult::Ok)
            return ChunkResult::DecodeFailed;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [&] { return m_turn == index || Cancelled(index); });
            if (Cancelled(index))
                return ChunkResult::Cancelled;
        }
        const int unpacked = UnpackStream(decoded.get(), size, m_productFolder, m_mainPoint, m_units, &failure, m_options.listener);
        return unpacked == kUnpackOk ? ChunkResult::Ok : ChunkResult::UnpackFailed;
    }

    const PackageFile& m_package;
    const char* m_productFolder;
    const bool m_mainPoint;
    const ExtractOptions m_options;
    const bool m_independent;
    SharedCounter m_units;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int32_t> m_order; // the order chunks are claimed and let in
    int32_t m_nextClaim = 0;      // a place in m_order
    int32_t m_nextAdmit = 0;      // a place in m_order
    int32_t m_turn = 0; // the chunk whose turn it is to unpack (packages in chunk order)
    uint64_t m_inFlight = 0;
    unsigned m_finishedWorkers = 0;
    std::atomic<int32_t> m_firstFailed { INT32_MAX };
    std::vector<ChunkResult> m_results;
    std::vector<UnpackFailure> m_failures;
};

} // namespace

ExtractOutcome ExtractChunks(const PackageFile& package, const char* productFolder, bool mainPoint,
                             ProgressSink& progress, const ExtractOptions& options)
{
    Extraction extraction(package, productFolder, mainPoint, options);
    return extraction.Run(progress);
}

} // namespace package
