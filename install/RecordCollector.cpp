#include "RecordCollector.h"

#include <zlib.h>

#include <algorithm>

std::string RecordPath(std::string_view name)
{
    std::string path(name);
    // "/" is never the trail byte of a GBK character (those start at 0x40), so every one is a
    // separator.
    std::replace(path.begin(), path.end(), '/', '\\');
    const size_t first = path.find_first_not_of('\\');
    return first == std::string::npos ? std::string() : path.substr(first);
}

void RecordCollector::FolderMade(std::string_view name)
{
    std::string path = RecordPath(name);
    if (path.empty())
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_folders.insert(std::move(path));
}

void RecordCollector::FileWritten(std::string_view name, uint64_t wholeSize, uint64_t offset, uint64_t size,
                                  uint32_t crc)
{
    std::string path = RecordPath(name);
    std::lock_guard<std::mutex> lock(m_mutex);
    File& file = m_files[path];
    file.wholeSize = wholeSize;
    file.parts.push_back({ offset, size, crc });
}

bool RecordCollector::Fill(InstallRecord& record) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::set<std::string> folders = m_folders;
    bool whole = true;
    for (const auto& [path, file] : m_files) {
        // Every folder a file lies in is one the installation made.
        for (size_t slash = path.find('\\'); slash != std::string::npos; slash = path.find('\\', slash + 1))
            folders.insert(path.substr(0, slash));
        std::vector<Part> parts = file.parts;
        std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.offset < b.offset; });
        uLong crc = ::crc32(0L, Z_NULL, 0);
        uint64_t covered = 0;
        for (const Part& part : parts) {
            whole = whole && part.offset == covered;
            crc = ::crc32_combine(crc, part.crc, static_cast<z_off_t>(part.size));
            covered += part.size;
        }
        whole = whole && covered == file.wholeSize;
        record.files.push_back({ path, file.wholeSize, static_cast<uint32_t>(crc) });
    }
    // A set of texts in byte order lists a folder before the folders below it.
    record.folders.assign(folders.begin(), folders.end());
    return whole;
}
