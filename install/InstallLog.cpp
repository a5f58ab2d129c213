#include "InstallLog.h"

#include "common/OutputFile.h"
#include "common/TextEncoding.h"

#include <ctime>

std::string InstallLog::LocalTimestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    return stamp;
}

namespace {

// Creates every missing folder the file lies in, one level at a time (whole characters: a trail
// byte 0x5C is no separator). Empty on success, else what failed.
std::string CreateFoldersOf(const std::string& path)
{
    for (size_t i = 0; i < path.size(); i += text::CharLength(path, i)) {
        if ((path[i] != '\\' && path[i] != '/') || i == 0 || path[i - 1] == ':' || path[i - 1] == '\\')
            continue; // a drive, a root or the start of a network path is no folder to make
        const std::string folder = path.substr(0, i);
        if (files::IsDirectory(folder.c_str()) || files::CreateDirectoryLevel(folder.c_str()))
            continue;
        const files::SystemError error = files::LastSystemError();
        if (!files::IsDirectory(folder.c_str()))
            return "creating the folder " + folder + ": " + error.text;
    }
    return {};
}

} // namespace

bool InstallLog::Open(const std::string& ansiPath, Clock clock)
{
    m_clock = std::move(clock);
    m_openFailure.clear();
    m_file = files::OpenAnsi(ansiPath.c_str(), "ab");
    if (m_file)
        return true;
    // A roll-out names one log folder for all its tills; the first install there makes it.
    const std::string folders = CreateFoldersOf(ansiPath);
    if (!folders.empty()) {
        m_openFailure = folders;
        return false;
    }
    m_file = files::OpenAnsi(ansiPath.c_str(), "ab");
    if (!m_file)
        m_openFailure = "opening " + ansiPath + ": " + files::LastSystemError().text;
    return IsOpen();
}

void InstallLog::Line(const std::string& utf8)
{
    if (!m_file)
        return;
    std::string line = (m_clock ? m_clock() : LocalTimestamp()) + " ";
    // One event, one line: a text with line breaks (none of ours has them) is kept on its line.
    for (char c : utf8)
        line += (c == '\r' || c == '\n') ? ' ' : c;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), m_file.get());
    std::fflush(m_file.get());
}

void InstallLog::AnsiLine(const std::string& prefix, const std::string& ansi)
{
    std::string utf8;
    if (!text::GbkToUtf8(ansi, utf8))
        utf8 = ansi;
    Line(prefix + utf8);
}
