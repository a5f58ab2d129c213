#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pack {

// A resource type or name as Windows keys them: a 16-bit number or a UTF-16 string.
struct ResourceKey {
    bool isNumber = true;
    uint16_t number = 0;
    std::u16string text;

    static ResourceKey Number(uint16_t value) { return ResourceKey { true, value, {} }; }
    bool operator==(const ResourceKey& other) const
    {
        return isNumber == other.isNumber && (isNumber ? number == other.number : text == other.text);
    }
    // The order of a resource directory: names before numbers, names by their code units,
    // numbers ascending.
    bool operator<(const ResourceKey& other) const;
};

struct Resource {
    ResourceKey type;
    ResourceKey name;
    uint16_t language = 0;
    uint32_t codePage = 0;
    std::vector<uint8_t> data;
};

// Resource types the installer's identity consists of.
constexpr uint16_t kResourceIcon = 3;
constexpr uint16_t kResourceGroupIcon = 14;
constexpr uint16_t kResourceVersion = 16;

// The resources of an executable, one entry per type, name and language, as the three levels of
// a resource directory hold them.
class ResourceTable {
public:
    // Reads a resource directory. `section` holds the directory's bytes from its root on;
    // `bytesAt` gives `size` bytes of the image at an address
    // (for the data, which a directory names by address) or null when they are not in the file.
    // False with the fault when the directory does not hold together (offsets outside the bytes,
    // a directory met twice, more levels than three).
    using ImageBytes = std::function<const uint8_t*(uint32_t rva, uint32_t size)>;
    bool Parse(const uint8_t* section, size_t size, const ImageBytes& bytesAt, std::string& error);

    // The directory with every resource's data after it, laid out to be loaded at `rva`.
    std::vector<uint8_t> Serialize(uint32_t rva) const;

    std::vector<Resource>& Entries() { return m_entries; }
    const std::vector<Resource>& Entries() const { return m_entries; }

    // Removes every resource of the type and name (all languages); the number removed.
    size_t Remove(uint16_t type, const ResourceKey& name);
    // The first resource of a type in directory order, or null.
    const Resource* First(uint16_t type) const;

private:
    std::vector<Resource> m_entries;
};

} // namespace pack
