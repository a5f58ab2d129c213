#include "TextEncoding.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <algorithm>
#include <cerrno>
#include <iconv.h>
#endif

namespace text {

namespace {

constexpr unsigned kGbkCodePage = 936;

#ifdef _WIN32

bool Convert(std::string_view in, unsigned fromPage, unsigned toPage, std::string& out)
{
    out.clear();
    if (in.empty())
        return true;
    const int inLength = static_cast<int>(in.size());
    const int wideLength = ::MultiByteToWideChar(fromPage, MB_ERR_INVALID_CHARS, in.data(), inLength, nullptr, 0);
    if (wideLength <= 0)
        return false;
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    ::MultiByteToWideChar(fromPage, MB_ERR_INVALID_CHARS, in.data(), inLength, wide.data(), wideLength);

    BOOL lossy = FALSE;
    // The default-character check is not allowed for UTF-8 as the target.
    BOOL* lossyCheck = (toPage == CP_UTF8) ? nullptr : &lossy;
    const DWORD flags = (toPage == CP_UTF8) ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    const int outLength = ::WideCharToMultiByte(toPage, flags, wide.data(), wideLength, nullptr, 0, nullptr, lossyCheck);
    if (outLength <= 0 || lossy)
        return false;
    out.assign(static_cast<size_t>(outLength), '\0');
    ::WideCharToMultiByte(toPage, flags, wide.data(), wideLength, out.data(), outLength, nullptr, lossyCheck);
    return !lossy;
}

#else

bool Convert(std::string_view in, const char* from, const char* to, std::string& out)
{
    out.clear();
    if (in.empty())
        return true;
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // GBK never takes more than 2 bytes where UTF-8 takes 3, and UTF-8 at most 3 per GBK double
    // byte (or 1 per single byte), so twice the input always suffices.
    out.assign(in.size() * 2 + 4, '\0');
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const size_t rc = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    ::iconv_close(cd);
    if (rc == static_cast<size_t>(-1) || inLeft != 0 || rc != 0)
        return false; // rc > 0 counts irreversible conversions: treat them as unrepresentable.
    out.resize(out.size() - outLeft);
    return true;
}

#endif

} // namespace

bool IsLeadByte(unsigned char byte)
{
#ifdef _WIN32
    return ::IsDBCSLeadByte(byte) != FALSE;
#else
    return byte >= 0x81 && byte <= 0xFE;
#endif
}

bool Utf8ToGbk(std::string_view utf8, std::string& out)
{
#ifdef _WIN32
    return Convert(utf8, CP_UTF8, kGbkCodePage, out);
#else
    (void)kGbkCodePage;
    return Convert(utf8, "UTF-8", "GBK", out);
#endif
}

bool Utf8ToAnsi(std::string_view utf8, std::string& out)
{
#ifdef _WIN32
    return Convert(utf8, CP_UTF8, CP_ACP, out);
#else
    return Utf8ToGbk(utf8, out);
#endif
}

bool GbkToUtf8(std::string_view gbk, std::string& out)
{
#ifdef _WIN32
    return Convert(gbk, kGbkCodePage, CP_UTF8, out);
#else
    return Convert(gbk, "GBK", "UTF-8", out);
#endif
}

namespace {

// Text in a code page (Windows) or an encoding (iconv) as UTF-16.
bool ToUtf16(std::string_view in,
#ifdef _WIN32
             unsigned codePage,
#else
             const char* encoding,
#endif
             std::u16string& out)
{
    out.clear();
    if (in.empty())
        return true;
#ifdef _WIN32
    const int inLength = static_cast<int>(in.size());
    const int length = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(), inLength, nullptr, 0);
    if (length <= 0)
        return false;
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(), inLength, wide.data(), length);
    out.assign(wide.begin(), wide.end());
    return true;
#else
    // UTF-16 takes at most two bytes per byte of GBK and four per four bytes of UTF-8.
    std::string bytes;
    if (!Convert(in, encoding, "UTF-16LE", bytes) || bytes.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < bytes.size(); i += 2)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                            (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return true;
#endif
}

} // namespace

bool Utf8ToUtf16(std::string_view utf8, std::u16string& out)
{
#ifdef _WIN32
    return ToUtf16(utf8, CP_UTF8, out);
#else
    return ToUtf16(utf8, "UTF-8", out);
#endif
}

bool GbkToUtf16(std::string_view gbk, std::u16string& out)
{
#ifdef _WIN32
    return ToUtf16(gbk, kGbkCodePage, out);
#else
    return ToUtf16(gbk, "GBK", out);
#endif
}

#ifdef _WIN32

namespace {

std::string WideToAnsiSubstituting(const wchar_t* wide, size_t length)
{
    std::string out;
    if (length == 0 || length > 0x7FFFFFFF)
        return out;
    const int inLength = static_cast<int>(length);
    const int outLength = ::WideCharToMultiByte(CP_ACP, 0, wide, inLength, nullptr, 0, nullptr, nullptr);
    if (outLength <= 0)
        return out;
    out.assign(static_cast<size_t>(outLength), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, wide, inLength, out.data(), outLength, nullptr, nullptr);
    return out;
}

} // namespace

std::string Utf8ToAnsiSubstituting(std::string_view utf8)
{
    if (utf8.empty() || utf8.size() > 0x7FFFFFFF)
        return std::string();
    const int inLength = static_cast<int>(utf8.size());
    const int wideLength = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLength, nullptr, 0);
    if (wideLength <= 0)
        return std::string();
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLength, wide.data(), wideLength);
    return WideToAnsiSubstituting(wide.data(), wide.size());
}

std::string Utf16ToAnsiSubstituting(std::u16string_view utf16)
{
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16 code units");
    return WideToAnsiSubstituting(reinterpret_cast<const wchar_t*>(utf16.data()), utf16.size());
}

#else

namespace {

// How many source bytes one substitution replaces: the whole character when it is well formed
// (the code page lacks it), else one byte (or one UTF-16 code unit).
size_t SkipUtf8(const char* p, size_t left)
{
    size_t length = 0;
    uint32_t codePoint = 0;
    return DecodeUtf8(std::string_view(p, left), length, codePoint) ? length : 1;
}

size_t SkipUtf16Le(const char* p, size_t left)
{
    if (left < 2)
        return left;
    const auto unit = [p](size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(p[at])) |
               (static_cast<unsigned>(static_cast<unsigned char>(p[at + 1])) << 8);
    };
    const unsigned first = unit(0);
    if (first >= 0xD800 && first <= 0xDBFF && left >= 4 && unit(2) >= 0xDC00 && unit(2) <= 0xDFFF)
        return 4;
    return 2;
}

std::string ConvertSubstituting(const char* in, size_t size, const char* from, size_t (*skip)(const char*, size_t))
{
    std::string out;
    if (size == 0)
        return out;
    iconv_t cd = ::iconv_open("GBK", from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return out;
    out.resize(size * 2 + 16);
    char* inPtr = const_cast<char*>(in);
    size_t inLeft = size;
    size_t used = 0;
    while (inLeft > 0) {
        char* outPtr = out.data() + used;
        size_t outLeft = out.size() - used;
        const size_t rc = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        used = out.size() - outLeft;
        if (rc != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ or EINVAL: a sequence the source does not allow, or a character GBK lacks.
        if (used == out.size())
            out.resize(out.size() * 2);
        out[used++] = '?';
        const size_t skipped = std::min(skip(inPtr, inLeft), inLeft);
        inPtr += skipped;
        inLeft -= skipped;
    }
    ::iconv_close(cd);
    out.resize(used);
    return out;
}

} // namespace

std::string Utf8ToAnsiSubstituting(std::string_view utf8)
{
    return ConvertSubstituting(utf8.data(), utf8.size(), "UTF-8", SkipUtf8);
}

std::string Utf16ToAnsiSubstituting(std::u16string_view utf16)
{
    std::string bytes(utf16.size() * 2, '\0');
    for (size_t i = 0; i < utf16.size(); ++i) {
        bytes[2 * i] = static_cast<char>(utf16[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(utf16[i] >> 8);
    }
    return ConvertSubstituting(bytes.data(), bytes.size(), "UTF-16LE", SkipUtf16Le);
}

#endif

bool DecodeUtf8(std::string_view utf8, size_t& pos, uint32_t& codePoint)
{
    if (pos >= utf8.size())
        return false;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(utf8[pos + i]); };
    const unsigned lead = byte(0);
    if (lead < 0x80) {
        codePoint = lead;
        ++pos;
        return true;
    }
    size_t length = 0;
    unsigned low = 0x80; // the range of the second byte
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
        return false;
    }
    if (utf8.size() - pos < length || byte(1) < low || byte(1) > high)
        return false;
    uint32_t value = lead & (0x7Fu >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return false;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    codePoint = value;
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

} // namespace text

#ifdef _WIN32

namespace text {

std::wstring GbkToWide(std::string_view gbk)
{
    std::wstring wide;
    if (gbk.empty() || gbk.size() > 0x7FFFFFFF)
        return wide;
    const int inLength = static_cast<int>(gbk.size());
    const int wideLength = ::MultiByteToWideChar(kGbkCodePage, 0, gbk.data(), inLength, nullptr, 0);
    if (wideLength <= 0)
        return wide;
    wide.assign(static_cast<size_t>(wideLength), L'\0');
    ::MultiByteToWideChar(kGbkCodePage, 0, gbk.data(), inLength, wide.data(), wideLength);
    return wide;
}

std::wstring GbkToWide(const char* gbk) { return gbk ? GbkToWide(std::string_view(gbk)) : std::wstring(); }

std::string WideToGbk(std::wstring_view wide)
{
    std::string gbk;
    if (wide.empty() || wide.size() > 0x7FFFFFFF)
        return gbk;
    const int inLength = static_cast<int>(wide.size());
    const int outLength = ::WideCharToMultiByte(kGbkCodePage, 0, wide.data(), inLength, nullptr, 0, nullptr, nullptr);
    if (outLength <= 0)
        return gbk;
    gbk.assign(static_cast<size_t>(outLength), '\0');
    ::WideCharToMultiByte(kGbkCodePage, 0, wide.data(), inLength, gbk.data(), outLength, nullptr, nullptr);
    return gbk;
}

} // namespace text

#endif

namespace text {

#ifdef _WIN32

std::string Utf8ToGbkSubstituting(std::string_view utf8)
{
    if (utf8.empty() || utf8.size() > 0x7FFFFFFF)
        return std::string();
    const int inLength = static_cast<int>(utf8.size());
    const int wideLength = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLength, nullptr, 0);
    if (wideLength <= 0)
        return std::string();
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLength, wide.data(), wideLength);
    return WideToGbk(wide);
}

std::string Utf16ToGbkSubstituting(std::u16string_view utf16)
{
    return WideToGbk(std::wstring_view(reinterpret_cast<const wchar_t*>(utf16.data()), utf16.size()));
}

#else

// On Linux the substituting conversions already target GBK.
std::string Utf8ToGbkSubstituting(std::string_view utf8) { return Utf8ToAnsiSubstituting(utf8); }
std::string Utf16ToGbkSubstituting(std::u16string_view utf16) { return Utf16ToAnsiSubstituting(utf16); }

#endif

} // namespace text
