#include "TextEncoding.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace text {

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The number of code units of the code point at `pos`: 2 for a surrogate pair, else 1. A lone
// surrogate counts as 1 and is reported through `valid`.
size_t Utf16Length(std::u16string_view s, size_t pos, bool& valid)
{
    const char16_t unit = s[pos];
    if (IsHighSurrogate(unit) && pos + 1 < s.size() && IsLowSurrogate(s[pos + 1])) {
        valid = true;
        return 2;
    }
    valid = !IsHighSurrogate(unit) && !IsLowSurrogate(unit);
    return 1;
}

bool IsWellFormedUtf16(std::u16string_view s)
{
    for (size_t i = 0; i < s.size();) {
        bool valid = true;
        i += Utf16Length(s, i, valid);
        if (!valid)
            return false;
    }
    return true;
}

// The length of the well-formed UTF-8 sequence at `p` (at most `left` bytes), or 0 when there is none.
size_t Utf8SequenceLength(const unsigned char* p, size_t left)
{
    const unsigned lead = p[0];
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (left < length || p[1] < low || p[1] > high)
        return 0;
    for (size_t i = 2; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

// The code point of a well-formed sequence of `length` bytes.
char32_t DecodeUtf8(const unsigned char* p, size_t length)
{
    if (length == 1)
        return p[0];
    char32_t point = p[0] & (0xFF >> (length + 1));
    for (size_t i = 1; i < length; ++i)
        point = (point << 6) | (p[i] & 0x3F);
    return point;
}

void AppendUtf16(char32_t point, std::u16string& out)
{
    if (point < 0x10000) {
        out += static_cast<char16_t>(point);
        return;
    }
    point -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (point >> 10));
    out += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
}

// How many GBK bytes one substitute stands for when the character at `pos` does not convert: a
// lead byte with a byte of the trail range after it is one (unknown) character; any other byte
// is a character of its own, so that a bad lead byte never swallows the ASCII after it.
size_t GbkSubstitutedLength(std::string_view gbk, size_t pos)
{
    if (CharLength(gbk, pos) != 2)
        return 1;
    const unsigned char trail = static_cast<unsigned char>(gbk[pos + 1]);
    return (trail >= 0x40 && trail <= 0xFE && trail != 0x7F) ? 2 : 1;
}

#ifdef _WIN32

constexpr UINT kGbkCodePage = 936;

bool ToWide(std::string_view gbk, std::wstring& out)
{
    out.clear();
    if (gbk.empty())
        return true;
    if (gbk.size() > 0x7FFFFFFF)
        return false;
    const int inLength = static_cast<int>(gbk.size());
    const int length = ::MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, gbk.data(), inLength, nullptr, 0);
    if (length <= 0)
        return false;
    out.assign(static_cast<size_t>(length), L'\0');
    return ::MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, gbk.data(), inLength, out.data(), length) ==
           length;
}

bool FromWide(std::wstring_view wide, std::string& out)
{
    out.clear();
    if (wide.empty())
        return true;
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16 code units");
    if (wide.size() > 0x7FFFFFFF ||
        !IsWellFormedUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size())))
        return false;
    const int inLength = static_cast<int>(wide.size());
    // No best fit: a character GBK lacks must not quietly become a similar one (another file name).
    BOOL lossy = FALSE;
    const int length = ::WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), inLength, nullptr, 0,
                                             nullptr, &lossy);
    if (length <= 0 || lossy)
        return false;
    out.assign(static_cast<size_t>(length), '\0');
    return ::WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), inLength, out.data(), length,
                                 nullptr, &lossy) == length &&
           !lossy;
}

#else

// One conversion descriptor per direction and thread, opened on first use: the substituting
// conversions go character by character through damaged text, and opening a descriptor for each
// character made them hundreds of times slower than the conversion itself.
class IconvDescriptor {
public:
    IconvDescriptor(const char* from, const char* to) : m_cd(::iconv_open(to, from)) {}
    ~IconvDescriptor()
    {
        if (Valid())
            ::iconv_close(m_cd);
    }
    IconvDescriptor(const IconvDescriptor&) = delete;
    IconvDescriptor& operator=(const IconvDescriptor&) = delete;

    bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return m_cd; }

private:
    iconv_t m_cd;
};

enum class IconvDirection { GbkToUtf16, Utf16ToGbk };

iconv_t DescriptorFor(IconvDirection direction)
{
    thread_local IconvDescriptor fromGbk("GBK", "UTF-16LE");
    thread_local IconvDescriptor toGbk("UTF-16LE", "GBK");
    return (direction == IconvDirection::GbkToUtf16 ? fromGbk : toGbk).Get();
}

// iconv between GBK and UTF-16LE, strict: no transliteration, and an irreversible conversion
// (rc > 0) counts as a character the target lacks.
bool Iconv(IconvDirection direction, const char* in, size_t size, std::string& out)
{
    out.clear();
    if (size == 0)
        return true;
    iconv_t cd = DescriptorFor(direction);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // Each conversion starts from the initial state, whatever the last one left.
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // A GBK byte gives at most one UTF-16 unit (2 bytes), a UTF-16 unit at most 2 GBK bytes.
    out.assign(size * 2 + 4, '\0');
    char* inPtr = const_cast<char*>(in);
    size_t inLeft = size;
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const size_t rc = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    if (rc == static_cast<size_t>(-1) || inLeft != 0 || rc != 0)
        return false;
    out.resize(out.size() - outLeft);
    return true;
}

#endif

} // namespace

bool IsLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

bool GbkToUtf16(std::string_view gbk, std::u16string& out)
{
#ifdef _WIN32
    std::wstring wide;
    if (!ToWide(gbk, wide))
        return false;
    out.assign(wide.begin(), wide.end());
    return true;
#else
    std::string bytes;
    if (!Iconv(IconvDirection::GbkToUtf16, gbk.data(), gbk.size(), bytes) || bytes.size() % 2 != 0)
        return false;
    out.resize(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return true;
#endif
}

bool Utf16ToGbk(std::u16string_view utf16, std::string& out)
{
#ifdef _WIN32
    return FromWide(std::wstring_view(reinterpret_cast<const wchar_t*>(utf16.data()), utf16.size()), out);
#else
    if (!IsWellFormedUtf16(utf16)) {
        out.clear();
        return false;
    }
    std::string bytes(utf16.size() * 2, '\0');
    for (size_t i = 0; i < utf16.size(); ++i) {
        bytes[2 * i] = static_cast<char>(utf16[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(utf16[i] >> 8);
    }
    return Iconv(IconvDirection::Utf16ToGbk, bytes.data(), bytes.size(), out);
#endif
}

bool Utf8ToUtf16(std::string_view utf8, std::u16string& out)
{
    out.clear();
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    for (size_t i = 0; i < utf8.size();) {
        const size_t length = Utf8SequenceLength(bytes + i, utf8.size() - i);
        if (length == 0)
            return false;
        AppendUtf16(DecodeUtf8(bytes + i, length), out);
        i += length;
    }
    return true;
}

bool Utf16ToUtf8(std::u16string_view utf16, std::string& out)
{
    out.clear();
    bool valid = true;
    for (size_t i = 0; i < utf16.size();) {
        const size_t units = Utf16Length(utf16, i, valid);
        if (!valid)
            return false;
        char32_t point = utf16[i];
        if (units == 2)
            point = 0x10000 + ((char32_t(utf16[i]) - 0xD800) << 10) + (char32_t(utf16[i + 1]) - 0xDC00);
        i += units;
        AppendUtf8(out, point);
    }
    return true;
}

bool Utf8ToGbk(std::string_view utf8, std::string& out)
{
    std::u16string utf16;
    if (!Utf8ToUtf16(utf8, utf16)) {
        out.clear();
        return false;
    }
    return Utf16ToGbk(utf16, out);
}

bool GbkToUtf8(std::string_view gbk, std::string& out)
{
    std::u16string utf16;
    if (!GbkToUtf16(gbk, utf16)) {
        out.clear();
        return false;
    }
    return Utf16ToUtf8(utf16, out);
}

bool Utf8ToAnsi(std::string_view utf8, std::string& out) { return Utf8ToGbk(utf8, out); }

std::u16string GbkToUtf16Substituting(std::string_view gbk)
{
    std::u16string out;
    if (GbkToUtf16(gbk, out))
        return out;
    // Character by character, so that one bad byte costs one substitute and not the whole text.
    out.clear();
    std::u16string piece;
    for (size_t i = 0; i < gbk.size();) {
        const size_t length = CharLength(gbk, i);
        if (GbkToUtf16(gbk.substr(i, length), piece)) {
            out += piece;
            i += length;
        } else {
            out += kReplacement;
            i += GbkSubstitutedLength(gbk, i);
        }
    }
    return out;
}

std::string Utf16ToGbkSubstituting(std::u16string_view utf16, char substitute)
{
    std::string out;
    if (Utf16ToGbk(utf16, out))
        return out;
    out.clear();
    std::string piece;
    bool valid = true;
    for (size_t i = 0; i < utf16.size();) {
        const size_t units = Utf16Length(utf16, i, valid);
        if (valid && Utf16ToGbk(utf16.substr(i, units), piece))
            out += piece;
        else
            out += substitute;
        i += units;
    }
    return out;
}

std::string Utf16ToAnsiSubstituting(std::u16string_view utf16) { return Utf16ToGbkSubstituting(utf16); }

std::string Utf8ToAnsiSubstituting(std::string_view utf8)
{
    std::string out;
    if (Utf8ToGbk(utf8, out))
        return out;
    out.clear();
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    std::u16string point;
    std::string piece;
    for (size_t i = 0; i < utf8.size();) {
        const size_t length = Utf8SequenceLength(bytes + i, utf8.size() - i);
        if (length == 0) {
            out += '?'; // one substitute per byte that starts no well-formed sequence
            ++i;
            continue;
        }
        point.clear();
        AppendUtf16(DecodeUtf8(bytes + i, length), point);
        out += Utf16ToGbk(point, piece) ? piece : std::string("?");
        i += length;
    }
    return out;
}

bool DecodeUtf8(std::string_view utf8, size_t& pos, uint32_t& codePoint)
{
    if (pos >= utf8.size())
        return false;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(utf8.data()) + pos;
    const size_t length = Utf8SequenceLength(bytes, utf8.size() - pos);
    if (length == 0)
        return false;
    codePoint = DecodeUtf8(bytes, length);
    pos += length;
    return true;
}

void AppendUtf8(std::string& out, uint32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

#ifdef _WIN32

std::wstring WideName(std::string_view gbk)
{
    std::wstring wide;
    return ToWide(gbk, wide) ? wide : std::wstring();
}

std::wstring WideText(std::string_view gbk)
{
    const std::u16string utf16 = GbkToUtf16Substituting(gbk);
    return std::wstring(utf16.begin(), utf16.end());
}

std::wstring WideText(const char* gbk) { return gbk != nullptr ? WideText(std::string_view(gbk)) : std::wstring(); }

bool GbkFromWide(std::wstring_view wide, std::string& gbk) { return FromWide(wide, gbk); }

std::string GbkFromWideSubstituting(std::wstring_view wide)
{
    return Utf16ToGbkSubstituting(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

#endif

} // namespace text
