#pragma once
// A read-only cursor into a loaded CSkinMarkup: one element and, built on the first attribute
// query and kept in the node, the positions of its attributes. A small value, freely copied; it
// must not outlive the markup it came from, nor be used after that markup's Clear or next load.

#include <cstdint>

namespace SkinUI {

class CSkinMarkup;

class CSkinNode {
public:
    // Attributes beyond this many are not listed.
    static constexpr int kMaxAttributes = 64;

    // An invalid node: every query answers none, false or 0.
    CSkinNode() = default;

    bool IsValid() const { return m_markup != nullptr; }
    // The element name; null for an invalid node.
    const char* Name() const;
    CSkinNode FirstChild() const;
    CSkinNode NextSibling() const;
    bool HasChildren() const;
    bool HasAttributes() const { return AttributeCount() > 0; }

    int AttributeCount() const;
    // The index-th name or value in document order; "" for an index outside 0 .. count - 1.
    const char* AttributeName(int index) const;
    const char* AttributeValue(int index) const;
    // Copies the value of the first attribute named exactly `name` into `buffer`: at most `size`
    // bytes, never ending in the first byte of a double-byte character, the rest of the `size`
    // bytes filled with NULs. No terminator is added when the value fills all `size` bytes.
    // False when there is no such attribute.
    bool CopyAttribute(const char* name, char* buffer, int size) const;

private:
    friend class CSkinMarkup;
    CSkinNode(const CSkinMarkup* markup, int element) : m_markup(markup), m_element(element) {}

    // Finds the attributes by scanning the start tag, which parsing left as NUL-terminated
    // names and values.
    void MapAttributes() const;

    const CSkinMarkup* m_markup = nullptr;
    int m_element = 0;
    mutable int m_attributeCount = -1; // -1 until the attributes are first asked for
    mutable uint32_t m_names[kMaxAttributes] = {};
    mutable uint32_t m_values[kMaxAttributes] = {};
};

} // namespace SkinUI
