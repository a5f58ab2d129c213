/*
 * Writes, reads and compares small file trees for tests. CompareTrees checks that both roots are
 * folders, then Compare walks them in step, calling itself for folders found on both sides and
 * ReadFile for files, and adds its findings to one shared list.
 */
#include "TreeFiles.h"

#include "common/NativeFiles.h"

#include <algorithm>
#include <map>

namespace testutil {

bool WriteFile(const std::string& nativePath, const std::string& content)
{
    files::ScopedFile file = files::OpenNative(nativePath, "wb");
    return file && std::fwrite(content.data(), 1, content.size(), file.get()) == content.size();
}

bool ReadFile(const std::string& nativePath, std::string& content)
{
    // Cleared first, so a failed read leaves the content empty, not stale.
    content.clear();
    files::ScopedFile file = files::OpenNative(nativePath, "rb");
    std::vector<uint8_t> bytes;
    if (!file || !files::ReadAll(file.get(), bytes))
        return false;
    content.assign(bytes.begin(), bytes.end());
    return true;
}

bool MakeFolders(const std::string& nativeRoot, const std::string& relativePath)
{
    // Creates one level at a time and accepts those that already exist; the root itself is not
    // created. Empty parts are skipped: "a//b" makes "a" from 0 to 1, finds nothing between 2 and
    // 2, then makes "b" from 3 to 4.
    std::string path = nativeRoot;
    size_t start = 0;
    while (start < relativePath.size()) {
        size_t end = relativePath.find('/', start);
        if (end == std::string::npos)
            end = relativePath.size();
        if (end > start) {
            path = files::JoinNative(path, relativePath.substr(start, end - start));
            if (!files::IsNativeDirectory(path) && !files::CreateNativeDirectory(path))
                return false;
        }
        start = end + 1;
    }
    return true;
}

namespace {

void Compare(const std::string& left, const std::string& right, const std::string& relative,
             std::vector<std::string>& differences)
{
    std::vector<files::DirectoryEntry> leftEntries, rightEntries;
    files::ListDirectory(left, leftEntries);
    files::ListDirectory(right, rightEntries);
    // The map points into rightEntries, which must not change while it is in use. Matched names
    // are erased, so what remains at the end exists only on the right.
    std::map<std::string, const files::DirectoryEntry*> rightByName;
    for (const files::DirectoryEntry& entry : rightEntries)
        rightByName[entry.name] = &entry;
    // With the left side sorted and the map ordered by name, the report does not depend on the
    // order in which the system lists files.
    std::sort(leftEntries.begin(), leftEntries.end(),
              [](const files::DirectoryEntry& a, const files::DirectoryEntry& b) { return a.name < b.name; });
    for (const files::DirectoryEntry& entry : leftEntries) {
        const std::string name = relative + "/" + entry.name;
        auto match = rightByName.find(entry.name);
        if (match == rightByName.end()) {
            differences.push_back("only in left: " + name);
            // A folder missing on the other side gives a single line; its contents are not listed.
            continue;
        }
        const files::DirectoryEntry& other = *match->second;
        rightByName.erase(match);
        if (entry.isDirectory != other.isDirectory) {
            differences.push_back("kind differs: " + name);
        } else if (entry.isDirectory) {
            Compare(files::JoinNative(left, entry.name), files::JoinNative(right, entry.name), name, differences);
        } else {
            std::string a, b;
            // A file that cannot be read on either side counts as different.
            if (!ReadFile(files::JoinNative(left, entry.name), a) || !ReadFile(files::JoinNative(right, entry.name), b) ||
                a != b)
                differences.push_back("content differs: " + name);
        }
    }
    for (const auto& [name, entry] : rightByName)
        differences.push_back("only in right: " + relative + "/" + name);
}

} // namespace

std::vector<std::string> CompareTrees(const std::string& left, const std::string& right)
{
    std::vector<std::string> differences;
    if (!files::IsNativeDirectory(left) || !files::IsNativeDirectory(right)) {
        differences.push_back("missing folder");
        return differences;
    }
    Compare(left, right, "", differences);
    return differences;
}

std::string NoisyBytes(size_t count, uint32_t seed)
{
    std::string bytes(count, '\0');
    // The product wraps modulo 2^32. The added 1 gives seed 0 a non-zero state, as the shifts and
    // XORs below would keep a zero state at zero for good.
    uint32_t state = seed * 2654435761u + 1;
    for (char& c : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = static_cast<char>(state & 0x3F); // six bits of noise: compressible, but not much
    }
    return bytes;
}

} // namespace testutil
