// Skin markup from untrusted bytes: loading in each encoding and walking every node with every
// query never crashes or reads outside the text. The first byte picks the encoding.
#include "ui/skin/CSkinMarkup.h"

#include <cstdint>
#include <cstring>

namespace {

void Walk(const SkinUI::CSkinNode& node, int depth)
{
    for (SkinUI::CSkinNode child = node.FirstChild(); child.IsValid(); child = child.NextSibling()) {
        volatile size_t sink = std::strlen(child.Name());
        for (int i = 0; i < child.AttributeCount(); ++i)
            sink = sink + std::strlen(child.AttributeName(i)) + std::strlen(child.AttributeValue(i));
        char buffer[8];
        child.CopyAttribute("name", buffer, sizeof buffer);
        child.CopyAttribute("", buffer, sizeof buffer);
        if (depth < SkinUI::CSkinMarkup::kMaxDepth + 1)
            Walk(child, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const auto encoding = static_cast<SkinUI::SkinTextEncoding>(data[0] % 3);
    SkinUI::CSkinMarkup markup;
    if (markup.LoadFromBuffer(data + 1, size - 1, encoding)) {
        const SkinUI::CSkinNode root = markup.Root();
        if (root.IsValid()) {
            // The document's elements hang below the root and after it.
            Walk(root, 0);
            for (SkinUI::CSkinNode top = root; top.IsValid(); top = top.NextSibling())
                top.AttributeCount();
        }
    }
    return 0;
}
