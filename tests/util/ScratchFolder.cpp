/*
 * Gives each test object its own folder, named from the process id and a counter shared by the
 * whole process, and deletes the tree again in the destructor through RemoveTree.
 */
#include "ScratchFolder.h"

#include "common/FileSystem.h"
#include "common/NativeFiles.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace testutil {

namespace {

std::string TempRoot()
{
#ifdef _WIN32
    wchar_t buffer[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, buffer);
    // Three bytes for each UTF-16 unit are enough: a single unit needs at most three in UTF-8, a
    // surrogate pair four for its two.
    char utf8[MAX_PATH * 3] = {};
    ::WideCharToMultiByte(CP_UTF8, 0, buffer, -1, utf8, sizeof utf8, nullptr, nullptr);
    return utf8[0] ? std::string(utf8) : std::string("C:\\");
#else
    const char* tmp = std::getenv("TMPDIR");
    return (tmp && *tmp) ? std::string(tmp) : std::string("/tmp");
#endif
}

} // namespace

ScratchFolder::ScratchFolder()
{
    static std::atomic<int> counter { 0 };
#ifdef _WIN32
    const unsigned long pid = ::GetCurrentProcessId();
#else
    const unsigned long pid = static_cast<unsigned long>(::getpid());
#endif
    // Each attempt takes a new number, so a name that is already taken is passed over. After 1000
    // failures m_native stays empty.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string candidate = files::JoinNative(
            TempRoot(), "pos-test-" + std::to_string(pid) + "-" + std::to_string(counter++));
        if (files::CreateNativeDirectory(candidate)) {
            m_native = candidate;
            break;
        }
    }
    files::NativeToAnsiPath(m_native, m_ansi);
    if (!m_ansi.empty() && m_ansi.back() != '\\')
        m_ansi += '\\';
}

ScratchFolder::~ScratchFolder()
{
    // Empty means no folder was created, so there is nothing to remove.
    if (!m_native.empty())
        RemoveTree(m_native);
}

std::string ScratchFolder::NativeChild(const std::string& utf8Name) const { return files::JoinNative(m_native, utf8Name); }

bool RemoveTree(const std::string& nativePath)
{
    std::vector<files::DirectoryEntry> entries;
    // What cannot be listed is tried as a plain file.
    if (!files::ListDirectory(nativePath, entries))
        return files::RemoveNativeFile(nativePath);
    bool ok = true;
    for (const files::DirectoryEntry& entry : entries) {
        const std::string child = files::JoinNative(nativePath, entry.name);
        // The removal stands left of &&, so it still runs after an earlier entry has failed.
        ok = (entry.isDirectory ? RemoveTree(child) : files::RemoveNativeFile(child)) && ok;
    }
    return files::RemoveNativeDirectory(nativePath) && ok;
}

} // namespace testutil
