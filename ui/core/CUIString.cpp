/*
 * Keeps a NUL-terminated text in the inline buffer up to 62 bytes and in a malloc block beyond
 * that, with m_text pointing at whichever is in use. Assign and Append choose the storage for new
 * text, and the operators, Format and Replace build on them. The length is not stored, so
 * GetLength scans the text on each call. Searches walk from the first byte even when given a later
 * start, because a trail byte can only be recognised by stepping over its lead byte.
 */
#include "CUIString.h"

#include "common/TextEncoding.h"
#include "ui/core/AsciiCase.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace SkinUI {

namespace {

bool IsLead(const char* p) { return text::IsLeadByte(static_cast<unsigned char>(*p)); }

// Length of the character at `p` inside a NUL-terminated text.
size_t Step(const char* p) { return text::CharLength(p); }

// Compares character by character: double-byte characters as units (their bytes in order), single
// bytes optionally folded to lower case.
int CompareText(const char* a, const char* b, bool ignoreCase)
{
    for (;;) {
        const size_t lengthA = Step(a);
        const size_t lengthB = Step(b);
        // The shorter character is padded with zero bytes, so a text that ends first sorts lower:
        // "ab" against "a" compares 'b' with 0 and gives 1.
        for (size_t i = 0; i < lengthA || i < lengthB; ++i) {
            unsigned char ca = i < lengthA ? static_cast<unsigned char>(a[i]) : 0;
            unsigned char cb = i < lengthB ? static_cast<unsigned char>(b[i]) : 0;
            if (ignoreCase && lengthA == 1)
                ca = static_cast<unsigned char>(LowerAscii(static_cast<char>(ca)));
            if (ignoreCase && lengthB == 1)
                cb = static_cast<unsigned char>(LowerAscii(static_cast<char>(cb)));
            if (ca != cb)
                return ca < cb ? -1 : 1;
        }
        // All bytes so far matched, so the end of one text is also the end of the other.
        if (*a == '\0')
            return 0;
        a += lengthA;
        b += lengthB;
    }
}

} // namespace

CUIString::CUIString() : m_text(m_inline) { m_inline[0] = '\0'; }

CUIString::CUIString(char ch) : m_text(m_inline)
{
    m_inline[0] = ch;
    m_inline[1] = '\0';
}

// m_text must point at the inline buffer before Assign runs, since Assign tests it to decide
// whether there is a heap block to free or resize.
CUIString::CUIString(const char* text, int length) : m_text(m_inline)
{
    m_inline[0] = '\0';
    Assign(text, length);
}

// Copying the pointer would tie this object to the other's buffer, so the text itself is copied
// into storage of its own.
CUIString::CUIString(const CUIString& other) : m_text(m_inline)
{
    m_inline[0] = '\0';
    Assign(other.m_text);
}

CUIString::~CUIString()
{
    if (!IsInline())
        std::free(m_text);
}

int CUIString::GetLength() const { return static_cast<int>(std::strlen(m_text)); }

// A negative length means up to the terminator, and a null text counts as empty. A short text
// returns a heap string to the inline buffer. A heap block is reused when the present text is at
// least as long, as that length is the only known lower bound of its size: with 100 bytes held, 80
// fit in place, while 120 need a realloc to 121.
void CUIString::Assign(const char* text, int length)
{
    if (!text)
        text = "";
    // Part of our own heap text: copy it out first, since the block may be freed or moved below.
    if (!IsInline() && text >= m_text && text <= m_text + GetLength()) {
        const CUIString copy(text, length);
        Assign(copy.m_text);
        return;
    }
    if (length < 0)
        length = static_cast<int>(std::strlen(text));
    if (length <= kMaxInlineLength) {
        if (!IsInline()) {
            std::free(m_text);
            m_text = m_inline;
        }
    } else if (IsInline() || GetLength() < length) {
        void* block = IsInline() ? std::malloc(static_cast<size_t>(length) + 1)
                                 : std::realloc(m_text, static_cast<size_t>(length) + 1);
        if (!block)
            std::abort(); // as the platform's allocator does on failure
        m_text = static_cast<char*>(block);
    }
    // Copy at most `length` bytes, stopping at the text's end and never keeping half a character.
    int position = 0;
    // With a single byte followed by two double-byte characters and a length of 4, the copy stops
    // after 3 bytes, because the last character would lose its trail byte.
    while (position < length && text[position] != '\0') {
        if (IsLead(text + position) && (position + 1 >= length || text[position + 1] == '\0'))
            break;
        const int step = static_cast<int>(Step(text + position));
        std::memmove(m_text + position, text + position, static_cast<size_t>(step));
        position += step;
    }
    m_text[position] = '\0';
}

void CUIString::Append(const char* text)
{
    if (!text || !*text)
        return;
    const int current = GetLength();
    const int added = static_cast<int>(std::strlen(text));
    const int total = current + added;
    // 60 bytes plus 2 stay inline; 60 plus 3 make 63 and move to a block of 64 with the
    // terminator.
    if (total > kMaxInlineLength) {
        char* block = nullptr;
        if (IsInline()) {
            block = static_cast<char*>(std::malloc(static_cast<size_t>(total) + 1));
            if (block)
                std::memcpy(block, m_inline, static_cast<size_t>(current) + 1);
        } else {
            block = static_cast<char*>(std::realloc(m_text, static_cast<size_t>(total) + 1));
        }
        if (!block)
            std::abort();
        // `text` may point into the old inline buffer, which stays valid; a heap text appended to
        // itself moved with realloc, so read it from its new place.
        if (!IsInline() && text >= m_text && text <= m_text + current)
            text = block + (text - m_text);
        m_text = block;
    }
    // The length was measured beforehand because this copy overwrites the old terminator, which is
    // also the end of `text` when that points into this string.
    std::memmove(m_text + current, text, static_cast<size_t>(added));
    m_text[total] = '\0';
}

void CUIString::Empty()
{
    if (!IsInline())
        std::free(m_text);
    m_text = m_inline;
    m_inline[0] = '\0';
}

int CUIString::Compare(const char* text) const { return CompareText(m_text, text ? text : "", false); }

int CUIString::CompareNoCase(const char* text) const { return CompareText(m_text, text ? text : "", true); }

int CUIString::Find(char ch, int start) const
{
    const int length = GetLength();
    // Start 0 is let through even for an empty text, where the loop ends at once and gives -1.
    if (start != 0 && (start < 0 || start >= length))
        return -1;
    for (int i = 0; m_text[i] != '\0'; i += static_cast<int>(Step(m_text + i))) {
        // A lead byte equal to `ch` does not count while a trail byte follows it, so only
        // single-byte characters match. A start in the middle of a character takes effect from the
        // next one.
        if (i >= start && m_text[i] == ch && !(IsLead(m_text + i) && m_text[i + 1] != '\0'))
            return i;
    }
    return -1;
}

int CUIString::Find(const char* text, int start) const
{
    const int length = GetLength();
    if (!text || start < 0 || start > length)
        return -1;
    const size_t textLength = std::strlen(text);
    for (int i = 0;; i += static_cast<int>(Step(m_text + i))) {
        // Tested before the end check so that an empty `text` matches at the terminator too:
        // searching for it from the length returns the length.
        if (i >= start && std::strncmp(m_text + i, text, textLength) == 0)
            return i;
        if (m_text[i] == '\0')
            return -1;
    }
}

// Walks forward and remembers the last hit, since going backwards could not tell a trail byte from
// a single byte.
int CUIString::ReverseFind(char ch) const
{
    int found = -1;
    for (int i = 0; m_text[i] != '\0'; i += static_cast<int>(Step(m_text + i))) {
        if (m_text[i] == ch && !(IsLead(m_text + i) && m_text[i + 1] != '\0'))
            found = i;
    }
    return found;
}

// The count is clamped to the text, and the result is one byte shorter when the cut would split a
// double-byte character.
CUIString CUIString::Left(int count) const
{
    const int length = GetLength();
    if (count < 0)
        count = 0;
    if (count > length)
        count = length;
    return CUIString(m_text, count);
}

CUIString CUIString::Mid(int position, int length) const
{
    const int total = GetLength();
    if (position < 0 || position > total)
        return CUIString();
    // A negative or too long length means the rest of the text: position 3 and length 10 in a
    // 5-byte text give the last 2 bytes.
    if (length < 0 || position + length > total)
        length = total - position;
    if (length <= 0)
        return CUIString();
    return CUIString(m_text + position, length);
}

int CUIString::Replace(const char* from, const char* to)
{
    if (!from || !*from)
        return 0;
    if (!to)
        to = "";
    const int fromLength = static_cast<int>(std::strlen(from));
    const int toLength = static_cast<int>(std::strlen(to));
    int count = 0;
    // The search resumes behind the inserted text, so a replacement containing `from` cannot loop
    // forever: "a" to "aa" in "aba" gives "aaba", goes on from 2, finds 3, and ends with "aabaa"
    // and a count of 2.
    for (int position = Find(from, 0); position >= 0; position = Find(from, position + toLength)) {
        CUIString result = Left(position);
        result += to;
        result += Mid(position + fromLength);
        Assign(result.GetData());
        ++count;
    }
    return count;
}

// Folding keeps the length, so it works in place in either storage.
void CUIString::MakeLower()
{
    for (char* p = m_text; *p != '\0'; p += Step(p)) {
        if (!IsLead(p))
            *p = LowerAscii(*p);
    }
}

int CUIString::FormatArgs(const char* format, va_list arguments)
{
    // Formatting into a local buffer leaves this text untouched until the end, so it may itself be
    // one of the arguments.
    char buffer[kInlineSize] = {};
    // Up to 63 bytes and the terminator: the whole inline buffer.
    std::vsnprintf(buffer, sizeof buffer, format ? format : "", arguments);
    // A full 63-byte result is over the inline limit and goes to the heap. The length returned is
    // that of the text kept, not of the uncut result.
    Assign(buffer);
    return GetLength();
}

int CUIString::Format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int length = FormatArgs(format, arguments);
    va_end(arguments);
    return length;
}

CUIString& CUIString::operator=(const CUIString& other)
{
    if (this != &other)
        Assign(other.m_text);
    return *this;
}

// A null text empties the string, as in Assign.
CUIString& CUIString::operator=(const char* text)
{
    Assign(text);
    return *this;
}

CUIString& CUIString::operator=(char ch)
{
    const char text[2] = { ch, '\0' };
    Assign(text);
    return *this;
}

CUIString& CUIString::operator+=(const CUIString& other)
{
    if (this == &other) {
        const CUIString copy(other);
        Append(copy.m_text);
    } else {
        Append(other.m_text);
    }
    return *this;
}

CUIString& CUIString::operator+=(const char* text)
{
    Append(text);
    return *this;
}

CUIString& CUIString::operator+=(char ch)
{
    const char text[2] = { ch, '\0' };
    Append(text);
    return *this;
}

// Works on a copy, so this string is unchanged; a null text adds nothing.
CUIString CUIString::operator+(const char* text) const
{
    CUIString result(*this);
    result.Append(text);
    return result;
}

} // namespace SkinUI
