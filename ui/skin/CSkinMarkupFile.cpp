// Reading a skin file from the resource folder or from an entry of the resource ZIP.

#include "CSkinMarkup.h"

#include "common/FileSystem.h"
#include "ui/skin/ZipReader.h"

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

// Reads at most one byte more than the limit, so that a larger file is recognised without being
// read whole. Null on success, else the failure's message.
const char* ReadFolderFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    files::ScopedFile file = files::OpenAnsi(path.c_str(), "rb");
    if (!file)
        return kErrorOpeningFile;
    bytes.resize(CSkinMarkup::kMaxFileSize + 1);
    const size_t read = std::fread(bytes.data(), 1, bytes.size(), file.get());
    if (std::ferror(file.get()))
        return kErrorReadingFile;
    bytes.resize(read);
    if (read == 0)
        return kErrorFileEmpty;
    if (read > CSkinMarkup::kMaxFileSize)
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
    const std::string folder = source.resourceFolder ? source.resourceFolder : "";
    const char* zipName = source.zipName ? source.zipName : "";
    std::vector<uint8_t> bytes;
    const char* failure = nullptr;
    if (*zipName == '\0') {
        failure = ReadFolderFile(folder + name, bytes);
    } else if (source.zipCached) {
        failure = source.openZip ? ReadZipEntry(*source.openZip, name, bytes) : kErrorOpeningZip;
    } else {
        const std::unique_ptr<ZipReader> zip = ZipReader::OpenFile((folder + zipName).c_str());
        failure = zip ? ReadZipEntry(*zip, name, bytes) : kErrorOpeningZip;
    }
    if (failure) {
        SetLoadError(failure);
        return false;
    }
    return LoadFromBuffer(bytes.data(), bytes.size(), encoding);
}

} // namespace SkinUI
