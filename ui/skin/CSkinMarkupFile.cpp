// Reading a skin file from the resource folder or from an entry of the resource ZIP.

#include "CSkinMarkup.h"

#include "common/FileSystem.h"
#include "ui/skin/ZipReader.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace SkinUI {

namespace {

constexpr const char* kErrorOpeningFile = "Error opening file";
constexpr const char* kErrorFileEmpty = "File is empty";
constexpr const char* kErrorFileTooLarge = "File too large";
constexpr const char* kErrorReadingFile = "Could not read file";
constexpr const char* kErrorOpeningZip = "Error opening zip file";
constexpr const char* kErrorZipEntryMissing = "Could not find ziped file";
constexpr const char* kErrorUnzipping = "Could not unzip file";

// Reads in blocks and stops one byte past the limit, so that a larger file is recognised without
// being read whole. Null on success, else the failure's message.
const char* ReadFolderFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    constexpr size_t kBlockSize = 64 * 1024;
    files::ScopedFile file = files::OpenAnsi(path.c_str(), "rb");
    if (!file)
        return kErrorOpeningFile;
    size_t used = 0;
    while (used <= CSkinMarkup::kMaxFileSize) {
        // Capping the block at the limit plus one lets a file of exactly 4 MiB pass. After 64 full
        // blocks `used` is 4194304, so one more pass asks for a single byte: if none arrives the
        // size is accepted, and if one does, `used` becomes 4194305 and the file is too large.
        const size_t wanted = std::min(kBlockSize, CSkinMarkup::kMaxFileSize + 1 - used);
        bytes.resize(used + wanted);
        const size_t read = std::fread(bytes.data() + used, 1, wanted, file.get());
        used += read;
        // A short read means either the end of the file or an error; ferror below tells them
        // apart.
        if (read < wanted)
            break;
    }
    bytes.resize(used);
    // Tested before the size, so a read that fails on its first block is not reported as an empty
    // file.
    if (std::ferror(file.get()))
        return kErrorReadingFile;
    if (used == 0)
        return kErrorFileEmpty;
    if (used > CSkinMarkup::kMaxFileSize)
        return kErrorFileTooLarge;
    return nullptr;
}

const char* ReadZipEntry(const ZipReader& zip, const char* name, std::vector<uint8_t>& bytes)
{
    const int index = zip.FindEntry(name);
    if (index < 0)
        return kErrorZipEntryMissing;
    const uint32_t size = zip.GetEntrySize(index);
    if (size == 0)
        return kErrorFileEmpty;
    // The size the archive states is checked before the buffer is allocated, so an oversized entry
    // costs no memory.
    if (size > CSkinMarkup::kMaxFileSize)
        return kErrorFileTooLarge;
    bytes.resize(size);
    if (!zip.Extract(index, bytes.data(), bytes.size()))
        return kErrorUnzipping;
    return nullptr;
}

} // namespace

bool CSkinMarkup::LoadFromFile(const char* name, SkinTextEncoding encoding, const SkinFileSource& source)
{
    Clear();
    // A null folder or ZIP name counts as empty, because building a std::string from a null
    // pointer is undefined.
    const std::string folder = source.resourceFolder ? source.resourceFolder : "";
    const char* zipName = source.zipName ? source.zipName : "";
    std::vector<uint8_t> bytes;
    const char* failure = nullptr;
    if (*zipName == '\0') {
        failure = ReadFolderFile(folder + name, bytes);
    } else if (source.zipCached) {
        // A cached ZIP without an open reader is a failure; there is no fallback to the folder.
        failure = source.openZip ? ReadZipEntry(*source.openZip, name, bytes) : kErrorOpeningZip;
    } else {
        // This reader lives until the end of the block; the entry's bytes are already in `bytes`
        // by then.
        const std::unique_ptr<ZipReader> zip = ZipReader::OpenFile((folder + zipName).c_str());
        failure = zip ? ReadZipEntry(*zip, name, bytes) : kErrorOpeningZip;
    }
    if (failure) {
        SetLoadError(failure);
        return false;
    }
    // Decoding and parsing errors are recorded by LoadFromBuffer, so its result is passed on as it
    // is.
    return LoadFromBuffer(bytes.data(), bytes.size(), encoding);
}

} // namespace SkinUI
