/*
 * Edits the resources of an installer stub in memory. ApplyInstallerIdentity parses the stub,
 * reads its resources into a table, puts a new version resource in it and, when pictures are
 * given, lets ReplaceIcon exchange the first icon group, then has PeImage lay out a new program.
 * The stub is assigned only once that has succeeded. What a stub that cannot be edited leads to
 * depends on the icon: with one the call fails, without one it succeeds and in most cases leaves a
 * note.
 */
#include "InstallerIdentity.h"

#include "common/TextEncoding.h"
#include "tools/pack/PeImage.h"
#include "tools/pack/ResourceTable.h"
#include "tools/pack/VersionResource.h"

#include <algorithm>
#include <set>

namespace pack {

namespace {

constexpr uint16_t kVersionName = 1;
constexpr size_t kGroupHeaderSize = 6;
constexpr size_t kGroupEntrySize = 14;

std::u16string Ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

bool BuildVersion(const InstallerIdentity& identity, VersionInfo& info, std::string& error)
{
    info.language = kVersionLanguage;
    info.codePage = kVersionCodePage;
    ParseVersionNumbers(identity.version, info.fileVersion);
    ParseVersionNumbers(identity.version, info.productVersion);
    std::u16string display, product, publisher, version, copyright, original;
    if (!text::GbkToUtf16(identity.displayName, display) || !text::GbkToUtf16(identity.productName, product) ||
        !text::GbkToUtf16(identity.publisher, publisher) || !text::GbkToUtf16(identity.version, version) ||
        !text::Utf8ToUtf16(identity.copyright, copyright) || !text::Utf8ToUtf16(identity.originalFilename, original)) {
        error = "cannot carry the installer's version: a text is neither GBK nor UTF-8 as it should be";
        return false;
    }
    // Without a display name the description stays empty and is left out below, instead of showing
    // the bare suffix.
    const std::u16string description = display.empty() ? std::u16string() : display + kDescriptionSuffix;
    // The table points at the strings above, and the version text serves for both the file and the
    // product.
    const std::pair<const char*, const std::u16string*> fields[] = {
        { "CompanyName", &publisher }, { "FileDescription", &description }, { "FileVersion", &version },
        { "LegalCopyright", &copyright }, { "OriginalFilename", &original }, { "ProductName", &product },
        { "ProductVersion", &version },
    };
    for (const auto& [name, value] : fields) {
        if (!value->empty())
            info.strings.emplace_back(Ascii(name), *value);
    }
    return true;
}

// The group's icon numbers, from an RT_GROUP_ICON resource.
std::vector<uint16_t> GroupMembers(const Resource& group)
{
    // The count is in bytes 4 and 5, and each 14-byte entry ends with its icon's number, at its
    // offset 12. The loop also stops at the last entry that fits: a group of 34 bytes that claims
    // three entries yields two.
    std::vector<uint16_t> members;
    const std::vector<uint8_t>& d = group.data;
    if (d.size() < kGroupHeaderSize)
        return members;
    const size_t count = size_t(d[4] | (d[5] << 8));
    for (size_t i = 0; i < count && kGroupHeaderSize + (i + 1) * kGroupEntrySize <= d.size(); ++i) {
        const size_t at = kGroupHeaderSize + i * kGroupEntrySize + 12;
        members.push_back(uint16_t(d[at] | (d[at + 1] << 8)));
    }
    return members;
}

void Put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

// Builds a group resource: a six-byte header, then for each picture an entry like the .ico file's,
// except that the icon's number stands where the file has an offset. The old group's pictures go
// first, which frees their numbers for the new ones.
void ReplaceIcon(ResourceTable& table, const std::vector<IconImage>& icon)
{
    // Explorer shows a program's first icon group: that one is replaced, under its own name.
    ResourceKey groupName = ResourceKey::Number(1);
    uint16_t language = 0;
    if (const Resource* first = table.First(kResourceGroupIcon)) {
        // Name and language are copied, and the member numbers read into their own vector, before
        // the first Remove, so nothing needs `first` once entries start to go.
        groupName = first->name;
        language = first->language;
        for (uint16_t member : GroupMembers(*first))
            table.Remove(kResourceIcon, ResourceKey::Number(member));
        table.Remove(kResourceGroupIcon, groupName);
    }
    // Numbers still held by icons outside the replaced group must not be given out twice. With 3
    // and 4 taken, three new pictures get 1, 2 and 5.
    std::set<uint16_t> used;
    for (const Resource& resource : table.Entries()) {
        if (resource.type == ResourceKey::Number(kResourceIcon) && resource.name.isNumber)
            used.insert(resource.name.number);
    }
    std::vector<uint8_t> group;
    Put16(group, 0);
    Put16(group, 1);
    Put16(group, uint16_t(icon.size()));
    uint16_t next = 1;
    for (const IconImage& image : icon) {
        while (used.count(next))
            ++next;
        used.insert(next);
        table.Entries().push_back({ ResourceKey::Number(kResourceIcon), ResourceKey::Number(next), language, 0, image.data });
        group.push_back(image.width);
        group.push_back(image.height);
        group.push_back(image.colorCount);
        group.push_back(0);
        Put16(group, image.planes);
        Put16(group, image.bitCount);
        const uint32_t size = uint32_t(image.data.size());
        // The 32-bit size goes out low half first, which together with Put16 makes it
        // little-endian.
        Put16(group, uint16_t(size));
        Put16(group, uint16_t(size >> 16));
        Put16(group, next);
    }
    table.Entries().push_back({ ResourceKey::Number(kResourceGroupIcon), groupName, language, 0, group });
}

} // namespace

bool ApplyInstallerIdentity(std::vector<uint8_t>& stub, const InstallerIdentity& identity, std::string& error,
                            std::string& note)
{
    note.clear();
    // Turns a fault of the stub into the result of the whole call: an error and false when an icon
    // was asked for, otherwise a note and true with the stub unchanged.
    const auto cannot = [&](const std::string& fault) {
        const std::string reason = "cannot carry the installer's version and icon: " + fault;
        if (!identity.icon.empty()) {
            error = reason;
            return false;
        }
        note = reason;
        return true;
    };
    PeImage image;
    std::string fault;
    const PeImage::Kind kind = image.Parse(stub, fault);
    // Answered apart from `cannot`, because without an icon such a stub passes silently, with the
    // note left empty.
    if (kind == PeImage::Kind::NotAProgram) {
        if (identity.icon.empty())
            return true;
        error = "is no Windows program, so it cannot carry the icon";
        return false;
    }
    ResourceTable table;
    if (kind == PeImage::Kind::Damaged || !image.ReadResources(stub, table, fault))
        return cannot(fault);
    VersionInfo version;
    // Texts that do not convert are an error even without an icon: the fault lies in the identity
    // given, not in the stub, so it does not go through `cannot`.
    if (!BuildVersion(identity, version, error))
        return false;
    // The new resource is filed under the old one's language, else the first icon group's, else 0.
    // It has to be looked up before the old entry is removed. The language inside the version data
    // is set apart from this, by BuildVersion.
    uint16_t versionLanguage = 0;
    if (const Resource* old = table.First(kResourceVersion))
        versionLanguage = old->language;
    else if (const Resource* group = table.First(kResourceGroupIcon))
        versionLanguage = group->language;
    table.Remove(kResourceVersion, ResourceKey::Number(kVersionName));
    table.Entries().push_back({ ResourceKey::Number(kResourceVersion), ResourceKey::Number(kVersionName), versionLanguage,
                                0, BuildVersionResource(version) });
    if (!identity.icon.empty())
        ReplaceIcon(table, identity.icon);
    std::vector<uint8_t> edited;
    if (!image.WriteResources(stub, table, edited, fault))
        return cannot(fault);
    stub = std::move(edited);
    return true;
}

} // namespace pack
