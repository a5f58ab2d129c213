/*
 * Finds files with equal content and folds the later ones into the first. FindTwinFiles narrows
 * the entries to those sharing a size, hashes these on several threads and records for each twin
 * the index of its first copy. FoldTwinFiles then needs that result with the very same, unchanged
 * `entries`, since the indexes are positions in it.
 */
#include "TwinFiles.h"

#include "tools/pack/Sha256.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>
#include <utility>

namespace pack {

bool FindTwinFiles(const std::vector<SourceEntry>& entries, unsigned threads, std::vector<size_t>& twinOf,
                   std::string& unreadable)
{
    twinOf.assign(entries.size(), kNoTwin);
    std::map<uint64_t, std::vector<size_t>> bySize;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].isDirectory && !entries[i].isPart && entries[i].size > 0)
            bySize[entries[i].size].push_back(i);
    }
    // In tree order, so that the first of a digest is its earliest copy.
    std::vector<size_t> candidates;
    for (const auto& [size, indexes] : bySize) {
        if (indexes.size() > 1)
            candidates.insert(candidates.end(), indexes.begin(), indexes.end());
    }
    std::sort(candidates.begin(), candidates.end());
    std::vector<std::string> digests(candidates.size());
    std::atomic<size_t> next { 0 };
    std::atomic<size_t> failed { candidates.size() }; // the first candidate found unreadable
    auto hash = [&] {
        // Each thread takes the next free index and writes only that slot of `digests`, so the
        // slots need no lock. Once a failure is recorded, no thread starts another file.
        for (size_t c = next++; c < candidates.size() && failed.load() == candidates.size(); c = next++) {
            digests[c] = Sha256OfFile(entries[candidates[c]].nativePath);
            // compare_exchange_strong needs a variable it can overwrite; the exchange succeeds
            // only for the first failure, and later ones leave it alone.
            size_t none = candidates.size();
            if (digests[c].empty())
                failed.compare_exchange_strong(none, c);
        }
    };
    std::vector<std::thread> workers;
    // Starts at 1 because the calling thread hashes too; 0 threads therefore works like 1.
    for (unsigned i = 1; i < std::max(1u, threads); ++i)
        workers.emplace_back(hash);
    hash();
    for (std::thread& worker : workers)
        worker.join();
    if (failed.load() != candidates.size()) {
        unreadable = entries[candidates[failed.load()]].nativePath;
        return false;
    }
    std::map<std::pair<uint64_t, std::string>, size_t> first;
    for (size_t c = 0; c < candidates.size(); ++c) {
        const size_t i = candidates[c];
        // Candidates run in rising order, so `place` holds the earliest index, which itself has no
        // twin. Chains cannot arise.
        const auto [place, added] = first.emplace(std::make_pair(entries[i].size, digests[c]), i);
        if (!added)
            twinOf[i] = place->second;
    }
    return true;
}

void FoldTwinFiles(std::vector<SourceEntry>& entries, const std::vector<size_t>& twinOf)
{
    // Entries are only marked here and moved in the second loop, because moving them now would
    // make the indexes in `twinOf` point at the wrong files.
    std::vector<bool> folded(entries.size(), false);
    for (size_t i = 0; i < entries.size(); ++i) {
        SourceEntry& first = entries[twinOf[i] == kNoTwin ? i : twinOf[i]];
        if (twinOf[i] == kNoTwin || first.copyNames.size() >= kMaxCopiesPerRecord)
            continue;
        first.copyNames.push_back(entries[i].recordName);
        first.copyPaths.push_back(entries[i].nativePath);
        folded[i] = true;
    }
    size_t kept = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (folded[i])
            continue;
        if (kept != i) // a string moved onto itself is left empty
            entries[kept] = std::move(entries[i]);
        ++kept;
    }
    entries.resize(kept);
}

} // namespace pack
