#pragma once

#include "tools/pack/SourceTree.h"

#include <set>
#include <string>
#include <vector>

namespace pack {

// The folders a chunk's record stream has made so far, followed entry by entry as the stream is
// written, so that a copies record can be preceded by the folders its copies need. Both the
// planner (for the stream's size) and the writer (for its records) go through it, so they agree.
class ChunkFolders {
public:
    // A chunk of the entries [first, end) opens with the product folder and the folders above its
    // first entry (Opening), so that it can be unpacked on its own.
    ChunkFolders(const std::vector<SourceEntry>& entries, size_t first, size_t end);
    const std::vector<std::string>& Opening() const { return m_opening; }

    // The folder records `entry` needs before its own record, outermost first, from now on made;
    // then the entry itself, if it is a folder, counts as made.
    std::vector<std::string> Before(const SourceEntry& entry);

    // Bytes of the folder records the chunk [first, end) adds to its entries' own: the opening
    // ones and those Before gives.
    static uint64_t AddedBytes(const std::vector<SourceEntry>& entries, size_t first, size_t end);

private:
    std::vector<std::string> m_opening;
    std::set<std::string> m_made;
};

} // namespace pack
