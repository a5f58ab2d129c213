#pragma once
// The system's 8-bit text is in the ANSI code page: GBK (code page 936) on the target PCs. These
// helpers step through such text by whole characters and convert it to and from UTF-8, which is
// what Linux file names, terminals and our source files use.

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// True when the byte starts a double-byte character of the ANSI code page.
bool IsLeadByte(unsigned char byte);

// The byte length of the character at `p`: 2 for a complete double-byte character, else 1. A lead
// byte followed by the terminating zero counts as 1, so a walk never steps past the end.
inline size_t CharLength(const char* p)
{
    return (IsLeadByte(static_cast<unsigned char>(p[0])) && p[1] != '\0') ? 2 : 1;
}

// The same for a counted text: the character at `pos` of `s`, never past its end.
inline size_t CharLength(std::string_view s, size_t pos)
{
    return (pos + 1 < s.size() && IsLeadByte(static_cast<unsigned char>(s[pos]))) ? 2 : 1;
}

// Code page 936 conversions. They fail (false, `out` unspecified) on text the other side cannot
// hold, such as a character GBK lacks or bytes that are not valid in the source encoding.
bool Utf8ToGbk(std::string_view utf8, std::string& out);
bool GbkToUtf8(std::string_view gbk, std::string& out);

// GBK text as UTF-16 (code units in host order), for what Windows stores as UTF-16, such as an
// executable's version resource. Fails on bytes that are not GBK.
bool GbkToUtf16(std::string_view gbk, std::u16string& out);

// UTF-8 as UTF-16, for the same; fails on bytes that are not UTF-8.
bool Utf8ToUtf16(std::string_view utf8, std::u16string& out);

// UTF-8 to the system's ANSI code page (GBK on Linux, where the tests stand in for it).
bool Utf8ToAnsi(std::string_view utf8, std::string& out);

// Conversions to the ANSI code page that never fail, the way the platform converts when it is not
// asked to check: each sequence that is not valid in the source and each character the code page
// lacks becomes the code page's default character '?'. Skin files are read this way.
std::string Utf8ToAnsiSubstituting(std::string_view utf8);
std::string Utf16ToAnsiSubstituting(std::u16string_view utf16);

// The code point of the well-formed UTF-8 sequence at `pos` of `utf8`, and `pos` moved past it.
// False, and `pos` unchanged, where none starts: a stray continuation byte, an overlong form, a
// surrogate, a value above U+10FFFF, or a sequence cut short or broken by a byte that does not
// continue it.
bool DecodeUtf8(std::string_view utf8, size_t& pos, uint32_t& codePoint);

// Appends the UTF-8 form of a code point up to U+10FFFF.
void AppendUtf8(std::string& out, uint32_t codePoint);

} // namespace text

#ifdef _WIN32
namespace text {

// Code page 936 to and from UTF-16 for the platform's wide calls, with the code page named
// explicitly so that no conversion follows the system's ANSI code page. Neither fails: a byte
// sequence that is not GBK becomes the code page's replacement character, and a character GBK
// lacks becomes '?', as the system itself shows them. A null text reads as an empty one.
std::wstring GbkToWide(std::string_view gbk);
std::wstring GbkToWide(const char* gbk);
std::string WideToGbk(std::wstring_view wide);

} // namespace text
#endif

namespace text {

// UTF-8 and UTF-16 to GBK that never fail, as the skin reader takes its files: like the
// substituting conversions above, but always into code page 936 rather than the system's ANSI
// code page, so that a skin's texts read the same under any locale.
std::string Utf8ToGbkSubstituting(std::string_view utf8);
std::string Utf16ToGbkSubstituting(std::u16string_view utf16);

} // namespace text
