/*
 * Reads the header fields of a Windows executable held in memory and rebuilds the file around a
 * new resource section. Parse comes first: it checks the headers and stores offsets, alignments
 * and the section list, and the other methods take these on trust. The file bytes themselves are
 * not kept, so each later call must be given the same bytes Parse saw. ReadResources turns the
 * resource directory into a table, and WriteResources lays a table out again, shifts what follows
 * it and patches the headers in a separate output buffer.
 */
#include "PeImage.h"

#include "common/ByteOrder.h"
#include "package/SigningFields.h"

#include <algorithm>
#include <cstring>

namespace pack {

namespace {

constexpr size_t kNewHeaderPointer = 0x3C;
constexpr size_t kFileHeaderSize = 20;
constexpr size_t kSectionHeaderSize = 40;
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr size_t kMostSections = 96; // what the Windows loader accepts
// Offsets inside the optional header, the same for 32 and 64 bits.
constexpr size_t kInitializedDataSize = 8;
constexpr size_t kSectionAlignment = 32;
constexpr size_t kFileAlignment = 36;
constexpr size_t kImageSize = 56;
constexpr size_t kHeadersSize = 60;
constexpr size_t kCheckSum = 64;
// Data directory indices.
constexpr size_t kResourceDirectory = 2;
constexpr size_t kBaseRelocationDirectory = 5;
constexpr uint32_t kInitializedData = 0x00000040;
constexpr uint32_t kMemoryRead = 0x40000000;
// At most eight characters, because the name is copied into the eight-byte name field of a
// section-table entry.
constexpr char kResourceSectionName[] = ".rsrc";

// These four helpers check no bounds: the caller must already know that the two or four bytes at
// the offset are inside the file.
uint16_t Read16(const std::vector<uint8_t>& file, size_t at) { return bytes::ReadLE16(&file[at]); }
uint32_t Read32(const std::vector<uint8_t>& file, size_t at) { return bytes::ReadLE32(&file[at]); }
void Write32(std::vector<uint8_t>& file, size_t at, uint32_t value) { bytes::WriteLE32(&file[at], value); }
void Write16(std::vector<uint8_t>& file, size_t at, uint16_t value)
{
    file[at] = uint8_t(value);
    file[at + 1] = uint8_t(value >> 8);
}

// Clearing the lowest set bit leaves zero only for a power of two: 0x200 & 0x1FF is 0, but 0x300 &
// 0x2FF is 0x200. Zero is refused separately, since Align divides by these values.
bool PowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }
// Rounds up to a multiple of `to`, which must not be zero: 0x1234 with 0x200 gives 0x1400, and
// 0x1400 stays as it is. The 64-bit result can pass 4 GiB without wrapping, so callers can test
// for that afterwards.
uint64_t Align(uint64_t value, uint32_t to) { return (value + to - 1) / to * to; }

} // namespace

// Works from the front of the file to the back, and each check makes the next read or subtraction
// valid, so the order matters. The object is reset first, so it can be reused, but after Damaged
// it holds only the fields read up to the fault.
PeImage::Kind PeImage::Parse(const std::vector<uint8_t>& file, std::string& error)
{
    *this = PeImage {};
    // 0x40 bytes are the least that hold the four-byte header pointer at 0x3C.
    if (file.size() < 0x40 || file[0] != 'M' || file[1] != 'Z')
        return Kind::NotAProgram;
    const size_t pe = Read32(file, kNewHeaderPointer);
    // The offset comes from the file, so it is compared with the size before the subtraction,
    // which would otherwise wrap to a huge number.
    if (pe > file.size() || file.size() - pe < 4 || std::memcmp(&file[pe], "PE\0\0", 4) != 0)
        return Kind::NotAProgram;
    const auto damaged = [&](const std::string& fault) {
        error = fault;
        return Kind::Damaged;
    };
    m_fileHeader = pe + 4;
    if (file.size() - m_fileHeader < kFileHeaderSize)
        return damaged("its file header is cut short");
    const size_t sectionCount = Read16(file, m_fileHeader + 2);
    const size_t optionalSize = Read16(file, m_fileHeader + 16);
    m_optional = m_fileHeader + kFileHeaderSize;
    // The first two bytes of the optional header are its magic, so a shorter one cannot even be
    // told apart as 32 or 64 bits.
    if (file.size() - m_optional < optionalSize || optionalSize < 2)
        return damaged("its optional header is cut short");
    const uint16_t magic = Read16(file, m_optional);
    if (magic != kPe32Magic && magic != kPe32PlusMagic)
        return damaged("its optional header is of an unknown kind");
    // The 64-bit header has wider fields before the directory count, which moves the count from 92
    // to 108 and the directory itself from 96 to 112.
    const size_t countField = magic == kPe32PlusMagic ? 108 : 92;
    m_directories = countField + 4;
    if (optionalSize < m_directories)
        return damaged("its optional header is too short for a data directory");
    // The declared count is capped by what the optional header has room for. A 32-bit header of
    // 224 bytes holds (224 - 96) / 8 = 16 entries, whatever larger count it claims.
    m_directoryEntries.resize(std::min<size_t>(Read32(file, m_optional + countField), (optionalSize - m_directories) / 8));
    m_directories += m_optional;
    for (size_t i = 0; i < m_directoryEntries.size(); ++i)
        m_directoryEntries[i] = { Read32(file, m_directories + 8 * i), Read32(file, m_directories + 8 * i + 4) };
    m_sectionAlignment = Read32(file, m_optional + kSectionAlignment);
    m_fileAlignment = Read32(file, m_optional + kFileAlignment);
    m_headersSize = Read32(file, m_optional + kHeadersSize);
    if (!PowerOfTwo(m_sectionAlignment) || !PowerOfTwo(m_fileAlignment) || m_fileAlignment > m_sectionAlignment)
        return damaged("its section and file alignments are not powers of two");
    m_sectionTable = m_optional + optionalSize;
    // Dividing the remaining bytes by the entry size counts the whole entries that fit.
    if (sectionCount > kMostSections || (file.size() - m_sectionTable) / kSectionHeaderSize < sectionCount)
        return damaged("its section table is cut short");
    // Starts at the end of the section table, so an image whose sections have no raw data still
    // gets a meaningful end.
    m_imageEnd = m_sectionTable + sectionCount * kSectionHeaderSize;
    if (m_imageEnd > m_headersSize)
        return damaged("its section table runs past its headers");
    if (m_headersSize > file.size())
        return damaged("its headers run past the end of the file");
    for (size_t i = 0; i < sectionCount; ++i) {
        Section section;
        section.header = m_sectionTable + i * kSectionHeaderSize;
        const char* name = reinterpret_cast<const char*>(&file[section.header]);
        // A name that fills all eight bytes has no terminating zero, hence the bounded length.
        section.name.assign(name, strnlen(name, 8));
        section.virtualSize = Read32(file, section.header + 8);
        section.virtualAddress = Read32(file, section.header + 12);
        section.rawSize = Read32(file, section.header + 16);
        section.rawPointer = Read32(file, section.header + 20);
        section.characteristics = Read32(file, section.header + 36);
        // A section without raw data, such as one for uninitialized data, takes no file space, so
        // its pointer is neither checked nor counted in the image's end.
        if (section.rawSize != 0) {
            // Added in 64 bits: a pointer of 0xFFFFFF00 and a size of 0x200 would wrap to 0x100 in
            // 32 bits and pass.
            if (uint64_t(section.rawPointer) + section.rawSize > file.size())
                return damaged("its section " + section.name + " runs past the end of the file");
            m_imageEnd = std::max<uint64_t>(m_imageEnd, uint64_t(section.rawPointer) + section.rawSize);
        }
        m_sections.push_back(section);
    }
    return Kind::WindowsProgram;
}

// The whole range must lie in the raw data of one section. With a section at address 0x3000, raw
// pointer 0x1200 and raw size 0x400, 0x20 bytes at 0x3010 are at offset 0x1210, while 0x20 bytes
// at 0x33F0 end past the raw data and are not found.
size_t PeImage::FileOffset(uint32_t rva, uint32_t size) const
{
    for (const Section& section : m_sections) {
        const uint64_t inSection = std::min(section.rawSize, std::max(section.virtualSize, section.rawSize));
        if (rva >= section.virtualAddress && uint64_t(rva) + size <= uint64_t(section.virtualAddress) + inSection)
            return section.rawPointer + (rva - section.virtualAddress);
    }
    return SIZE_MAX;
}

bool PeImage::ReadResources(const std::vector<uint8_t>& file, ResourceTable& table, std::string& error) const
{
    // Emptied before anything else, so an image without resources returns true with an empty table
    // and not with a previous caller's entries.
    table.Entries().clear();
    if (m_directoryEntries.size() <= kResourceDirectory || m_directoryEntries[kResourceDirectory].rva == 0)
        return true;
    const DirectoryEntry& directory = m_directoryEntries[kResourceDirectory];
    // The directory's own size is often only that of its tables: its section bounds it.
    const Section* home = nullptr;
    for (const Section& section : m_sections) {
        // The address is compared first so that the unsigned subtraction cannot wrap for a section
        // that lies above the directory.
        if (directory.rva >= section.virtualAddress && directory.rva - section.virtualAddress < section.rawSize)
            home = &section;
    }
    if (!home) {
        error = "its resource directory lies outside its sections";
        return false;
    }
    const size_t start = home->rawPointer + (directory.rva - home->virtualAddress);
    const size_t length = home->rawPointer + home->rawSize - start;
    // Resource data is addressed from the image's base, not from the directory, so it may lie in
    // another section and needs this lookup. The pointers handed out point into `file`, and null
    // means that the range is not in the file.
    const auto bytesAt = [&](uint32_t rva, uint32_t size) -> const uint8_t* {
        const size_t at = FileOffset(rva, size);
        return at == SIZE_MAX ? nullptr : file.data() + at;
    };
    return table.Parse(file.data() + start, length, bytesAt, error);
}

// Every refusal comes before the first write to `out`, so a failed call leaves it untouched. `out`
// must not be the same vector as `file`, which is still read while `out` is being filled.
bool PeImage::WriteResources(const std::vector<uint8_t>& file, const ResourceTable& table, std::vector<uint8_t>& out,
                             std::string& error) const
{
    if (m_directoryEntries.size() <= kResourceDirectory) {
        error = "its data directory has no entry for resources";
        return false;
    }
    // This header field is the file offset of the symbol table, which would no longer be right
    // once the bytes behind the resources move.
    if (Read32(file, m_fileHeader + 8) != 0) {
        error = "it carries a symbol table after its sections: give a stripped stub";
        return false;
    }
    // The sections in address order; the resources' one, or none when the image has none yet.
    std::vector<Section> sections = m_sections;
    // Only this copy is sorted. Each section carries the offset of its own table entry, so the
    // entries can be patched in place whatever their order in the file.
    std::sort(sections.begin(), sections.end(),
              [](const Section& a, const Section& b) { return a.virtualAddress < b.virtualAddress; });
    const uint32_t resourceRva = m_directoryEntries[kResourceDirectory].rva;
    // An index equal to the section count stands for an image without resources; the loops and
    // tests below rely on that.
    size_t resource = sections.size();
    for (size_t i = 0; i < sections.size(); ++i) {
        if (resourceRva != 0 && sections[i].virtualAddress == resourceRva)
            resource = i;
    }
    if (resourceRva != 0 && resource == sections.size()) {
        error = "its resource directory does not start a section of its own";
        return false;
    }
    // Only the base relocations may follow the resources: nothing in the image addresses them,
    // so they move; any other section would leave code pointing at the wrong bytes.
    const uint32_t relocationRva =
        m_directoryEntries.size() > kBaseRelocationDirectory ? m_directoryEntries[kBaseRelocationDirectory].rva : 0;
    // An image without base relocations has address 0 here, which is below each section's address,
    // so any section behind the resources is then refused. With no resource section the loop does
    // not run.
    for (size_t i = resource + 1; i < sections.size(); ++i) {
        if (relocationRva < sections[i].virtualAddress ||
            relocationRva - sections[i].virtualAddress >= std::max(sections[i].virtualSize, sections[i].rawSize)) {
            error = "its section " + sections[i].name + " follows the resources and cannot be moved";
            return false;
        }
    }
    const bool adding = resource == sections.size();
    if (!adding && sections[resource].rawSize == 0) {
        error = "its resource section has no bytes in the file";
        return false;
    }
    // The file is kept as it is up to the resources' raw data: every section before them in
    // memory must lie before them in the file too.
    for (size_t i = 0; !adding && i < resource; ++i) {
        if (sections[i].rawSize != 0 && sections[i].rawPointer + uint64_t(sections[i].rawSize) > sections[resource].rawPointer) {
            error = "its section " + sections[i].name + " lies behind the resources in the file";
            return false;
        }
    }
    if (adding) {
        // The new entry goes right behind the last one and must end before both the declared
        // header size and the first raw data. With the table at 0x178 and five sections, six
        // entries end at 0x178 + 6 * 0x28 = 0x268, which fits when the raw data starts at 0x400.
        const size_t tableEnd = m_sectionTable + (m_sections.size() + 1) * kSectionHeaderSize;
        uint64_t firstRaw = m_headersSize;
        for (const Section& section : m_sections) {
            if (section.rawSize != 0)
                firstRaw = std::min<uint64_t>(firstRaw, section.rawPointer);
        }
        if (tableEnd > firstRaw) {
            error = "its headers have no room for a resource section";
            return false;
        }
        Section added;
        added.header = m_sectionTable + m_sections.size() * kSectionHeaderSize;
        added.name = kResourceSectionName;
        added.characteristics = kInitializedData | kMemoryRead;
        // Behind the headers and every section in memory.
        uint64_t address = Align(m_headersSize, m_sectionAlignment);
        for (const Section& section : sections)
            address = std::max(address, Align(uint64_t(section.virtualAddress) + std::max(section.virtualSize, section.rawSize),
                                              m_sectionAlignment));
        // An image that ends at 0x2A10 with a file alignment of 0x200 gets the new section at
        // 0x2C00; the gap is filled with zeros later.
        const uint64_t raw = Align(std::max<uint64_t>(m_imageEnd, m_headersSize), m_fileAlignment);
        if (address > 0xFFFFFFFFull || raw > 0xFFFFFFFFull) {
            error = "its sections leave no room for one more";
            return false;
        }
        added.virtualAddress = uint32_t(address);
        added.rawPointer = uint32_t(raw);
        // Its address is the highest, so the list stays sorted, and it lands at the index
        // `resource`, which from here on names a real section in both cases.
        sections.push_back(added);
    }

    // The new layout from the resources on: each section after the one before, in memory and in the file.
    const Section oldResource = sections[resource];
    uint64_t nextRaw = oldResource.rawPointer;
    uint64_t nextAddress = oldResource.virtualAddress;
    // The address must be settled before this call, since the serialized entries hold image
    // addresses of their data.
    std::vector<uint8_t> resourceBytes = table.Serialize(oldResource.virtualAddress);
    // Element i here is the new form of sections[resource + i]; the copying and patching below
    // pair the two by that index.
    std::vector<Section> laidOut(sections.begin() + std::ptrdiff_t(resource), sections.end());
    for (size_t i = 0; i < laidOut.size(); ++i) {
        Section& section = laidOut[i];
        section.virtualAddress = uint32_t(nextAddress);
        // A following section without raw data gets pointer 0 and does not move the file position
        // on.
        section.rawPointer = section.rawSize == 0 && i != 0 ? 0 : uint32_t(nextRaw);
        if (i == 0) {
            section.virtualSize = uint32_t(resourceBytes.size());
            // The virtual size is the exact length and the raw size is padded: 0x1234 bytes with a
            // file alignment of 0x200 take 0x1400 in the file.
            section.rawSize = uint32_t(Align(resourceBytes.size(), m_fileAlignment));
        }
        // The larger of both sizes counts: a section at 0x5000 with virtual size 0x1234 and raw
        // size 0x1400 ends at 0x6400, so with an alignment of 0x1000 the next one starts at
        // 0x7000.
        nextAddress = Align(uint64_t(section.virtualAddress) + std::max(section.virtualSize, section.rawSize), m_sectionAlignment);
        nextRaw += section.rawSize;
    }
    if (nextAddress > 0xFFFFFFFFull || nextRaw > 0xFFFFFFFFull) {
        error = "its resources would make it larger than 4 GiB";
        return false;
    }

    // The file: everything before the resources' raw data as it was (the headers are patched
    // below), then the sections laid out anew, then what followed the image.
    const uint64_t keptPrefix = adding ? m_imageEnd : oldResource.rawPointer;
    out.assign(file.begin(), file.begin() + std::ptrdiff_t(keptPrefix));
    out.resize(size_t(laidOut[0].rawPointer), 0);
    for (size_t i = 0; i < laidOut.size(); ++i) {
        const Section& old = sections[resource + i];
        const Section& now = laidOut[i];
        // Must be skipped: the pointer may be 0, and resizing to it would throw away all that was
        // written so far.
        if (now.rawSize == 0)
            continue;
        out.resize(now.rawPointer, 0);
        if (i == 0)
            out.insert(out.end(), resourceBytes.begin(), resourceBytes.end());
        else
            out.insert(out.end(), file.begin() + std::ptrdiff_t(old.rawPointer),
                       file.begin() + std::ptrdiff_t(old.rawPointer + old.rawSize));
        // Pads the serialized resources to their raw size; the other sections were copied at full
        // length already.
        out.resize(size_t(now.rawPointer) + now.rawSize, 0);
    }
    // Taken from the old image's end, so what followed the image now comes directly after the last
    // section's padded data.
    out.insert(out.end(), file.begin() + std::ptrdiff_t(m_imageEnd), file.end());

    // The section table: the sections behind the resources keep their entries in the table.
    for (size_t i = 0; i < laidOut.size(); ++i) {
        const Section& now = laidOut[i];
        if (adding && i == 0) {
            // Cleared first, so that the entry fields not set below, and the rest of a short name,
            // are zero.
            std::memset(&out[now.header], 0, kSectionHeaderSize);
            std::memcpy(&out[now.header], now.name.data(), now.name.size());
            Write32(out, now.header + 36, now.characteristics);
            Write16(out, m_fileHeader + 2, uint16_t(m_sections.size() + 1));
        }
        Write32(out, now.header + 8, now.virtualSize);
        Write32(out, now.header + 12, now.virtualAddress);
        Write32(out, now.header + 16, now.rawSize);
        Write32(out, now.header + 20, now.rawPointer);
    }
    Write32(out, m_directories + 8 * kResourceDirectory, laidOut[0].virtualAddress);
    // The exact length without the padding, the same as the section's virtual size.
    Write32(out, m_directories + 8 * kResourceDirectory + 4, uint32_t(resourceBytes.size()));
    for (size_t i = 1; i < laidOut.size(); ++i) {
        const Section& old = sections[resource + i];
        // Tested against the old addresses, then moved by the same distance as its section:
        // relocations at 0x7000 in a section that moves from 0x7000 to 0x9000 are now found at
        // 0x9000.
        if (relocationRva >= old.virtualAddress && relocationRva - old.virtualAddress < std::max(old.virtualSize, old.rawSize))
            Write32(out, m_directories + 8 * kBaseRelocationDirectory,
                    laidOut[i].virtualAddress + (relocationRva - old.virtualAddress));
    }
    // The laid-out sections reach to the last one in memory, so the aligned address behind them is
    // the image's size.
    Write32(out, m_optional + kImageSize, uint32_t(nextAddress));
    // Signed, because a smaller table shrinks the section: from 0x600 to 0x400 raw bytes gives
    // -0x200, which is then taken off the header's total.
    const int64_t grown = int64_t(laidOut[0].rawSize) - int64_t(adding ? 0 : oldResource.rawSize);
    Write32(out, m_optional + kInitializedDataSize, uint32_t(int64_t(Read32(out, m_optional + kInitializedDataSize)) + grown));
    Write32(out, m_optional + kCheckSum, 0);
    package::PeChecksum checksum(uint32_t(m_optional + kCheckSum));
    // Comes last, since the sum covers the whole output, including the patched headers and the
    // bytes behind the image; a later change to any of them would make it stale.
    checksum.Add(out.data(), out.size());
    Write32(out, m_optional + kCheckSum, checksum.Value());
    return true;
}

} // namespace pack
