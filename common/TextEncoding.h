#pragma once
// The installer's 8-bit text is GBK (code page 936), whatever the system's own ANSI code page is:
// the package, the skin's converted texts, the messages and every buffer hold GBK bytes. "ANSI" in
// this project's names means that code page, never the one the system happens to run with.
//
// This module is the one place that converts. GBK is read and written through code page 936 by
// its number (Windows has the table whatever its locale; Linux uses iconv), never through the
// system's code page, and every text handed to Windows goes through UTF-16 to a wide (W) call.
// UTF-8 is what Linux file names, terminals, the logs and our source files use.

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// True when the byte starts a double-byte GBK character (0x81 to 0xFE).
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

// Strict conversions between GBK, UTF-16 and UTF-8. They fail (false, `out` unspecified) on text
// the other side cannot hold: bytes or code units that are not valid in the source (a cut
// double-byte character, a bad trail byte, a lone surrogate, an overlong UTF-8 form) or a
// character GBK lacks (Hangul, most emoji).
bool GbkToUtf16(std::string_view gbk, std::u16string& out);
bool Utf16ToGbk(std::u16string_view utf16, std::string& out);
bool Utf8ToUtf16(std::string_view utf8, std::u16string& out);
bool Utf16ToUtf8(std::u16string_view utf16, std::string& out);
bool Utf8ToGbk(std::string_view utf8, std::string& out);
bool GbkToUtf8(std::string_view gbk, std::string& out);

// UTF-8 to the installer's code page; the same as Utf8ToGbk.
bool Utf8ToAnsi(std::string_view utf8, std::string& out);

// Conversions that never fail, for texts a person reads (messages, captions, skin texts): each
// sequence that is not valid in the source and each character the target lacks becomes one
// substitute, '?' (or `substitute`) in GBK and U+FFFD in UTF-16; the rest converts as the strict
// forms do.
std::u16string GbkToUtf16Substituting(std::string_view gbk);
std::string Utf16ToGbkSubstituting(std::u16string_view utf16, char substitute = '?');
std::string Utf8ToAnsiSubstituting(std::string_view utf8);
std::string Utf16ToAnsiSubstituting(std::u16string_view utf16);

// The code point of the well-formed UTF-8 sequence at `pos` of `utf8`, and `pos` moved past it.
// False, and `pos` unchanged, where none starts: a stray continuation byte, an overlong form, a
// surrogate, a value above U+10FFFF, or a sequence cut short or broken by a byte that does not
// continue it.
bool DecodeUtf8(std::string_view utf8, size_t& pos, uint32_t& codePoint);

// Appends the UTF-8 form of a code point up to U+10FFFF.
void AppendUtf8(std::string& out, uint32_t codePoint);

#ifdef _WIN32
// The wide forms the W calls take (wchar_t is a UTF-16 code unit on Windows).
//
// A name — a path, a registry key or value name, a program's command line — converts strictly:
// a name that is not valid GBK gives an empty text, which names nothing, rather than a guess that
// might name another file.
std::wstring WideName(std::string_view gbk);
// A text a person reads (a message box's text and caption): never fails, see GbkToUtf16Substituting.
std::wstring WideText(std::string_view gbk);
// The same for a text that may be null (a control without one); null reads as empty.
std::wstring WideText(const char* gbk);
// A name the platform gave back (a found file, a folder's path, a registry value): false when it
// holds a character GBK lacks, so that it is never confused with another name.
bool GbkFromWide(std::wstring_view wide, std::string& gbk);
// A text the platform gave back that is only compared or shown (a running program's module path).
std::string GbkFromWideSubstituting(std::wstring_view wide);
#endif

} // namespace text
