/*
 * Answers queries about one element by looking up its index in the markup's element table and
 * returning pointers straight into the markup's text. Child and sibling steps make new nodes,
 * whose attributes are not yet mapped. The first attribute query scans the start tag and stores
 * byte offsets, which later queries on the same node reuse.
 */
#include "CSkinNode.h"

#include "common/TextEncoding.h"
#include "ui/skin/CSkinMarkup.h"

#include <cstring>

namespace SkinUI {

const char* CSkinNode::Name() const
{
    if (!m_markup)
        return nullptr;
    return m_markup->TextAt(m_markup->Element(m_element).namePos);
}

CSkinNode CSkinNode::FirstChild() const
{
    if (!m_markup)
        return CSkinNode();
    const int32_t child = m_markup->Element(m_element).firstChild;
    // Index 0 is the document entry, which is nobody's child, so 0 can stand for none.
    return child > 0 ? CSkinNode(m_markup, child) : CSkinNode();
}

CSkinNode CSkinNode::NextSibling() const
{
    if (!m_markup)
        return CSkinNode();
    const int32_t sibling = m_markup->Element(m_element).nextSibling;
    return sibling > 0 ? CSkinNode(m_markup, sibling) : CSkinNode();
}

bool CSkinNode::HasChildren() const
{
    return m_markup && m_markup->Element(m_element).firstChild > 0;
}

int CSkinNode::AttributeCount() const
{
    if (!m_markup)
        return 0;
    if (m_attributeCount < 0)
        MapAttributes();
    return m_attributeCount;
}

const char* CSkinNode::AttributeName(int index) const
{
    // AttributeCount also maps the attributes on first use, so it must run before m_names is read.
    // For an invalid node it gives 0, which keeps the null markup from being followed.
    if (index < 0 || index >= AttributeCount())
        return "";
    return m_markup->TextAt(m_names[index]);
}

const char* CSkinNode::AttributeValue(int index) const
{
    if (index < 0 || index >= AttributeCount())
        return "";
    return m_markup->TextAt(m_values[index]);
}

bool CSkinNode::CopyAttribute(const char* name, char* buffer, int size) const
{
    const int count = AttributeCount();
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(AttributeName(i), name) != 0)
            continue;
        const char* value = AttributeValue(i);
        int copied = 0;
        while (value[copied] != '\0') {
            const int length = static_cast<int>(text::CharLength(value + copied));
            // With `size` 4 and a value of three single-byte characters and one double-byte one,
            // copying stops at 3 because 3 + 2 exceeds 4, and the last byte becomes NUL.
            if (copied + length > size)
                break;
            copied += length;
        }
        // With a size of 0 nothing is written, yet the result still tells whether the attribute
        // exists.
        if (size > 0) {
            std::memcpy(buffer, value, static_cast<size_t>(copied));
            std::memset(buffer + copied, 0, static_cast<size_t>(size - copied));
        }
        return true;
    }
    return false;
}

void CSkinNode::MapAttributes() const
{
    m_attributeCount = 0;
    const SkinElement& element = m_markup->Element(m_element);
    const char* const text = m_markup->TextAt(0);
    const uint32_t end = element.contentPos;
    // Starts after the NUL that ended the name. For `<a b="x">` at offset 0, namePos is 1 and
    // contentPos 9: the scan starts at 3, takes name 3 and value 6, then stops at the '>' at 8.
    uint32_t pos = element.namePos + static_cast<uint32_t>(std::strlen(text + element.namePos)) + 1;
    const auto skipWhitespace = [&] {
        while (pos < end && static_cast<unsigned char>(text[pos]) >= 0x01 && static_cast<unsigned char>(text[pos]) <= 0x20)
            ++pos;
    };
    while (m_attributeCount < kMaxAttributes) {
        skipWhitespace();
        // The offset test comes first: in `<a>` the NUL has replaced the '>', so the scan already
        // starts at contentPos and must not read the content as attributes.
        if (pos >= end || text[pos] == '/' || text[pos] == '>')
            return;
        const uint32_t name = pos;
        pos += static_cast<uint32_t>(std::strlen(text + pos)) + 1;
        skipWhitespace();
        if (pos >= end || text[pos] != '"')
            return;
        const uint32_t value = ++pos;
        pos += static_cast<uint32_t>(std::strlen(text + pos)) + 1;
        if (pos > end)
            return;
        m_names[m_attributeCount] = name;
        m_values[m_attributeCount] = value;
        ++m_attributeCount;
    }
}

} // namespace SkinUI
