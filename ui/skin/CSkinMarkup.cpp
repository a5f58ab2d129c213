// Loading, decoding and parsing of skin markup.
//
//   loading and decoding   LoadFromString, LoadFromBuffer, Clear, Root
//   parsing                Parse, ParseChildren, ParseAttributes, DecodeText
//   failures               Fail, SetLoadError
// Reading skin files is in CSkinMarkupFile.cpp.

#include "CSkinMarkup.h"

#include "common/TextEncoding.h"

#include <cstring>
#include <string>

namespace SkinUI {

namespace {

// The load and parse failure messages.
constexpr const char* kErrorExpectedStartTag = "Expected start tag";
constexpr const char* kErrorElementName = "Error parsing element name";
constexpr const char* kErrorStartTagClosing = "Expected start-tag closing";
constexpr const char* kErrorEndTagStart = "Expected end-tag start";
constexpr const char* kErrorUnmatchedClosingTag = "Unmatched closing tag";
constexpr const char* kErrorAttributes = "Error while parsing attributes";
constexpr const char* kErrorAttributeValue = "Expected attribute value";
constexpr const char* kErrorAttributeString = "Error while parsing attribute string";
constexpr const char* kErrorNestedTooDeep = "Elements nested too deep";
constexpr const char* kErrorTextTooLarge = "Text too large";
constexpr const char* kErrorEncoding = "Unknown text encoding";
constexpr const char* kErrorByteOrderMark = "Missing byte-order mark";

// Positions are 32-bit, so a text must stay below 4 GiB.
constexpr size_t kMaxTextLength = 0xFFFFFFF0u;

bool IsWhitespace(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x01 && byte <= 0x20;
}

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':';
}

void SkipWhitespace(char*& p)
{
    while (IsWhitespace(*p))
        ++p;
}

char* SkipName(char* p)
{
    while (IsNameChar(*p))
        ++p;
    return p;
}

// The character after the one at `p`, never past the terminator.
char* NextChar(char* p)
{
    return *p == '\0' ? p : p + text::CharLength(p);
}

// Skips a comment, declaration or processing instruction whose '!' or '?' is at `p`: up to and
// including the first "->" (after "<!") or "?>" (after "<?"), or to the end of the text.
void SkipMarkupDeclaration(char*& p)
{
    const char closer = (*p == '!') ? '-' : '?';
    while (*p != '\0') {
        if (p[0] == closer && p[1] == '>') {
            p += 2;
            return;
        }
        p = NextChar(p);
    }
}

struct Entity {
    const char* name; // after the '&', including the ';'
    size_t length;
    char value;
};

constexpr Entity kEntities[] = {
    { "amp;", 4, '&' }, { "lt;", 3, '<' }, { "gt;", 3, '>' }, { "quot;", 5, '"' }, { "apos;", 5, '\'' },
};

} // namespace

CSkinMarkup::CSkinMarkup() = default;
CSkinMarkup::~CSkinMarkup() = default;

void CSkinMarkup::Clear()
{
    m_text.reset();
    m_elements.reset();
    m_elementCount = 0;
    m_elementCapacity = 0;
}

CSkinNode CSkinMarkup::Root() const
{
    if (m_elementCount < 2)
        return CSkinNode();
    return CSkinNode(this, 1);
}

bool CSkinMarkup::LoadFromString(const char* markup)
{
    Clear();
    const size_t length = std::strlen(markup);
    if (length > kMaxTextLength) {
        SetLoadError(kErrorTextTooLarge);
        return false;
    }
    m_text.reset(new char[length + 1]);
    std::memcpy(m_text.get(), markup, length + 1);
    if (Parse())
        return true;
    Clear();
    return false;
}

bool CSkinMarkup::LoadFromBuffer(const uint8_t* bytes, size_t length, SkinTextEncoding encoding)
{
    Clear();
    std::string decoded;
    switch (encoding) {
    case SkinTextEncoding::Utf8: {
        const bool mark = length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
        const size_t skip = mark ? 3 : 0;
        decoded = text::Utf8ToAnsiSubstituting(
            std::string_view(reinterpret_cast<const char*>(bytes) + skip, length - skip));
        break;
    }
    case SkinTextEncoding::Utf16: {
        const bool little = length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
        const bool big = length >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
        if (!little && !big) {
            SetLoadError(kErrorByteOrderMark);
            return false;
        }
        // The code units after the mark, assembled in the mark's byte order; a last odd byte is
        // not a code unit.
        std::u16string units(length / 2 - 1, u'\0');
        for (size_t i = 0; i < units.size(); ++i) {
            const uint8_t first = bytes[2 + 2 * i];
            const uint8_t second = bytes[3 + 2 * i];
            units[i] = little ? static_cast<char16_t>(first | (second << 8))
                              : static_cast<char16_t>((first << 8) | second);
        }
        decoded = text::Utf16ToGbkSubstituting(units);
        break;
    }
    case SkinTextEncoding::Local:
        decoded.assign(reinterpret_cast<const char*>(bytes), length);
        break;
    default:
        SetLoadError(kErrorEncoding);
        return false;
    }
    if (decoded.size() > kMaxTextLength) {
        SetLoadError(kErrorTextTooLarge);
        return false;
    }
    m_text.reset(new char[decoded.size() + 1]);
    std::memcpy(m_text.get(), decoded.data(), decoded.size());
    m_text[decoded.size()] = '\0';
    if (Parse())
        return true;
    Clear();
    return false;
}

// --- parsing ---

bool CSkinMarkup::Parse()
{
    m_elementCount = 0;
    m_lastError[0] = '\0';
    m_lastErrorAt[0] = '\0';
    AppendElement(); // element 0 stands for the document
    char* cursor = m_text.get();
    return ParseChildren(0, cursor, 0);
}

int32_t CSkinMarkup::AppendElement()
{
    if (m_elementCount == m_elementCapacity) {
        const int32_t capacity = m_elementCapacity + m_elementCapacity / 2 + 500;
        std::unique_ptr<SkinElement[]> grown(new SkinElement[static_cast<size_t>(capacity)]);
        for (int32_t i = 0; i < m_elementCount; ++i)
            grown[i] = m_elements[i];
        m_elements = std::move(grown);
        m_elementCapacity = capacity;
    }
    m_elements[m_elementCount] = SkinElement();
    return m_elementCount++;
}

bool CSkinMarkup::ParseChildren(uint32_t parent, char*& p, int depth)
{
    char* const base = m_text.get();
    // Only the document and the root may end with the text; deeper elements must be closed.
    const bool mayEnd = parent == 0 || parent == 1;
    int32_t previous = 0;
    for (;;) {
        SkipWhitespace(p);
        if (*p == '\0' && mayEnd)
            return true;
        if (*p != '<')
            return Fail(kErrorExpectedStartTag, p);
        if (p[1] == '/')
            return true; // the caller's end tag
        ++p;
        SkipWhitespace(p);
        if (*p == '!' || *p == '?') {
            SkipMarkupDeclaration(p);
            continue;
        }
        if (depth >= kMaxDepth)
            return Fail(kErrorNestedTooDeep, p);

        const int32_t element = AppendElement();
        m_elements[element].namePos = static_cast<uint32_t>(p - base);
        m_elements[element].parent = parent;
        if (previous != 0)
            m_elements[previous].nextSibling = element;
        else if (parent != 0)
            m_elements[parent].firstChild = element;
        previous = element;

        char* const name = p;
        char* const nameEnd = SkipName(p);
        const size_t nameLength = static_cast<size_t>(nameEnd - name);
        p = nameEnd;
        if (*p == '\0')
            return Fail(kErrorElementName, nullptr);
        if (!ParseAttributes(p))
            return false;
        SkipWhitespace(p);
        if (p[0] == '/' && p[1] == '>') {
            m_elements[element].contentPos = static_cast<uint32_t>(p - base);
            p += 2;
            *nameEnd = '\0';
            continue;
        }
        if (*p != '>')
            return Fail(kErrorStartTagClosing, p);
        ++p;
        m_elements[element].contentPos = static_cast<uint32_t>(p - base);

        DecodeText(p, '<'); // character data: decoded, but nobody reads it
        if (*p == '\0') {
            if (!mayEnd)
                return Fail(kErrorEndTagStart, nullptr);
            *nameEnd = '\0'; // the element stays open at the end of the text
            return true;
        }
        if (p[1] != '/' && !ParseChildren(static_cast<uint32_t>(element), p, depth + 1))
            return false;
        if (p[0] == '<' && p[1] == '/') {
            p += 2;
            SkipWhitespace(p);
            if (std::strncmp(p, name, nameLength) != 0)
                return Fail(kErrorUnmatchedClosingTag, p);
            p += nameLength;
            SkipWhitespace(p);
            if (*p != '>')
                return Fail(kErrorUnmatchedClosingTag, NextChar(p));
            ++p;
        }
        // Otherwise the text ended among the root's children, and the root stays open.
        *nameEnd = '\0';
    }
}

bool CSkinMarkup::ParseAttributes(char*& p)
{
    if (p[0] == '>' || (p[0] == '/' && p[1] == '>'))
        return true;
    // The character that ends the element name, normally whitespace, is consumed whatever it is.
    // The trail byte of a double-byte one is blanked, so that the attribute scan of CSkinNode,
    // which starts after the name's terminator, does not take it for a name.
    if (text::CharLength(p) == 2)
        p[1] = ' ';
    p += text::CharLength(p);
    for (;;) {
        SkipWhitespace(p);
        if (*p == '\0' || *p == '/' || *p == '>')
            return true;
        char* const nameEnd = SkipName(p);
        p = nameEnd;
        SkipWhitespace(p);
        if (*p != '=')
            return Fail(kErrorAttributes, p);
        // The name is terminated in place; an '=' after a blank becomes a blank, so that the
        // attribute scan of CSkinNode finds the value's quote after the terminator and blanks.
        if (p != nameEnd)
            *p = ' ';
        *nameEnd = '\0';
        ++p;
        SkipWhitespace(p);
        if (*p != '"')
            return Fail(kErrorAttributeValue, NextChar(p));
        ++p;
        char* const valueEnd = DecodeText(p, '"');
        if (*p == '\0')
            return Fail(kErrorAttributeString, nullptr);
        // The value ends at its decoded end; the bytes freed by decoding and the closing quote
        // are blanks.
        *valueEnd = '\0';
        for (char* freed = valueEnd + 1; freed <= p; ++freed)
            *freed = ' ';
        ++p;
    }
}

char* CSkinMarkup::DecodeText(char*& p, char stop)
{
    char* out = p;
    while (*p != '\0' && *p != stop) {
        if (*p == '&') {
            const Entity* match = nullptr;
            for (const Entity& entity : kEntities) {
                if (std::strncmp(p + 1, entity.name, entity.length) == 0) {
                    match = &entity;
                    break;
                }
            }
            if (match) {
                *out++ = match->value;
                p += 1 + match->length;
                continue;
            }
        }
        const size_t length = text::CharLength(p);
        for (size_t i = 0; i < length; ++i)
            *out++ = *p++;
    }
    for (char* freed = out; freed < p; ++freed)
        *freed = ' ';
    return out;
}

// --- failures ---

bool CSkinMarkup::Fail(const char* message, const char* at)
{
    std::strncpy(m_lastError, message, kLastErrorSize - 1);
    m_lastError[kLastErrorSize - 1] = '\0';
    // Copy whole characters only, so the copy never ends in the first byte of a double-byte one.
    size_t length = 0;
    if (at) {
        while (at[length] != '\0') {
            const size_t next = length + text::CharLength(at + length);
            if (next > static_cast<size_t>(kLastErrorAtSize - 1))
                break;
            length = next;
        }
        std::memcpy(m_lastErrorAt, at, length);
    }
    m_lastErrorAt[length] = '\0';
    return false;
}

void CSkinMarkup::SetLoadError(const char* message)
{
    Clear();
    Fail(message, nullptr);
}

} // namespace SkinUI
