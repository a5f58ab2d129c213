#include "InstallLog.h"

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

bool InstallLog::Open(const std::string& ansiPath, Clock clock)
{
    m_file = files::OpenAnsi(ansiPath.c_str(), "ab");
    m_clock = std::move(clock);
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
