/*
 * Builds the bytes of a Windows version resource as nested blocks in one growing buffer.
 * BuildVersionResource opens the root block, writes the fixed numbers, then adds the texts and the
 * translation as children. Every Begin is paired with an End, inner blocks first, because a
 * block's length is known only when its children are written. ParseVersionNumbers supplies numbers
 * in the form that VersionInfo holds.
 */
#include "VersionResource.h"

#include <cstdio>

namespace pack {

namespace {

constexpr uint32_t kFixedInfoSignature = 0xFEEF04BD;
constexpr uint32_t kFixedInfoVersion = 0x00010000;
constexpr uint32_t kFileFlagsMask = 0x3F;
constexpr uint32_t kFileOsNtWindows32 = 0x00040004;
constexpr uint32_t kFileTypeApplication = 1;
constexpr uint16_t kBinaryValue = 0;
constexpr uint16_t kTextValue = 1;

// A block of the version resource: its length, its value's length, its kind, its key, its value
// and its children, each on a 4-byte boundary. The length covers the block with its children.
class BlockWriter {
public:
    explicit BlockWriter(std::vector<uint8_t>& out) : m_out(out) {}

    // Starts a block; `valueLength` counts bytes for binary values and characters (with the
    // terminating zero) for texts, as the format says.
    size_t Begin(const std::u16string& key, uint16_t valueLength, uint16_t kind)
    {
        // Padding comes before the block rather than after the last one, so a block's length
        // leaves out the filler that follows it.
        Pad();
        const size_t start = m_out.size();
        // A placeholder for the length, which End fills in at `start`. The root shows the layout:
        // 6 bytes of header and 32 of key make 38, padded to 40, where the value begins.
        Put16(0);
        Put16(valueLength);
        Put16(kind);
        PutText(key);
        Pad();
        return start;
    }
    void End(size_t start)
    {
        const size_t length = m_out.size() - start;
        m_out[start] = uint8_t(length);
        m_out[start + 1] = uint8_t(length >> 8);
    }
    void Put16(uint16_t value)
    {
        m_out.push_back(uint8_t(value));
        m_out.push_back(uint8_t(value >> 8));
    }
    void Put32(uint32_t value)
    {
        Put16(uint16_t(value));
        Put16(uint16_t(value >> 16));
    }
    void PutText(const std::u16string& text)
    {
        for (char16_t c : text)
            Put16(uint16_t(c));
        Put16(0);
    }
    void Pad()
    {
        // Counts from the start of the buffer, so the root block has to begin at offset 0.
        while (m_out.size() % 4 != 0)
            m_out.push_back(0);
    }

private:
    std::vector<uint8_t>& m_out;
};

std::u16string Ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

uint32_t High(const uint16_t v[4]) { return (uint32_t(v[0]) << 16) | v[1]; }
uint32_t Low(const uint16_t v[4]) { return (uint32_t(v[2]) << 16) | v[3]; }

} // namespace

void ParseVersionNumbers(const std::string& text, uint16_t out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = 0;
    size_t at = (!text.empty() && (text[0] == 'v' || text[0] == 'V')) ? 1 : 0;
    for (int part = 0; part < 4 && at < text.size() && text[at] >= '0' && text[at] <= '9'; ++part) {
        uint32_t value = 0;
        // Stops growing past 65535, so a long run of digits cannot overflow: "70000" is stored as
        // 65535. The digits are still consumed, which leaves `at` on the character behind them.
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
            value = value > 0xFFFF ? value : value * 10 + uint32_t(text[at] - '0');
        out[part] = uint16_t(value > 0xFFFF ? 0xFFFF : value);
        // Only a dot with something behind it leads to another part, so "3." ends here as 3.0.0.0.
        // In "1..2" the outer loop stops at the second dot and gives 1.0.0.0.
        if (at + 1 >= text.size() || text[at] != '.')
            break;
        ++at;
    }
}

std::vector<uint8_t> BuildVersionResource(const VersionInfo& info)
{
    std::vector<uint8_t> out;
    BlockWriter w(out);
    constexpr uint16_t kFixedInfoSize = 52;
    const size_t root = w.Begin(Ascii("VS_VERSION_INFO"), kFixedInfoSize, kBinaryValue);
    // Thirteen 32-bit values make the 52 bytes announced as kFixedInfoSize; adding or removing one
    // means changing both.
    for (uint32_t value : { kFixedInfoSignature, kFixedInfoVersion, High(info.fileVersion), Low(info.fileVersion),
                            High(info.productVersion), Low(info.productVersion), kFileFlagsMask, 0u,
                            kFileOsNtWindows32, kFileTypeApplication, 0u, 0u, 0u })
        w.Put32(value);

    const size_t stringInfo = w.Begin(Ascii("StringFileInfo"), 0, kTextValue);
    char tableName[9];
    // Four hex digits each, which 16-bit values cannot exceed, fill the 9 bytes with the final
    // zero: language 0x0804 with code page 1200 gives "080404B0".
    std::snprintf(tableName, sizeof tableName, "%04X%04X", info.language, info.codePage);
    const size_t table = w.Begin(Ascii(tableName), 0, kTextValue);
    for (const auto& [name, value] : info.strings) {
        const size_t entry = w.Begin(name, uint16_t(value.size() + 1), kTextValue);
        w.PutText(value);
        w.End(entry);
    }
    w.End(table);
    w.End(stringInfo);

    const size_t varInfo = w.Begin(Ascii("VarFileInfo"), 0, kTextValue);
    // Has to name the same language and code page as the table above, since readers use this pair
    // to build the table's name. Here it is two binary words, 4 bytes, not text.
    const size_t translation = w.Begin(Ascii("Translation"), 4, kBinaryValue);
    w.Put16(info.language);
    w.Put16(info.codePage);
    w.End(translation);
    w.End(varInfo);
    w.End(root);
    return out;
}

} // namespace pack
