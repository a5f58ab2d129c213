/*
 * Reads a Windows resource directory into a flat list and lays such a list out as a directory
 * again. Parse leaves the walk through the levels of type, name and language to DirectoryReader,
 * which copies each resource's data out and stops at the first fault. The list may be in any
 * order: First searches all of it, and Serialize sorts it through Shape, computes every offset and
 * only then writes. Offsets inside the directory count from its root, whereas data is named by its
 * address in the image.
 */
#include "ResourceTable.h"

#include "common/ByteOrder.h"

#include <algorithm>
#include <set>

namespace pack {

namespace {

constexpr size_t kDirectoryHeaderSize = 16;
constexpr size_t kDirectoryEntrySize = 8;
constexpr size_t kDataEntrySize = 16;
// In an entry's first field this bit marks the offset of a name's text instead of a number; in the
// second it marks a further directory instead of a data entry.
constexpr uint32_t kHighBit = 0x80000000u;
// A directory with more entries, or entries with more data, than this is taken as damaged rather
// than read (entries may all name the same bytes).
constexpr size_t kMostEntries = 65536;
constexpr uint64_t kMostDataBytes = 256ull << 20;
// Each resource's data starts on an 8-byte boundary, as resource compilers lay it out.
constexpr size_t kDataAlignment = 8;

void Put16(std::vector<uint8_t>& out, size_t at, uint16_t value)
{
    out[at] = uint8_t(value);
    out[at + 1] = uint8_t(value >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value) { bytes::WriteLE32(&out[at], value); }

// Rounds up to a multiple: Align(13, 8) is 20 / 8 * 8 = 16, and Align(16, 8) stays 16.
size_t Align(size_t value, size_t to) { return (value + to - 1) / to * to; }

// Reads one directory per object, since the seen offsets and the totals are never reset. It keeps
// references to the callback and the output list, so both must outlive it.
class DirectoryReader {
public:
    DirectoryReader(const uint8_t* section, size_t size, const ResourceTable::ImageBytes& bytesAt,
                    std::vector<Resource>& out)
        : m_section(section), m_size(size), m_bytesAt(bytesAt), m_out(out)
    {
    }

    bool Read(std::string& error)
    {
        // One path serves the whole walk: each level overwrites its own field, and ReadData copies
        // the path when it reaches a resource.
        Resource path;
        if (!ReadDirectory(0, 0, path)) {
            error = "its resource directory is damaged (" + m_fault + ")";
            return false;
        }
        return true;
    }

private:
    // Returns false so that a check can record its reason and leave in one statement.
    bool Fail(const std::string& fault)
    {
        m_fault = fault;
        return false;
    }

    bool ReadKey(uint32_t field, ResourceKey& key)
    {
        if ((field & kHighBit) == 0) {
            if (field > 0xFFFF)
                return Fail("an entry's number is over 65535");
            key = ResourceKey::Number(uint16_t(field));
            return true;
        }
        const size_t at = field & ~kHighBit;
        // The first comparison keeps the subtraction from wrapping below zero; the other bounds
        // checks are built the same way.
        if (at > m_size || m_size - at < 2)
            return Fail("a name lies outside the directory");
        // Counts UTF-16 units, not bytes, and the text has no terminating zero.
        const size_t length = bytes::ReadLE16(m_section + at);
        // Dividing the room left avoids a product: with 20 bytes after the length field, up to 10
        // units fit.
        if ((m_size - at - 2) / 2 < length)
            return Fail("a name runs past the directory");
        key.isNumber = false;
        key.text.clear();
        for (size_t i = 0; i < length; ++i)
            key.text.push_back(char16_t(bytes::ReadLE16(m_section + at + 2 + 2 * i)));
        return true;
    }

    // Levels 0, 1 and 2 hold types, names and languages. The recursion ends at level 2, where an
    // entry has to lead to data.
    bool ReadDirectory(size_t at, int level, Resource& path)
    {
        // Refuses loops, and also two entries that share one directory.
        if (!m_seen.insert(at).second)
            return Fail("a directory is reached twice");
        if (at > m_size || m_size - at < kDirectoryHeaderSize)
            return Fail("a directory lies outside the section");
        // The header counts entries named by text at offset 12 and numbered ones at 14; they
        // follow it in one run.
        const size_t count = size_t(bytes::ReadLE16(m_section + at + 12)) + bytes::ReadLE16(m_section + at + 14);
        // Adds up over all directories, so many small ones meet the same limit as a single large
        // one.
        m_entryCount += count;
        if (m_entryCount > kMostEntries)
            return Fail("it holds more than " + std::to_string(kMostEntries) + " entries");
        if ((m_size - at - kDirectoryHeaderSize) / kDirectoryEntrySize < count)
            return Fail("a directory's entries run past the section");
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* entry = m_section + at + kDirectoryHeaderSize + i * kDirectoryEntrySize;
            ResourceKey key;
            if (!ReadKey(bytes::ReadLE32(entry), key))
                return false;
            const uint32_t target = bytes::ReadLE32(entry + 4);
            const bool isDirectory = (target & kHighBit) != 0;
            // Types and names must have the high bit set and languages must not, which fixes the
            // depth at three levels.
            if (isDirectory != (level < 2))
                return Fail(level < 2 ? "a type or a name leads to data, not to its languages"
                                      : "a language leads to a further directory");
            if (level == 0)
                path.type = key;
            else if (level == 1)
                path.name = key;
            else if (!key.isNumber)
                return Fail("a language is named by text");
            else
                path.language = key.number;
            if (isDirectory ? !ReadDirectory(target & ~kHighBit, level + 1, path) : !ReadData(target, path))
                return false;
        }
        return true;
    }

    bool ReadData(size_t at, const Resource& path)
    {
        if (at > m_size || m_size - at < kDataEntrySize)
            return Fail("a data entry lies outside the section");
        // An address in the image, not an offset into the section, which is why the data is
        // fetched through m_bytesAt.
        const uint32_t rva = bytes::ReadLE32(m_section + at);
        const uint32_t size = bytes::ReadLE32(m_section + at + 4);
        Resource resource = path;
        resource.codePage = bytes::ReadLE32(m_section + at + 8);
        // Added before the copy, so the limit applies before memory is taken. The sum has 64 bits
        // and the entries are limited in number, so 32-bit sizes cannot overflow it.
        m_dataBytes += size;
        if (m_dataBytes > kMostDataBytes)
            return Fail("its resources add up to more than 256 MiB");
        // An empty resource is kept with no data, and its address is not looked up.
        if (size != 0) {
            const uint8_t* data = m_bytesAt(rva, size);
            if (!data)
                return Fail("a resource's data lies outside the file");
            resource.data.assign(data, data + size);
        }
        m_out.push_back(std::move(resource));
        return true;
    }

    const uint8_t* m_section;
    size_t m_size;
    const ResourceTable::ImageBytes& m_bytesAt;
    std::vector<Resource>& m_out;
    std::set<size_t> m_seen;
    size_t m_entryCount = 0;
    uint64_t m_dataBytes = 0;
    std::string m_fault;
};

// The directory's shape: the types, each with its names, each with its languages (indices into
// the table's entries).
struct NameNode {
    ResourceKey name;
    std::vector<size_t> languages;
};
struct TypeNode {
    ResourceKey type;
    std::vector<NameNode> names;
};

// Sorts indices and leaves the entries where they are, then groups equal neighbours. Types 3, 14,
// 3 at indices 0, 1, 2 become type 3 with indices 0 and 2, then type 14 with index 1. The indices
// hold only while the entries stay unchanged.
std::vector<TypeNode> Shape(const std::vector<Resource>& entries)
{
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const Resource& x = entries[a];
        const Resource& y = entries[b];
        if (!(x.type == y.type))
            return x.type < y.type;
        if (!(x.name == y.name))
            return x.name < y.name;
        return x.language < y.language;
    });
    std::vector<TypeNode> types;
    for (size_t index : order) {
        const Resource& resource = entries[index];
        // After sorting, equal types are adjacent, so comparing with the last node is enough; the
        // same goes for names below.
        if (types.empty() || !(types.back().type == resource.type))
            types.push_back({ resource.type, {} });
        std::vector<NameNode>& names = types.back().names;
        if (names.empty() || !(names.back().name == resource.name))
            names.push_back({ resource.name, {} });
        names.back().languages.push_back(index);
    }
    return types;
}

} // namespace

bool ResourceKey::operator<(const ResourceKey& other) const
{
    // Text sorts before numbers. Serialize depends on this, as a directory header only says how
    // many entries of each sort there are, text first.
    if (isNumber != other.isNumber)
        return !isNumber;
    return isNumber ? number < other.number : text < other.text;
}

bool ResourceTable::Parse(const uint8_t* section, size_t size, const ImageBytes& bytesAt, std::string& error)
{
    // Earlier entries are dropped even if reading fails, and a failure leaves those read before
    // the fault in the list.
    m_entries.clear();
    DirectoryReader reader(section, size, bytesAt, m_entries);
    return reader.Read(error);
}

// `name` must not refer to a key inside this table, since entries move while they are compared.
// Pointers from First do not survive a removal.
size_t ResourceTable::Remove(uint16_t type, const ResourceKey& name)
{
    const size_t before = m_entries.size();
    const ResourceKey typeKey = ResourceKey::Number(type);
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const Resource& r) { return r.type == typeKey && r.name == name; }),
                    m_entries.end());
    return before - m_entries.size();
}

// Looks at every entry because the list need not be sorted. The pointer leads into the list and
// holds until entries are added or removed.
const Resource* ResourceTable::First(uint16_t type) const
{
    const Resource* first = nullptr;
    const ResourceKey typeKey = ResourceKey::Number(type);
    for (const Resource& resource : m_entries) {
        if (resource.type == typeKey &&
            (!first || resource.name < first->name || (resource.name == first->name && resource.language < first->language)))
            first = &resource;
    }
    return first;
}

std::vector<uint8_t> ResourceTable::Serialize(uint32_t rva) const
{
    const std::vector<TypeNode> types = Shape(m_entries);
    // Where everything goes: the root, the type directories, the name directories, the data
    // entries, the names' strings, then the data.
    const auto directorySize = [](size_t entries) { return kDirectoryHeaderSize + entries * kDirectoryEntrySize; };
    // A root with 3 types takes 16 + 3 * 8 = 40 bytes, so the first type's directory starts at 40.
    size_t offset = directorySize(types.size());
    // typeAt has one offset per type; nameAt runs on across all types, so it is read with a
    // counter that does not restart for each type.
    std::vector<size_t> typeAt, nameAt;
    for (const TypeNode& type : types) {
        typeAt.push_back(offset);
        offset += directorySize(type.names.size());
    }
    for (const TypeNode& type : types) {
        for (const NameNode& name : type.names) {
            nameAt.push_back(offset);
            offset += directorySize(name.languages.size());
        }
    }
    const size_t dataEntriesAt = offset;
    offset += m_entries.size() * kDataEntrySize;
    // Collected in the order in which keyField is called below: a type, then its names, then the
    // next type.
    std::vector<const ResourceKey*> texts;
    for (const TypeNode& type : types) {
        if (!type.type.isNumber)
            texts.push_back(&type.type);
        for (const NameNode& name : type.names) {
            if (!name.name.isNumber)
                texts.push_back(&name.name);
        }
    }
    std::vector<size_t> textAt;
    for (const ResourceKey* text : texts) {
        textAt.push_back(offset);
        // Two bytes of length and two per unit: "ICON" takes 10.
        offset += 2 + 2 * text->text.size();
    }
    // Indexed like m_entries, not in the order of the layout.
    std::vector<size_t> dataAt(m_entries.size());
    for (const TypeNode& type : types) {
        for (const NameNode& name : type.names) {
            for (size_t index : name.languages) {
                offset = Align(offset, kDataAlignment);
                dataAt[index] = offset;
                offset += m_entries[index].data.size();
            }
        }
    }

    // Zeroed, so header fields, reserved fields and padding that are not written below stay 0.
    std::vector<uint8_t> out(offset, 0);
    size_t nextText = 0;
    size_t nextDataEntry = dataEntriesAt;
    // Each call for a text key uses up the next offset in textAt, so it must run exactly once per
    // key and in the order of `texts`.
    const auto keyField = [&](const ResourceKey& key) -> uint32_t {
        if (key.isNumber)
            return key.number;
        const size_t at = textAt[nextText++];
        Put16(out, at, uint16_t(key.text.size()));
        for (size_t i = 0; i < key.text.size(); ++i)
            Put16(out, at + 2 + 2 * i, uint16_t(key.text[i]));
        return kHighBit | uint32_t(at);
    };
    const auto header = [&](size_t at, const auto& children, const auto& isText) {
        size_t named = 0;
        for (const auto& child : children)
            named += isText(child) ? 1 : 0;
        Put16(out, at + 12, uint16_t(named));
        Put16(out, at + 14, uint16_t(children.size() - named));
    };
    header(0, types, [](const TypeNode& t) { return !t.type.isNumber; });
    size_t nameIndex = 0;
    for (size_t t = 0; t < types.size(); ++t) {
        const TypeNode& type = types[t];
        const size_t rootEntry = kDirectoryHeaderSize + t * kDirectoryEntrySize;
        Put32(out, rootEntry, keyField(type.type));
        Put32(out, rootEntry + 4, kHighBit | uint32_t(typeAt[t]));
        header(typeAt[t], type.names, [](const NameNode& n) { return !n.name.isNumber; });
        for (size_t n = 0; n < type.names.size(); ++n, ++nameIndex) {
            const NameNode& name = type.names[n];
            const size_t typeEntry = typeAt[t] + kDirectoryHeaderSize + n * kDirectoryEntrySize;
            Put32(out, typeEntry, keyField(name.name));
            Put32(out, typeEntry + 4, kHighBit | uint32_t(nameAt[nameIndex]));
            // Languages are numbers only, so the count of text entries at offset 12 stays 0.
            Put16(out, nameAt[nameIndex] + 14, uint16_t(name.languages.size()));
            for (size_t l = 0; l < name.languages.size(); ++l) {
                const Resource& resource = m_entries[name.languages[l]];
                const size_t nameEntry = nameAt[nameIndex] + kDirectoryHeaderSize + l * kDirectoryEntrySize;
                Put32(out, nameEntry, resource.language);
                // Written without the high bit, which marks it as leading to a data entry.
                Put32(out, nameEntry + 4, uint32_t(nextDataEntry));
                // The one field that depends on `rva`: placing the section at another address
                // means serializing again.
                Put32(out, nextDataEntry, rva + uint32_t(dataAt[name.languages[l]]));
                Put32(out, nextDataEntry + 4, uint32_t(resource.data.size()));
                Put32(out, nextDataEntry + 8, resource.codePage);
                nextDataEntry += kDataEntrySize;
                std::copy(resource.data.begin(), resource.data.end(), out.begin() + std::ptrdiff_t(dataAt[name.languages[l]]));
            }
        }
    }
    return out;
}

} // namespace pack
