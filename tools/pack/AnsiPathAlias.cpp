#include "AnsiPathAlias.h"

#include "common/FileSystem.h"
#include "common/TextEncoding.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace pack {

namespace {

#ifdef _WIN32

std::wstring Wide(const std::string& utf8)
{
    std::u16string wide;
    text::Utf8ToUtf16(utf8, wide);
    return std::wstring(wide.begin(), wide.end());
}

// The short form of an existing path in GBK; empty when there is none.
std::string ShortAnsiName(const std::string& nativePath)
{
    const std::wstring wide = Wide(nativePath);
    const DWORD length = ::GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (length == 0)
        return {};
    std::wstring shortName(length, L'\0');
    const DWORD written = ::GetShortPathNameW(wide.c_str(), shortName.data(), length);
    if (written == 0 || written >= length)
        return {};
    shortName.resize(written);
    // The package code opens paths as GBK, whatever the system's code page.
    std::string gbk;
    return text::GbkFromWide(shortName, gbk) ? gbk : std::string();
}

#endif

bool EndsInSeparator(const std::string& path) { return !path.empty() && (path.back() == '\\' || path.back() == '/'); }

} // namespace

AnsiPathAlias::~AnsiPathAlias()
{
#ifndef _WIN32
    if (m_descriptor >= 0)
        ::close(m_descriptor);
#endif
}

bool AnsiPathAlias::Open(const std::string& nativePath, Kind kind, std::string& error)
{
    m_native = nativePath;
    std::string ansi;
    if (files::NativeToAnsiPath(nativePath, ansi)) {
        m_ansi = ansi;
    } else {
#ifdef _WIN32
        m_ansi = ShortAnsiName(nativePath);
        if (m_ansi.empty()) {
            error = nativePath + " has no name in the installer's code page and its volume gives it no short name";
            return false;
        }
#else
        // The descriptor stays open while the alias is used: the package code opens the file (or
        // files below the folder) through it again, as often as it likes.
        const int flags = O_RDONLY | O_CLOEXEC | (kind == Kind::Folder ? O_DIRECTORY : 0);
        m_descriptor = ::open(nativePath.c_str(), flags);
        if (m_descriptor < 0) {
            error = "cannot open " + nativePath;
            return false;
        }
        m_ansi = "Z:\\proc\\self\\fd\\" + std::to_string(m_descriptor);
        // The last level of a folder that the package code creates must be a folder of its own,
        // not the descriptor's link: "." below the link is the folder itself.
        if (kind == Kind::Folder)
            m_ansi += "\\.";
#endif
    }
    if (kind == Kind::Folder && !EndsInSeparator(m_ansi))
        m_ansi += '\\';
    return true;
}

std::string AnsiPathAlias::Shown(const std::string& ansi) const
{
    std::string folder = m_ansi;
    if (ansi.compare(0, folder.size(), folder) != 0) {
        std::string utf8;
        return text::GbkToUtf8(ansi, utf8) ? utf8 : ansi;
    }
    std::string rest;
    if (!text::GbkToUtf8(ansi.substr(folder.size()), rest))
        rest = ansi.substr(folder.size());
    std::string native = m_native;
    if (!EndsInSeparator(native))
        native += '/';
    return native + rest;
}

} // namespace pack
