#pragma once

#include <cstdarg>

namespace SkinUI {

// An 8-bit text in the ANSI code page with a 64-byte inline buffer: texts of up to 62 bytes need no
// heap block, which is why it is passed by value freely. Every search and comparison steps through
// whole characters, so a double-byte character is never split and a trail byte never matches.
// Positions and lengths are in bytes.
class CUIString {
public:
    static constexpr int kInlineSize = 64;
    // The longest text kept inline; one byte more moves it to the heap.
    static constexpr int kMaxInlineLength = 62;

    CUIString();
    CUIString(char ch);
    CUIString(const char* text, int length = -1);
    CUIString(const CUIString& other);
    ~CUIString();

    void Assign(const char* text, int length = -1);
    void Append(const char* text);
    void Empty();

    const char* GetData() const { return m_text; }
    int GetLength() const;
    bool IsEmpty() const { return m_text[0] == '\0'; }
    // No range check: the position must lie within the text.
    char GetAt(int position) const { return m_text[position]; }
    bool IsInline() const { return m_text == m_inline; }

    int Compare(const char* text) const;
    int CompareNoCase(const char* text) const;
    int Find(char ch, int start = 0) const;
    int Find(const char* text, int start = 0) const;
    int ReverseFind(char ch) const;
    CUIString Left(int count) const;
    CUIString Mid(int position, int length = -1) const;
    int Replace(const char* from, const char* to);
    void MakeLower();
    // printf-style; the result is cut to 63 bytes (never inside a double-byte character).
    int Format(const char* format, ...);
    int FormatArgs(const char* format, va_list arguments);

    CUIString& operator=(const CUIString& other);
    CUIString& operator=(const char* text);
    CUIString& operator=(char ch);
    CUIString& operator+=(const CUIString& other);
    CUIString& operator+=(const char* text);
    CUIString& operator+=(char ch);
    CUIString operator+(const char* text) const;
    bool operator==(const char* text) const { return Compare(text) == 0; }
    bool operator!=(const char* text) const { return Compare(text) != 0; }
    operator const char*() const { return m_text; }

private:
    char* m_text; // the inline buffer or a heap block of at least length + 1 bytes
    char m_inline[kInlineSize];
};

} // namespace SkinUI
