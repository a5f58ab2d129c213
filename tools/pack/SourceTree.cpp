/*
 * Turns a product folder on disk into the flat, ordered list of entries that a package is built
 * from, refusing names that Windows could not hold. ScanSourceTree empties the list, adds the root
 * and hands over to TreeScanner, which calls itself for each folder and appends to the same
 * caller-owned vector. FoldCase and WindowsNameProblem judge single names for the scan.
 * SplitLargeFiles is a separate step on a finished list. The first problem ends the scan, and the
 * list then holds what was gathered up to it.
 */
#include "SourceTree.h"

#include "common/NativeFiles.h"
#include "common/TextEncoding.h"

#include "package/RecordName.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace pack {

namespace {

// Maps a capital to its small letter by a fixed distance per range and returns anything else
// unchanged: É (0xC9) becomes é (0xE9). The ranges are built in, so the result does not depend on
// the locale of the machine that packs.
uint32_t FoldCodePoint(uint32_t cp)
{
    if (cp >= 'A' && cp <= 'Z')
        return cp + 32;
    // 0xD7 is the multiplication sign, not a letter: adding 32 would give 0xF7, the division sign,
    // and two distinct names would be taken for one.
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)
        return cp + 32; // Latin-1 capitals
    if (cp >= 0x391 && cp <= 0x3A9)
        return cp + 32; // Greek capitals
    if (cp >= 0x410 && cp <= 0x42F)
        return cp + 32; // Cyrillic capitals
    // These sixteen lie 80 below their small letters, not 32: Ё is 0x401 and ё is 0x451.
    if (cp >= 0x400 && cp <= 0x40F)
        return cp + 80; // Cyrillic Ѐ to Џ
    if (cp >= 0xFF21 && cp <= 0xFF3A)
        return cp + 32; // full-width Latin capitals
    if (cp >= 0x2160 && cp <= 0x216F)
        return cp + 16; // Roman numerals: Windows folds Ⅰ and ⅰ together
    return cp;
}

// Keeps references to the caller's list, error text and options, so all three must outlive the
// scanner; `notes` may be null.
class TreeScanner {
public:
    TreeScanner(std::vector<SourceEntry>& entries, std::string& error, const ScanOptions& options,
                std::vector<std::string>* notes)
        : m_entries(entries), m_error(error), m_options(options), m_notes(notes)
    {
    }

    // `throughLink`: the folder was reached through a followed link, so what it holds may be
    // anywhere, the writer's own output included.
    bool Scan(const std::string& nativePath, const std::string& recordName, const std::string& shownName,
              bool throughLink)
    {
        std::vector<files::DirectoryEntry> children;
        if (!files::ListDirectory(nativePath, children)) {
            m_error = "cannot read the folder " + nativePath;
            return false;
        }
        // Sorting makes the same tree give the same entries in the same order, however the file
        // system lists it. std::string compares bytes as unsigned, so "B" comes before "a".
        std::sort(children.begin(), children.end(),
                  [](const files::DirectoryEntry& a, const files::DirectoryEntry& b) { return a.name < b.name; });

        // Folded name to the name as found, started anew for each folder because only names within
        // one folder can collide. With "README.TXT" and "Readme.txt" the second emplace fails and
        // `it` points at the first, so the message can show both spellings.
        std::map<std::string, std::string> folded;
        for (const files::DirectoryEntry& child : children) {
            const std::string shown = shownName + "/" + child.name;
            auto [it, inserted] = folded.emplace(FoldCase(child.name), child.name);
            if (!inserted) {
                m_error = "\"" + shownName + "/" + it->second + "\" and \"" + shown +
                          "\" differ only in letter case and would overwrite each other on Windows";
                return false;
            }
            // Asked before the link test further down, so that a link to a missing target is
            // reported as such even when links are not followed.
            if (!child.readable) {
                m_error = child.isLink ? "\"" + shown + "\" is a symbolic link that leads nowhere: its target does not "
                                         "exist, or the links loop (" + files::JoinNative(nativePath, child.name) + ")"
                                       : "cannot read " + files::JoinNative(nativePath, child.name);
                return false;
            }
            // Tested on the UTF-8 name, not the GBK one: the second byte of a GBK character can be
            // 0x5C or 0x7C, which would look like a backslash or a bar.
            if (const char* problem = WindowsNameProblem(child.name)) {
                m_error = "\"" + shown + "\" cannot be installed on Windows: " + problem;
                return false;
            }
            if (child.isLink && !m_options.followLinks) {
                m_error = "\"" + shown + "\" is a symbolic link; pass --follow-links to pack what it points at";
                return false;
            }
            if (child.isSpecial) {
                m_error = "\"" + shown + "\" is a FIFO, socket or device, not a file";
                return false;
            }
            // Record names are GBK and the length limit counts their bytes: below "/app", a name
            // of two Chinese characters makes 4 + 1 + 4 = 9 bytes, where UTF-8 would give 11.
            std::string gbkName;
            if (!text::Utf8ToGbk(child.name, gbkName)) {
                m_error = "the name \"" + shown + "\" cannot be written in GBK (code page 936)";
                return false;
            }
            // Checked before going deeper, so that a loop of links ends here too.
            if (recordName.size() + 1 + gbkName.size() > m_options.maxRecordNameBytes) {
                m_error = "the path \"" + shown + "\" is longer than an installer can write (" +
                          std::to_string(m_options.maxRecordNameBytes) + " bytes below the product folder";
                if (m_options.productFolderBytes)
                    m_error += ", whose path takes up to " + std::to_string(m_options.productFolderBytes) +
                               " with the folder the user chooses";
                m_error += ")";
                return false;
            }
            // Passed down to the whole subtree, because a plain file inside a linked folder is no
            // link itself but may still be the output.
            const bool linked = throughLink || child.isLink;
            const std::string childPath = files::JoinNative(nativePath, child.name);
            // Leaving here gives the file no entry, though its name has already taken part in the
            // collision check above.
            if (linked && !child.isDirectory && m_options.skipFile && m_options.skipFile(childPath)) {
                if (m_notes)
                    m_notes->push_back("left out \"" + shown + "\": it is the installer being written");
                continue;
            }
            SourceEntry entry;
            entry.recordName = recordName + "/" + gbkName;
            entry.nativePath = childPath;
            entry.isDirectory = child.isDirectory;
            entry.size = child.size;
            m_entries.push_back(entry);
            // Going down right after the push places a folder's contents directly behind it. The
            // names come from the local `entry`, not from the vector, because deeper calls grow
            // m_entries and a reference into it could dangle.
            if (entry.isDirectory && !Scan(entry.nativePath, entry.recordName, shown, linked))
                return false;
        }
        return true;
    }

private:
    std::vector<SourceEntry>& m_entries;
    std::string& m_error;
    const ScanOptions& m_options;
    std::vector<std::string>* m_notes;
};

} // namespace

std::string FoldCase(const std::string& utf8)
{
    std::string out;
    // The loop has no step of its own: DecodeUtf8 has to advance `pos` when it succeeds, and the
    // other branch moves on by one byte.
    for (size_t pos = 0; pos < utf8.size();) {
        uint32_t codePoint = 0;
        if (text::DecodeUtf8(utf8, pos, codePoint)) {
            text::AppendUtf8(out, FoldCodePoint(codePoint));
        } else {
            out += utf8[pos++]; // not UTF-8: kept as it is, so it never matches a letter it is not
        }
    }
    return out;
}

void SplitLargeFiles(std::vector<SourceEntry>& entries, uint64_t partBytes)
{
    // Zero turns splitting off, and must not reach the divisions below.
    if (partBytes == 0)
        return;
    std::vector<SourceEntry> split;
    split.reserve(entries.size());
    for (const SourceEntry& entry : entries) {
        // Parts pass through as they are: cutting one again would restart its partOffset at 0 and
        // lose its place in the whole file.
        if (entry.isDirectory || entry.isPart || entry.size <= partBytes) {
            split.push_back(entry);
            continue;
        }
        // Rounds the number of parts up, then shares the bytes out evenly instead of leaving a
        // tiny rest: 10 bytes with a limit of 9 give 2 parts of 5, not 9 and 1. With a limit of 4
        // they give 3 parts of 4, 4 and 2, the last one cut by the min below.
        const uint64_t parts = (entry.size + partBytes - 1) / partBytes;
        const uint64_t each = (entry.size + parts - 1) / parts;
        for (uint64_t offset = 0; offset < entry.size; offset += each) {
            SourceEntry part = entry;
            part.isPart = true;
            part.partOffset = offset;
            part.wholeSize = entry.size;
            part.size = std::min(each, entry.size - offset);
            split.push_back(part);
        }
    }
    entries = std::move(split);
}

const char* WindowsNameProblem(const std::string& name)
{
    if (name.empty())
        return "the name is empty";
    // Unsigned, because as signed chars the bytes of non-ASCII characters would be negative and
    // count as control characters.
    for (unsigned char c : name) {
        if (c < 0x20)
            return "it holds a control character";
        if (std::strchr("<>:\"/\\|?*", c) && c != 0)
            return "it holds one of < > : \" / \\ | ? *";
    }
    if (name.back() == '.' || name.back() == ' ')
        return "it ends in a dot or a blank, which Windows strips";
    if (package::IsDeviceName(name))
        return "it is a device name (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0 to COM9, LPT0 to LPT9, with any "
               "extension)";
    return nullptr;
}

bool ScanSourceTree(const std::string& root, std::vector<SourceEntry>& entries, std::string& error,
                    const ScanOptions& options, std::vector<std::string>* notes)
{
    entries.clear();
    if (!files::IsNativeDirectory(root)) {
        error = "the product folder " + root + " does not exist or is not a folder";
        return false;
    }
    // The root's record name stays empty and Scan starts from empty names, so children come out as
    // "/a" and theirs as "/a/b".
    SourceEntry top;
    top.nativePath = root;
    top.isDirectory = true;
    entries.push_back(top);
    TreeScanner scanner(entries, error, options, notes);
    return scanner.Scan(root, "", "", false);
}

} // namespace pack
