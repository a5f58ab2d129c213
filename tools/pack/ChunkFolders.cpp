#include "ChunkFolders.h"

#include "tools/pack/ChunkPlanner.h"
#include "tools/pack/RecordStreamBuilder.h"

namespace pack {

ChunkFolders::ChunkFolders(const std::vector<SourceEntry>& entries, size_t first, size_t end)
{
    if (first < end)
        m_opening = AncestorFolders(entries[first].recordName);
    m_made.insert("");
    m_made.insert(m_opening.begin(), m_opening.end());
}

std::vector<std::string> ChunkFolders::Before(const SourceEntry& entry)
{
    std::vector<std::string> needed;
    if (entry.isDirectory) {
        m_made.insert(entry.recordName);
        return needed;
    }
    // A plain file's folders are in the chunk already (the planner keeps each file after its
    // folders); only a copy may live in a folder the chunk has not reached, or will never reach.
    for (const std::string& copy : entry.copyNames) {
        for (std::string& folder : AncestorFolders(copy)) {
            if (m_made.insert(folder).second)
                needed.push_back(std::move(folder));
        }
    }
    return needed;
}

uint64_t ChunkFolders::AddedBytes(const std::vector<SourceEntry>& entries, size_t first, size_t end)
{
    ChunkFolders folders(entries, first, end);
    uint64_t bytes = 0;
    for (const std::string& folder : folders.Opening())
        bytes += RecordStreamBuilder::DirectoryRecordSize(folder.size());
    for (size_t i = first; i < end; ++i) {
        for (const std::string& folder : folders.Before(entries[i]))
            bytes += RecordStreamBuilder::DirectoryRecordSize(folder.size());
    }
    return bytes;
}

} // namespace pack
