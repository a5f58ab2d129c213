#pragma once

#include "install/InstallRecord.h"
#include "package/WriteListener.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Gathers the folders and files the unpacker writes into the lists of an install record. Parts of
// a file cut across chunks arrive from different threads in any order; their sums are joined once
// every part is there. The unpacker reaches it through RecordListener.
class RecordCollector {
public:
    void FolderMade(std::string_view name);
    void FileWritten(std::string_view name, uint64_t wholeSize, uint64_t offset, uint64_t size, uint32_t crc);

    // Fills the record's folders (parents first) and files (in name order). False when a file's
    // parts do not cover it exactly, which a finished extraction never leaves.
    bool Fill(InstallRecord& record) const;

private:
    struct Part {
        uint64_t offset;
        uint64_t size;
        uint32_t crc;
    };
    struct File {
        uint64_t wholeSize = 0;
        std::vector<Part> parts;
    };

    mutable std::mutex m_mutex;
    std::set<std::string> m_folders;
    std::map<std::string, File> m_files;
};

// What the unpacker tells, passed on to a collector.
class RecordListener final : public package::WriteListener {
public:
    explicit RecordListener(RecordCollector& collector) : m_collector(collector) {}
    void FolderMade(std::string_view name) override { m_collector.FolderMade(name); }
    void FileWritten(std::string_view name, uint64_t wholeSize, uint64_t offset, uint64_t size, uint32_t crc) override
    {
        m_collector.FileWritten(name, wholeSize, offset, size, crc);
    }

private:
    RecordCollector& m_collector;
};

// A record name ("/jars/a.jar") as a record path ("jars\a.jar").
std::string RecordPath(std::string_view name);
