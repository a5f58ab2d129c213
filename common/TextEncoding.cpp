#include "TextEncoding.h"

#ifdef _WIN32
#include <windows.h>
#else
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

} // namespace text
